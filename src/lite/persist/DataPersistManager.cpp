#include "lite/persist/DataPersistManager.h"

#include <deque>
#include <mutex>
#include <thread>

#include "lite/core/Exception.h"
#include "lite/core/TimeUtils.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Persist {

using Logger::Log;
using Utils::TimeUtils;

namespace {

// The queue and its lock. Never destroyed: a worker may still be draining
// while the process exits, and must not meet a destroyed queue.
struct Queue {
    std::mutex lock;
    std::deque<std::shared_ptr<IPersistTask>> buffer;
};

Queue& queue() {
    static Queue* q = new Queue;
    return *q;
}

std::int64_t now() { return TimeUtils::GetMSTimeStamp(); }

} // namespace

void DataPersistManager::Append(std::shared_ptr<IPersistTask> task) {
    if (!task) return;
    Queue& q = queue();
    std::lock_guard guard(q.lock);
    q.buffer.push_back(std::move(task));
    const std::int64_t until = pauseTime.load();
    if (until > 0) {
        if (now() <= until) return;
        pauseTime.store(0);
    }
    if (!runing.load()) startWorker();
}

void DataPersistManager::Pause() { Pause(DefaultPauseMS); }

void DataPersistManager::Pause(std::int64_t lockTime) {
    pauseTime.store(now() + lockTime);
    Log::Info("DataPersistManager into pause state");
}

void DataPersistManager::Restart() {
    if (pauseTime.load() <= 0) return;
    pauseTime.store(0);
    Log::Info("DataPersistManager exit from pause state");
    Queue& q = queue();
    std::lock_guard guard(q.lock);
    if (!runing.load() && !q.buffer.empty()) startWorker();
}

std::shared_ptr<IPersistTask> DataPersistManager::First() { return first(false); }

bool DataPersistManager::IsCompleted() {
    Queue& q = queue();
    std::lock_guard guard(q.lock);
    return q.buffer.empty() && !runing.load();
}

std::shared_ptr<IPersistTask> DataPersistManager::first(bool workerExitsWhenEmpty) {
    Queue& q = queue();
    std::lock_guard guard(q.lock);
    if (q.buffer.empty()) {
        // Cleared in the same hold of the lock that found the queue empty, so
        // a task appended after this starts a new worker, and one appended
        // before it was taken by this one.
        if (workerExitsWhenEmpty) runing.store(false);
        return nullptr;
    }
    std::shared_ptr<IPersistTask> task = std::move(q.buffer.front());
    q.buffer.pop_front();
    const std::string name = task->Name();
    while (!q.buffer.empty() && q.buffer.front()->Name() == name) {
        task = std::move(q.buffer.front());
        q.buffer.pop_front();
    }
    return task;
}

// Called with the queue lock held.
void DataPersistManager::startWorker() {
    runing.store(true);
    try {
        std::thread(&DataPersistManager::saveLoop).detach();
    } catch (...) {
        // No worker exists, so the next Append must try again.
        runing.store(false);
        throw;
    }
}

void DataPersistManager::saveLoop() {
    while (std::shared_ptr<IPersistTask> task = first(true)) {
        try {
            task->Execute();
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            Log::Error("Save data error, name=" + task->Name() + ", message=" + ExceptionMessage(error), error);
        }
    }
}

} // namespace Tech::Vesk::Persist
