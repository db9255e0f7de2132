#pragma once
// Engine-driven routines: resumable tasks that the player advances once per
// frame, after the per-frame hooks, honouring the wait each step yields.

#include <memory>

namespace Engine {

class AsyncOperation;
class Component;

namespace detail {
struct RoutineRunner;
}

/// A wait of this many seconds of scaled game time.
struct WaitSeconds {
    float seconds = 0.0f;
};

/// What a routine waits for before its next step.
class Wait {
public:
    enum class Kind { NextFrame, Seconds, Operation };

    /// Resume next frame.
    Wait() = default;
    /// Resume in the first frame in which the scaled time accumulated since
    /// the yield reaches the span (a zero span resumes next frame).
    Wait(WaitSeconds span) : kind_(Kind::Seconds), seconds_(span.seconds) {}
    /// Resume once `operation` is done (or destroyed); null means next frame.
    template <class Op>
    Wait(std::shared_ptr<Op> operation)
        : kind_(operation ? Kind::Operation : Kind::NextFrame), operation_(std::move(operation)) {}

    Kind kind() const noexcept { return kind_; }
    float seconds() const noexcept { return seconds_; }
    const std::shared_ptr<AsyncOperation>& operation() const noexcept { return operation_; }

private:
    Kind kind_ = Kind::NextFrame;
    float seconds_ = 0.0f;
    std::shared_ptr<AsyncOperation> operation_;
};

/// The routine contract: MoveNext runs one step and returns whether the
/// routine goes on; current() is the wait that step yielded.
struct IRoutine {
    virtual ~IRoutine();
    virtual bool MoveNext() = 0;
    virtual Wait current() const = 0;
    virtual void Reset() = 0;
};

/// A started routine, as returned by Component::StartRoutine.
class RoutineHandle {
public:
    /// False once the routine has finished, failed or been stopped.
    bool isRunning() const noexcept { return running_; }
    /// The component that hosts the routine (null once it is gone).
    std::shared_ptr<Component> host() const { return host_.lock(); }

private:
    friend struct detail::RoutineRunner;

    std::shared_ptr<IRoutine> routine_;
    std::weak_ptr<Component> host_;
    const Component* hostIdentity_ = nullptr;
    Wait wait_;
    unsigned yieldFrame_ = 0;  // frame in which the current wait began
    double waited_ = 0.0;      // scaled seconds accumulated since then
    bool running_ = true;
    bool stepping_ = false;
};

} // namespace Engine
