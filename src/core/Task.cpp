/*
 * Picks the thread a task's work runs on, and logs an exception thrown by a completion callback
 * instead of letting it reach the caller.
 */
#include "core/Task.h"

#include "core/Exception.h"
#include "core/MainThreadCallback.h"
#include "core/VeskEngine.h"
#include "log/Log.h"

namespace Tech::Vesk::Client::detail {

void RunOnMainThread(Delegate<void()> work) {
    int32_t main = VeskEngine::MainThreadID();
    // A main ID of 0 also runs the work at once, on whichever thread called.
    if (main == 0 || main == VeskEngine::CurrentThreadID()) {
        work();
    } else {
        MainThreadCallback::Add(std::move(work));
    }
}

void GuardedCompletion(const Delegate<void()>& callback) {
    try {
        callback();
    } catch (...) {
        auto ex = std::current_exception();
        Logger::Log::Error("Task completion callback error : " + ExceptionMessage(ex), ex);
    }
}

} // namespace Tech::Vesk::Client::detail
