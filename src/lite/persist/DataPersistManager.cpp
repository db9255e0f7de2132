#include "lite/persist/DataPersistManager.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "lite/core/Exception.h"
#include "lite/core/FacadeContext.h"
#include "lite/core/TimeUtils.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Persist {

using Logger::Log;
using Utils::TimeUtils;

namespace {

// The queue, its lock and the flags. Never destroyed at exit: a worker may
// still be draining while the process exits, and must not meet a destroyed
// queue.
struct Queue {
    static constexpr FacadeInfo Facade{"DataPersistManager", FacadeLayer::Lite, FacadeThreads::Any};

    std::mutex lock;
    std::deque<std::shared_ptr<IPersistTask>> buffer;
    std::atomic<bool> runing{false};
    std::atomic<std::int64_t> pauseTime{0};

    // A reset drops the waiting tasks and lets the worker finish the one it
    // runs: it must be gone before its queue is.
    void BeforeReset() {
        {
            std::lock_guard guard(lock);
            buffer.clear();
            pauseTime.store(0);
        }
        while (runing.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The worker cleared the flag under the lock; taking it once more
        // waits until it has let go.
        std::lock_guard guard(lock);
    }
};

Queue& queue() { return FacadeContext<Queue>::Get(); }

std::int64_t now() { return TimeUtils::GetMSTimeStamp(); }

} // namespace

bool DataPersistManager::Runing() { return queue().runing.load(); }

std::int64_t DataPersistManager::PauseTime() { return queue().pauseTime.load(); }

void DataPersistManager::Append(std::shared_ptr<IPersistTask> task) {
    if (!task) return;
    Queue& q = queue();
    std::lock_guard guard(q.lock);
    q.buffer.push_back(std::move(task));
    const std::int64_t until = q.pauseTime.load();
    if (until > 0) {
        if (now() <= until) return;
        q.pauseTime.store(0);
    }
    if (!q.runing.load()) startWorker();
}

void DataPersistManager::Pause() { Pause(DefaultPauseMS); }

void DataPersistManager::Pause(std::int64_t lockTime) {
    queue().pauseTime.store(now() + lockTime);
    Log::Info("DataPersistManager into pause state");
}

void DataPersistManager::Restart() {
    Queue& q = queue();
    if (q.pauseTime.load() <= 0) return;
    q.pauseTime.store(0);
    Log::Info("DataPersistManager exit from pause state");
    std::lock_guard guard(q.lock);
    if (!q.runing.load() && !q.buffer.empty()) startWorker();
}

std::shared_ptr<IPersistTask> DataPersistManager::First() { return first(false); }

bool DataPersistManager::IsCompleted() {
    Queue& q = queue();
    std::lock_guard guard(q.lock);
    return q.buffer.empty() && !q.runing.load();
}

std::shared_ptr<IPersistTask> DataPersistManager::first(bool workerExitsWhenEmpty) {
    Queue& q = queue();
    std::lock_guard guard(q.lock);
    if (q.buffer.empty()) {
        // Cleared in the same hold of the lock that found the queue empty, so
        // a task appended after this starts a new worker, and one appended
        // before it was taken by this one.
        if (workerExitsWhenEmpty) q.runing.store(false);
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
    Queue& q = queue();
    q.runing.store(true);
    try {
        std::thread(&DataPersistManager::saveLoop).detach();
    } catch (...) {
        // No worker exists, so the next Append must try again.
        q.runing.store(false);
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
