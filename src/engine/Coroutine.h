#pragma once
// C++20 coroutines as engine routines, so game code writes a routine as
// one function:
//
//     Engine::Coroutine Blink(std::shared_ptr<GameObject> go) {
//         for (;;) {
//             go->SetActive(!go->activeSelf());
//             co_yield Engine::WaitSeconds{0.5f};
//         }
//     }
//     host->StartRoutine(Blink(go));
//
// `co_yield Wait{}` resumes next frame, `co_yield WaitSeconds{s}` after s
// scaled seconds, `co_yield operation` once the operation is done. Captures
// and reference parameters must outlive the routine: pass by value.

#include <coroutine>
#include <exception>
#include <utility>

#include "engine/Routine.h"

namespace Engine {

/// A coroutine that implements IRoutine; move-only, owns its frame.
class Coroutine final : public IRoutine {
public:
    /// The coroutine's promise: keeps the last yielded wait and the failure.
    struct promise_type {
        Wait current;
        std::exception_ptr failure;

        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Lazy start: the engine runs the first step inside StartRoutine.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(Wait wait) noexcept {
            current = std::move(wait);
            return {};
        }
        void return_void() noexcept { current = Wait{}; }
        void unhandled_exception() noexcept { failure = std::current_exception(); }
    };

    Coroutine(Coroutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Coroutine() override { destroy(); }

    /// Runs to the next co_yield; false once the body has returned. A
    /// failure inside the body is thrown from here.
    bool MoveNext() override {
        if (!handle_ || handle_.done()) return false;
        handle_.resume();
        if (auto failure = std::exchange(handle_.promise().failure, nullptr))
            std::rethrow_exception(failure);
        return !handle_.done();
    }
    Wait current() const override { return handle_ ? handle_.promise().current : Wait{}; }
    /// A coroutine cannot start over: throws std::logic_error.
    void Reset() override;

private:
    explicit Coroutine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    void destroy() noexcept {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    std::coroutine_handle<promise_type> handle_;
};

} // namespace Engine
