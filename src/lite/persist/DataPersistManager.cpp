#include "lite/persist/DataPersistManager.h"

#include <fmt/format.h>

#include <atomic>
#include <condition_variable>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lite/core/Exception.h"
#include "lite/core/FacadeContext.h"
#include "lite/core/ThreadSafety.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/utils/FileOps.h"
#include "lite/log/Log.h"
#include "lite/persist/PersistUtils.h"

namespace Tech::Vesk::Persist {

using Logger::Log;
using Utils::TimeUtils;

namespace {

// How often a parked worker looks for work handed to it, and for how long
// before its thread ends. Handing work over only sets a flag, so an Append
// never waits for a system call.
constexpr auto ParkedPoll = std::chrono::milliseconds(2);
constexpr auto ParkedAlert = std::chrono::milliseconds(DataPersistManager::ParkedAlertMS);

// A queued task with the name it coalesces by, read once when appended;
// none when Name() threw, and then it coalesces with nothing.
struct Entry {
    std::shared_ptr<IPersistTask> task;
    std::optional<std::string> name;
};

// The queue, its lock and its flags. Never destroyed at exit: a worker may
// still be draining while the process exits, and must not meet a destroyed
// queue. A reset (tests) ends the worker first; see BeforeReset.
//
// Memory is handed back and forth rather than freed across threads, since a
// worker freeing what an appending thread allocated would contend with it
// for the allocator's lock at every task: the worker swaps `buffer` out
// whole and gives its own emptied vector back in the same hold of the lock,
// and the tasks it has run go to `ran`, for the next Append to release on
// its own thread. They wait there while the worker is parked too: freed by
// the thread that made them, their memory serves its next task at once
// (freed by the worker, it would leave that thread's allocator cache empty).
struct Queue {
    static constexpr FacadeInfo Facade{"DataPersistManager", FacadeLayer::Lite, FacadeThreads::Any};

    Mutex lock;
    // The worker has work (DataPersistManager::Runing). Beside the lock: the
    // parked worker reads this line, and an Append takes it anyway, so
    // handing work over costs the appending thread one line from the worker.
    std::atomic<bool> runing{false};
    // End of the pause window in ms; 0 = not paused.
    std::atomic<std::int64_t> pauseTime{0};
    // Appended at the end, taken from the front.
    std::vector<Entry> buffer VESK_GUARDED_BY(lock);
    std::vector<Entry> ran VESK_GUARDED_BY(lock);
    // A worker thread exists, working or parked.
    bool workerAlive VESK_GUARDED_BY(lock) = false;
    // Signals the worker's end.
    std::condition_variable_any ended;

    // The parked worker waits on a lock of its own, in lines of their own,
    // so that looking for work writes nothing an Append reads.
    alignas(64) Mutex parkLock;
    std::condition_variable_any parkWake;
    // Asks the parked worker to end now (a reset, EndIdleWorker).
    std::atomic<bool> endParked{false};

    // A reset drops the waiting tasks, lets the worker finish the one it
    // runs and ends its thread: the worker holds this queue, so it must be
    // gone before the queue is.
    void BeforeReset();
};

Queue& queue() { return FacadeContext<Queue>::Get(); }

std::int64_t now() { return TimeUtils::GetMSTimeStamp(); }

std::optional<std::string> nameOf(const IPersistTask& task) {
    try {
        return task.Name();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::Error("Save data task name error, message=" + ExceptionMessage(error), error);
        return std::nullopt;
    }
}

// The task at `at` in `tasks`, replaced by each following task of the same
// name; `at` moves past them, and the replaced ones go to `dropped`.
Entry takeCoalesced(std::vector<Entry>& tasks, std::size_t& at, std::vector<Entry>& dropped) {
    Entry entry = std::move(tasks[at++]);
    if (entry.name) {
        while (at < tasks.size() && tasks[at].name == entry.name) {
            dropped.push_back(std::move(entry));
            entry = std::move(tasks[at++]);
        }
    }
    return entry;
}

// Swaps the tasks the worker has run into `to`, an emptied vector of the
// appending thread, for it to release. The queue keeps `to`'s memory for the
// worker to fill again, so in steady state neither side allocates, and
// memory is freed on another thread only when one side has outgrown it.
void takeRan(Queue& q, std::vector<Entry>& to) VESK_REQUIRES(q.lock) {
    if (!q.ran.empty()) to.swap(q.ran);
}

// Moves `from` to the end of `to`.
void append(std::vector<Entry>& to, std::vector<Entry>& from) {
    if (to.empty()) {
        to.swap(from);
    } else {
        for (Entry& e : from) to.push_back(std::move(e));
    }
    from.clear();
}

} // namespace

// The worker thread: drains the queue, then parks until work is handed over.
class SaveWorker {
public:
    // Gives the queue's work to the worker: the parked one, or a new thread.
    static void Start(Queue& q) VESK_REQUIRES(q.lock) {
        q.runing.store(true);
        if (q.workerAlive) return; // the parked worker sees `runing` and drains
        q.workerAlive = true;
        q.endParked.store(false);
        try {
            std::thread(&SaveWorker::run, &q).detach();
        } catch (...) {
            // No worker exists, so the next Append must try again.
            q.workerAlive = false;
            q.runing.store(false);
            throw;
        }
    }

private:
    // Works on the queue it was started for, even if a reset has replaced it.
    static void run(Queue* queue) {
        Queue& q = *queue;
        do drain(q);
        while (park(q));
    }

