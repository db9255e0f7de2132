#pragma once
// DataPersistManager: the process-wide save queue. Callers append tasks from
// any thread; one worker thread, which exists only while tasks wait, runs
// them in arrival order, outside the queue lock. Neighbouring tasks of one
// name are coalesced (A1 A2 B1 A3 runs A2 B1 A3). A pause holds back the
// start of a new worker until its window ends or Restart is called; a worker
// that already runs goes on draining the queue.
//
//   DataPersistManager::Append(std::make_shared<TextDataSaveTask>(dir, "level", "5", key));
//   ...
//   if (DataPersistManager::IsCompleted()) quit();

#include <cstdint>
#include <memory>

#include "lite/persist/IPersistTask.h"

namespace Tech::Vesk::Persist {

/// Static facade over the save queue and its worker thread.
class DataPersistManager {
public:
    /// Pause window of Pause(), in milliseconds.
    static constexpr std::int64_t DefaultPauseMS = 10000;

    /// Queues `task` at the tail and starts the worker unless a pause is in
    /// force; a pause whose window has passed is cleared here. Null is ignored.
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
    /// True when the queue is empty and no worker exists.
    static bool IsCompleted();
    /// True while a worker thread exists.
    static bool Runing();
    /// End of the pause window in TimeUtils::GetMSTimeStamp milliseconds; 0 = not paused.
    static std::int64_t PauseTime();

private:
    // The queue, its lock and the flags `runing` and `pauseTime` live in the
    // facade's context.
    static std::shared_ptr<IPersistTask> first(bool workerExitsWhenEmpty);
    static void startWorker();
    static void saveLoop();
};

} // namespace Tech::Vesk::Persist
