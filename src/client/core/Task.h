#pragma once
// Task<T>: the one awaitable result type of the framework's asynchronous
// operations (web posts, the HTTP packet client, game coroutines).
//
//   Task<std::string> Fetch() {
//       co_await AsyncOperationAwaiter(op);     // wait for engine work
//       co_return text;
//   }
//   Task<void> Play() { auto text = co_await Fetch(); ... }   // await another task
//   Fetch().OnCompleted([](const Task<std::string>& t) { ... t.Result() ... });
//
// - A coroutine returning Task<T> starts at once and runs until its first
//   suspension, like an asynchronous method.
// - Awaiters and completion callbacks run on the main thread: a task completed
//   on another thread posts them through MainThreadCallback.
// - A failure inside the coroutine completes the task as faulted; awaiting it
//   or reading Result() rethrows the exception.
// - Completion callbacks are guarded and logged; awaiting coroutines catch
//   their own failures in their own tasks.
// - TaskCompletionSource<T> completes a task from callback-style code.

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client {

template <class T> class Task;
template <class T> class TaskCompletionSource;

namespace detail {

/// Runs `work` now when on the main thread (or before the engine's player has
/// started), otherwise posts it to the main thread.
void RunOnMainThread(Delegate<void()> work);
/// Calls a completion callback, logging its failure.
void GuardedCompletion(const Delegate<void()>& callback);

template <class T>
struct TaskState {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    std::mutex lock;  // completion may come from another thread
    bool done = false;
    std::optional<Value> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> awaiting;
    std::vector<Delegate<void()>> callbacks;

    template <class... V>
    void complete(std::exception_ptr failure, V&&... v) {
        std::vector<std::coroutine_handle<>> resume;
        std::vector<Delegate<void()>> notify;
        {
            std::lock_guard guard(lock);
            if (done) throw std::logic_error("The task has already completed");
            done = true;
            error = std::move(failure);
            if (!error) value.emplace(std::forward<V>(v)...);
            resume.swap(awaiting);
            notify.swap(callbacks);
        }
        if (resume.empty() && notify.empty()) return;
        RunOnMainThread(Delegate<void()>([resume = std::move(resume), notify = std::move(notify)] {
            for (auto handle : resume) handle.resume();
            for (const auto& callback : notify) GuardedCompletion(callback);
        }));
    }

    // Adds a waiter; false when the task is already done (the caller goes on now).
    bool addAwaiting(std::coroutine_handle<> handle) {
        std::lock_guard guard(lock);
        if (done) return false;
        awaiting.push_back(handle);
        return true;
    }
    bool addCallback(Delegate<void()>& callback) {
        std::lock_guard guard(lock);
        if (done) return false;
        callbacks.push_back(std::move(callback));
        return true;
    }
};

template <class T, class Derived>
struct TaskPromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    Task<T> get_return_object() { return Task<T>(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->complete(std::current_exception()); }
};

template <class T>
struct TaskPromise : TaskPromiseBase<T, TaskPromise<T>> {
    template <class V>
    void return_value(V&& v) {
        this->state->complete(nullptr, std::forward<V>(v));
    }
};

template <>
struct TaskPromise<void> : TaskPromiseBase<void, TaskPromise<void>> {
    void return_void() { this->state->complete(nullptr); }
};

} // namespace detail

template <class T>
class Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using State = detail::TaskState<T>;

    /// An empty task (no operation); awaiting or reading it throws.
    Task() = default;

    /// A task that has already completed with `value`.
    template <class V = T>
        requires(!std::is_void_v<T>)
    static Task FromResult(V&& value) {
        auto state = std::make_shared<State>();
        state->complete(nullptr, std::forward<V>(value));
        return Task(state);
    }
    static Task Completed()
        requires std::is_void_v<T>
    {
        auto state = std::make_shared<State>();
        state->complete(nullptr);
        return Task(state);
    }
    /// A task that has already failed with `error`.
    static Task FromException(std::exception_ptr error) {
        auto state = std::make_shared<State>();
        state->complete(std::move(error));
        return Task(state);
    }

    bool Valid() const { return state_ != nullptr; }
    bool IsCompleted() const {
        std::lock_guard guard(require().lock);
        return state_->done;
    }
    bool IsFaulted() const {
        std::lock_guard guard(require().lock);
        return state_->done && state_->error;
    }
    /// The failure of a faulted task, else null.
    std::exception_ptr Exception() const {
        std::lock_guard guard(require().lock);
        return state_->error;
    }
    /// The value; rethrows the failure of a faulted task; throws
    /// std::logic_error while the task is still running.
    decltype(auto) Result() const {
        std::lock_guard guard(require().lock);
        if (!state_->done) throw std::logic_error("The task has not completed yet");
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (std::is_void_v<T>) return;
        else return static_cast<const T&>(*state_->value);
    }

    /// Runs `callback` with this task once it has completed (at once, inside
    /// this call, when it already has). Failures of the callback are logged.
    void OnCompleted(Delegate<void(const Task&)> callback) const {
        Delegate<void()> bound([task = *this, callback = std::move(callback)] { callback(task); });
        if (!require().addCallback(bound)) detail::GuardedCompletion(bound);
    }

    // Awaiting a task from another coroutine.
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const {
            std::lock_guard guard(state->lock);
            return state->done;
        }
        bool await_suspend(std::coroutine_handle<> awaiting) { return state->addAwaiting(awaiting); }
        decltype(auto) await_resume() const { return Task(state).Result(); }
    };
    Awaiter operator co_await() const { return Awaiter{requireShared()}; }

private:
    friend struct detail::TaskPromiseBase<T, detail::TaskPromise<T>>;
    friend class TaskCompletionSource<T>;
    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

    State& require() const {
        if (!state_) throw std::logic_error("The task is empty");
        return *state_;
    }
    const std::shared_ptr<State>& requireShared() const {
        require();
        return state_;
    }

    std::shared_ptr<State> state_;
};

/// The producer side of a Task, for code that finishes through callbacks.
template <class T>
class TaskCompletionSource {
public:
    TaskCompletionSource() : state_(std::make_shared<detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return Task<T>(state_); }

    template <class... V>
    void SetResult(V&&... value) {
        state_->complete(nullptr, std::forward<V>(value)...);
    }
    void SetException(std::exception_ptr error) { state_->complete(std::move(error)); }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

} // namespace Tech::Vesk::Client