    // Runs tasks until the queue is empty and the directories they wrote are
    // flushed; then clears `runing` in the same hold of the lock that found
    // the queue empty, so a task appended after that hands over new work and
    // one appended before it is taken here.
    static void drain(Queue& q) {
        // Files replaced by this pass have their directories flushed once,
        // at its end, instead of once per file.
        Utils::detail::DirectoryFlushBatch batch;
        // The queue is taken whole in one short hold of the lock and
        // coalesced outside it, so that a worker skipping superseded writes
        // does not keep Append waiting for the lock.
        std::vector<Entry> taken;
        std::vector<Entry> ran;
        while (true) {
            {
                LockGuard guard(q.lock);
                append(q.ran, ran);
                if (q.buffer.empty() && !batch.Pending()) {
                    q.runing.store(false);
                    return;
                }
                taken.clear();
                taken.swap(q.buffer);
            }
            if (taken.empty()) flush(batch);
            for (std::size_t at = 0; at < taken.size();) {
                Entry next = takeCoalesced(taken, at, ran);
                if (at == taken.size()) joinLaterTasks(q, next, ran);
                execute(next);
                ran.push_back(std::move(next));
            }
        }
    }

    // The last group taken still reaches the queue's tail: tasks of its name
    // appended since then join it, as First() would coalesce them now.
    static void joinLaterTasks(Queue& q, Entry& entry, std::vector<Entry>& dropped) {
        if (!entry.name) return;
        LockGuard guard(q.lock);
        std::size_t at = 0;
        while (at < q.buffer.size() && q.buffer[at].name == entry.name) {
            dropped.push_back(std::move(entry));
            entry = std::move(q.buffer[at++]);
        }
        q.buffer.erase(q.buffer.begin(), q.buffer.begin() + static_cast<std::ptrdiff_t>(at));
    }

    static void execute(Entry& entry) {
        try {
            entry.task->Execute();
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            Log::Error("Save data error, name=" + entry.name.value_or("") + ", message=" + ExceptionMessage(error),
                       error);
        }
    }

    static void flush(Utils::detail::DirectoryFlushBatch& batch) {
        // The files were renamed into place: they hold their new data.
        for (const auto& failure : batch.Flush())
            Log::Warn(fmt::format("{0} : {1}, path={2}", Utils::PersistUtils::DirectoryFlushWarning, failure.what(),
                                  failure.path1().string()));
    }

    // Waits until work is handed over (true), or until the worker is asked to
    // end or has waited ParkedAlertMS, and then the thread ends (false).
    static bool park(Queue& q) {
        const auto until = std::chrono::steady_clock::now() + ParkedAlert;
        while (true) {
            {
                LockGuard guard(q.parkLock);
                while (!q.runing.load() && !q.endParked.load() && std::chrono::steady_clock::now() < until)
                    q.parkWake.wait_for(q.parkLock, ParkedPoll);
                if (q.runing.load()) return true;
            }
            // The park lock is let go first: once end() has said so, the
            // worker has ended and the queue may be destroyed at once.
            if (end(q)) return false;
        }
    }

