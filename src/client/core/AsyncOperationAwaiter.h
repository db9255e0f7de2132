#pragma once
// An awaiter over an engine asynchronous operation, so that a coroutine can
// `co_await AsyncOperationAwaiter(op)` (or `co_await op` through the engine
// object helpers). The continuation runs from the operation's completion
// event, on the main thread.

#include <coroutine>
#include <memory>

#include "lite/core/Delegate.h"
#include "engine/AsyncOperation.h"

namespace Tech::Vesk::Client {

class AsyncOperationAwaiter {
public:
    /// Subscribes to the operation's completion; for an operation that is already
    /// done the engine calls back at once, before any continuation is stored.
    explicit AsyncOperationAwaiter(std::shared_ptr<Engine::AsyncOperation> operation);

    /// The operation's done flag; true without an operation (nothing to wait for).
    bool IsCompleted() const { return !asyncOp || asyncOp->isDone(); }
    /// Nothing: the operation carries the result.
    void GetResult() const {}
    /// Stores the continuation, replacing any earlier one.
    void OnCompleted(Delegate<void()> continuation) { state_->continuation = std::move(continuation); }
    /// Runs the stored continuation, if any.
    void OnRequestCompleted(Engine::AsyncOperation& operation) { onRequestCompleted(*state_, operation); }

    // The C++ awaiter protocol over the three operations above.
    bool await_ready() const { return IsCompleted(); }
    void await_suspend(std::coroutine_handle<> awaiting) {
        OnCompleted(Delegate<void()>([awaiting] { awaiting.resume(); }));
    }
    void await_resume() const { GetResult(); }

    std::shared_ptr<Engine::AsyncOperation> asyncOp;

private:
    struct State {
        Delegate<void()> continuation;
    };
    static void onRequestCompleted(State& state, Engine::AsyncOperation& operation);

    // Shared with the completion listener, which may outlive this awaiter.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace Tech::Vesk::Client
