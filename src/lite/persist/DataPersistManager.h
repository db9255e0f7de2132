#pragma once
// DataPersistManager: the process-wide save queue. Callers append tasks from
// any thread; one worker thread runs them in arrival order, outside the
// queue lock. Neighbouring tasks of one name are coalesced (A1 A2 B1 A3 runs
// A2 B1 A3). A pause holds back the start of the worker until its window
// ends or Restart is called; a worker that already runs goes on draining the
// queue.
//
// The worker exists while there is work, and for a moment after: once its
// queue has run empty (and the directories it wrote are flushed), it parks,
// looking for handed-over work every 2 ms for ParkedAlertMS before its
// thread ends, so that the next burst of saves pays for neither a new thread
// nor a system call on the caller's thread, and a quiet game keeps no thread
// waking up. A parked worker takes nothing on its own: only an Append or
// Restart that would have started a worker hands it work, so pauses hold
// exactly as before, and Runing and IsCompleted read as if it had ended. A
// facade reset or detail::EndIdleWorker ends the thread at once.
//
//   DataPersistManager::Append(std::make_shared<TextDataSaveTask>(dir, "level", "5", key));
//   ...
//   if (DataPersistManager::IsCompleted()) quit();

#include <chrono>
#include <cstdint>
#include <memory>

#include "lite/persist/IPersistTask.h"

namespace Tech::Vesk::Persist {

/// Static facade over the save queue and its worker thread.
class DataPersistManager {
public:
    /// Pause window of Pause(), in milliseconds.
    static constexpr std::int64_t DefaultPauseMS = 10000;
    /// How long a parked worker looks for handed-over work, every 2 ms,
    /// before its thread ends, in milliseconds.
    static constexpr std::int64_t ParkedAlertMS = 1000;

    /// Queues `task` at the tail and starts the worker unless a pause is in
    /// force; a pause whose window has passed is cleared here. Null is
    /// ignored. A waiting tail task of the same name is replaced (and
    /// released) here, since coalescing would drop it anyway. The task's Name() is read here, once; when it throws, "Save
    /// data task name error, message=<message>" is logged and the task runs
    /// without coalescing.
    static void Append(std::shared_ptr<IPersistTask> task);
    /// Holds back new workers for 10 s; logs "DataPersistManager into pause state".
    static void Pause();
    /// Holds back new workers for `lockTime` ms from now; same log line.
    static void Pause(std::int64_t lockTime);
    /// Ends a pause at once ("DataPersistManager exit from pause state") and
    /// starts the worker when tasks wait; without a pause does nothing.
    static void Restart();
    /// Takes the next task with coalescing: the head task, replaced by each
    /// following task of the same name (exact comparison); null when empty.
    static std::shared_ptr<IPersistTask> First();
    /// True when the queue is empty and the worker has no work.
    static bool IsCompleted();
    /// True while the worker has work: from the Append or Restart that
    /// starts it until it finds the queue empty with everything flushed.
    static bool Runing();
    /// End of the pause window in TimeUtils::GetMSTimeStamp milliseconds; 0 = not paused.
    static std::int64_t PauseTime();

    // The queue, its lock, its worker and the flags `runing` and `pauseTime`
    // live in the facade's context.
};

namespace detail {

/// Ends the worker thread once it is parked, and waits (at most `timeout`)
/// until it has ended; false when a worker still has work then. For tests
/// and resets, so that no thread outlives them (a forked child, say, must
/// not inherit an idle worker that it does not have).
bool EndIdleWorker(std::chrono::milliseconds timeout);

/// Whether the worker thread exists, working or parked. For tests.
bool WorkerThreadExists();

} // namespace detail

} // namespace Tech::Vesk::Persist
