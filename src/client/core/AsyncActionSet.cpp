/*
 * Start launches the actions in order and hands the set to the engine, which calls MoveNext until
 * it returns false; an action whose start failed is logged, yet still polled with the others.
 */
#include "client/core/AsyncActionSet.h"

#include <exception>

#include "lite/core/Exception.h"
#include "client/core/IdentityHash.h"
#include "client/core/VeskEngine.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

void AsyncActionSet::Start(Delegate<void()> callback) {
    if (isStart_) {
        Log::Error("AsyncActionSet already started : " + std::to_string(IdentityHashCode(this)));
        return;
    }
    callback_ = std::move(callback);
    // Set before the actions run, so a nested Start from one of them is refused.
    isStart_ = true;
    for (const auto& act : acts) {
        try {
            act->Start();
        } catch (...) {
            auto ex = std::current_exception();
            Log::Error("Start async action error : " + ExceptionMessage(ex), ex);
        }
    }
    // shared_from_this throws std::bad_weak_ptr unless a shared_ptr already owns the set, as after
    // Create.
    VeskEngine::StartRoutine(shared_from_this());
}

bool AsyncActionSet::MoveNext() {
    // IsEnd failures are not caught: they end this routine and the engine reports them.
    for (const auto& act : acts)
        if (!act->IsEnd()) return true;
    if (callback_) {
        try {
            callback_();
        } catch (...) {
            auto ex = std::current_exception();
            Log::Error("AsyncActionSet callback error : " + ExceptionMessage(ex), ex);
        }
    }
    return false;
}

} // namespace Tech::Vesk::Client
