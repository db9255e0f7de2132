#pragma once
// One unit of save work that the save queue runs on its worker thread.

#include <string>

namespace Tech::Vesk::Persist {

/// A save-queue task. Neighbouring tasks of one name are coalesced: only
/// the last of them runs. The queue releases a task some time after it has
/// run (or was coalesced away): at a later Append, on the appending thread,
/// or on the worker once its queue has run empty.
class IPersistTask {
public:
    virtual ~IPersistTask() = default;

    /// The coalescing key; for the framework's tasks, the data file name.
    virtual std::string Name() const = 0;
    /// Does the work on the worker thread; may throw.
    virtual void Execute() = 0;
};

} // namespace Tech::Vesk::Persist
