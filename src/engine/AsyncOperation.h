#pragma once
// Work that finishes over several frames: a done flag, a progress value and
// a completion event. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace Engine {

namespace detail {
struct AsyncOperationRunner;
}

/// Base of the engine's asynchronous operations.
class AsyncOperation : public Object {
public:
    using Completed = std::function<void(AsyncOperation&)>;

    ~AsyncOperation() override;

    bool isDone() const noexcept { return done_; }
    /// 0..1; exactly 1 once done.
    float progress() const noexcept { return progress_; }

    /// Calls `listener` once when the operation completes; when it is
    /// already done, calls it at once, inside this call. Listeners run in
    /// subscription order; a failing one is reported to the engine log.
    void AddCompleted(Completed listener);

protected:
    explicit AsyncOperation(std::string name = "AsyncOperation");

    /// Sets the progress (clamped to 0..1); ignored once done.
    void setProgress(float progress);
    /// Marks the operation done with progress 1 and fires the listeners;
    /// only the first call counts.
    void Complete();

    /// Called by the player once per frame, before routines advance, while
    /// the operation is in flight (see trackInFlight).
    virtual void Update() {}
    /// Registers this operation for Update() calls until it is done or
    /// destroyed. Call after construction (it needs shared_from_this).
    void TrackInFlight();

private:
    friend struct detail::AsyncOperationRunner;

    std::vector<Completed> listeners_;
    float progress_ = 0.0f;
    bool done_ = false;
};

/// An operation driven from outside: whoever holds it sets progress and
/// completes it. Handy for tests and for work finished by a callback.
class ManualAsyncOperation final : public AsyncOperation {
public:
    explicit ManualAsyncOperation(std::string name = "ManualAsyncOperation")
        : AsyncOperation(std::move(name)) {}
    static std::shared_ptr<ManualAsyncOperation> Create(std::string name = "ManualAsyncOperation") {
        return std::make_shared<ManualAsyncOperation>(std::move(name));
    }

    using AsyncOperation::Complete;
    using AsyncOperation::setProgress;
};

} // namespace Engine
