#include "client/core/Task.h"

#include "lite/core/Exception.h"
#include "client/core/MainThreadCallback.h"
#include "client/core/VeskEngine.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::detail {

void RunOnMainThread(Delegate<void()> work) {
    int32_t main = VeskEngine::MainThreadID();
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
