#include "client/core/Task.h"

#include "lite/core/Exception.h"
#include "client/core/MainThreadCallback.h"
#include "client/core/VeskEngine.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::detail {

void RunOnMainThread(Delegate<void()> work) {
    // The engine names the main thread when its player starts, before the
    // driver does: a task completed on a worker before VeskEngine::Start
    // waits in the queue, which the pump drains from the driver's first frame.
    if (VeskEngine::IsMainThread()) {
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