    // Ends the worker, unless work was handed over meanwhile. The tasks run
    // last are released first, here, before the worker counts as ended: no
    // Append may come for a long while to release them, and a task may hold
    // what its owner frees once the worker has ended.
    static bool end(Queue& q) {
        std::vector<Entry> ran;
        {
            LockGuard guard(q.lock);
            if (q.runing.load()) return false;
            ran.swap(q.ran);
        }
        ran.clear();
        LockGuard guard(q.lock);
        if (q.runing.load()) return false;
        q.workerAlive = false;
        q.ended.notify_all();
        return true;
    }
};

namespace {

// Queues `entry` and starts or wakes the worker when allowed. A task of the
// tail's name replaces the tail at once, as the worker would when taking
// them, so a name changed again and again while the queue waits holds one
// task; the replaced one goes to `dropped`.
void push(Queue& q, Entry&& entry, std::vector<Entry>& dropped) VESK_REQUIRES(q.lock) {
    if (entry.name && !q.buffer.empty() && q.buffer.back().name == entry.name) {
        dropped.push_back(std::move(q.buffer.back()));
        q.buffer.back() = std::move(entry);
    } else {
        q.buffer.push_back(std::move(entry));
    }
    const std::int64_t until = q.pauseTime.load();
    if (until > 0) {
        if (now() <= until) return;
        q.pauseTime.store(0);
    }
    if (!q.runing.load()) SaveWorker::Start(q);
}

// Each appending thread's emptied vector for the tasks it releases, taken
// out while in use (a task's destructor may append again).
thread_local std::vector<Entry> spareRan;

} // namespace

void DataPersistManager::Append(std::shared_ptr<IPersistTask> task) {
    if (!task) return;
    std::optional<std::string> name = nameOf(*task);
    Queue& q = queue();
    std::vector<Entry> ran = std::move(spareRan); // released after the lock, on this thread
    {
        LockGuard guard(q.lock);
        takeRan(q, ran);
        push(q, {std::move(task), std::move(name)}, ran);
    }
    ran.clear();
    if (spareRan.capacity() < ran.capacity()) spareRan = std::move(ran);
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
    LockGuard guard(q.lock);
    if (!q.runing.load() && !q.buffer.empty()) SaveWorker::Start(q);
}

std::shared_ptr<IPersistTask> DataPersistManager::First() {
    Queue& q = queue();
    std::vector<Entry> dropped; // released after the lock
    LockGuard guard(q.lock);
    if (q.buffer.empty()) return nullptr;
    std::size_t at = 0;
    Entry entry = takeCoalesced(q.buffer, at, dropped);
    q.buffer.erase(q.buffer.begin(), q.buffer.begin() + static_cast<std::ptrdiff_t>(at));
    return std::move(entry.task);
}

bool DataPersistManager::IsCompleted() {
    Queue& q = queue();
    LockGuard guard(q.lock);
    return q.buffer.empty() && !q.runing.load();
}

bool DataPersistManager::Runing() { return queue().runing.load(); }

std::int64_t DataPersistManager::PauseTime() { return queue().pauseTime.load(); }

namespace {

// Ends `q`'s worker once it is parked; false when it still has work at `timeout`.
bool endIdleWorker(Queue& q, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    q.endParked.store(true);
    {
        LockGuard park(q.parkLock);
        q.parkWake.notify_all();
    }
    LockGuard guard(q.lock);
    while (q.workerAlive) {
        if (std::chrono::steady_clock::now() >= until) return false;
        q.ended.wait_for(q.lock, ParkedPoll);
    }
    q.endParked.store(false);
    return true;
}

} // namespace

bool detail::EndIdleWorker(std::chrono::milliseconds timeout) { return endIdleWorker(queue(), timeout); }

bool detail::WorkerThreadExists() {
    Queue& q = queue();
    LockGuard guard(q.lock);
    return q.workerAlive;
}

void Queue::BeforeReset() {
    {
        LockGuard guard(lock);
        buffer.clear();
        pauseTime.store(0);
    }
    while (runing.load()) std::this_thread::sleep_for(ParkedPoll);
    while (!endIdleWorker(*this, std::chrono::seconds(10))) {
    }
}

} // namespace Tech::Vesk::Persist
