#pragma once
// What the save tasks of one name share with the source that made them:
// which task is the newest for the name, and whether the last write that
// ran failed. A task that is no longer the newest skips its file work, so a
// name changed many times while the worker is busy costs one write per
// pass, and the newest task always carries the last value.

#include <atomic>
#include <cstdint>
#include <memory>

namespace Tech::Vesk::Persist::Source {

/// The write state of one name, shared between the main thread, which
/// makes its tasks, and the save worker, which runs them.
class NameWriteState {
public:
    /// Main thread: a new task is being made for the name; its generation.
    std::uint64_t Next() { return newest_.fetch_add(1) + 1; }
    /// Whether no task newer than `generation` has been made.
    bool IsNewest(std::uint64_t generation) const { return newest_.load() == generation; }
    /// Worker: the task of `generation` has reached the file.
    void Written(std::uint64_t generation) {
        if (failed_.load() <= generation) failed_.store(0);
    }
    /// Worker: the write of `generation` has failed.
    void Failed(std::uint64_t generation) { failed_.store(generation); }
    /// Whether the last write that ran failed and none has succeeded since:
    /// the file does not hold the value the source holds.
    bool IsUnwritten() const { return failed_.load() != 0; }

private:
    std::atomic<std::uint64_t> newest_{0};
    std::atomic<std::uint64_t> failed_{0};
};

/// One task's place among the tasks of its name. An empty ticket (a task
/// made without a source) is always the newest.
class WriteTicket {
public:
    WriteTicket() = default;
    /// Takes the next generation of `state`.
    explicit WriteTicket(std::shared_ptr<NameWriteState> state)
        : state_(std::move(state)), generation_(state_ ? state_->Next() : 0) {}

    bool IsNewest() const { return !state_ || state_->IsNewest(generation_); }
    void Written() const {
        if (state_) state_->Written(generation_);
    }
    void Failed() const {
        if (state_) state_->Failed(generation_);
    }

private:
    std::shared_ptr<NameWriteState> state_;
    std::uint64_t generation_ = 0;
};

} // namespace Tech::Vesk::Persist::Source
