#pragma once
// An engine-driven routine that polls one engine asynchronous operation and
// reports its progress and completion. Started by VeskEngine::StartAsyncOperation.

#include <memory>

#include "lite/core/Delegate.h"
#include "engine/AsyncOperation.h"
#include "engine/Routine.h"

namespace Tech::Vesk::Client {

template <class T>
class AsyncOperationWrapper final : public Engine::IRoutine {
public:
    AsyncOperationWrapper(std::shared_ptr<T> operation, Delegate<void(const std::shared_ptr<T>&)> completed,
                          Delegate<void(float)> progress)
        : ao(std::move(operation)), callback(std::move(completed)), handle(std::move(progress)) {}

    /// Reports progress while the operation runs; once it is done reports 1.0,
    /// calls the completion callback and lets go of everything. Callback failures
    /// are not caught: they end the routine and the engine reports them.
    bool MoveNext() override {
        if (!ao) return false;
        if (ao->isDone()) {
            auto done = std::move(ao);
            auto completed = std::move(callback);
            auto progress = std::move(handle);
            ao.reset();
            callback = {};
            handle = {};
            if (progress) progress(1.0f);
            if (completed) completed(done);
            return false;
        }
        if (handle) handle(ao->progress());
        return true;
    }
    /// The operation itself: the engine resumes the routine once it is done.
    Engine::Wait current() const override { return Engine::Wait(ao); }
    void Reset() override {}

    std::shared_ptr<T> ao;
    Delegate<void(const std::shared_ptr<T>&)> callback;
    Delegate<void(float)> handle;
};

} // namespace Tech::Vesk::Client
