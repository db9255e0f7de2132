/*
 * Carries work from any thread to the main thread through one locked queue. Add appends under the
 * lock; Init registers a proxy with FrameBus, whose calls to OnBeat drain the queue. Callbacks
 * added before Init simply wait until the first beat.
 */
#include "client/core/MainThreadCallback.h"

#include <deque>
#include <exception>
#include <memory>

#include "client/core/FrameBus.h"
#include "client/core/OnFrameProxy.h"
#include "lite/core/Exception.h"
#include "lite/core/FacadeContext.h"
#include "lite/core/ThreadSafety.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

namespace {

// Add comes from any thread; the rest belongs to the main thread.
struct CallbackQueueState {
    static constexpr FacadeInfo Facade{"MainThreadCallback", FacadeLayer::Client, FacadeThreads::Any};

    Mutex _tasksLock;
    std::deque<Delegate<void()>> _tasks VESK_GUARDED_BY(_tasksLock);
    std::shared_ptr<OnFrameProxy> _onFrameProxy;
};

CallbackQueueState& state() { return FacadeContext<CallbackQueueState>::Get(); }

} // namespace

void MainThreadCallback::Init() {
    MainThread::Check("MainThreadCallback::Init");
    CallbackQueueState& s = state();
    // The proxy is made once, so a repeated Init hands FrameBus the same object again.
    if (!s._onFrameProxy)
        s._onFrameProxy = std::make_shared<OnFrameProxy>(Delegate<float()>::Bind<&MainThreadCallback::OnBeat>(),
                                                         "MainThreadCallback");
    FrameBus::Add(s._onFrameProxy, false);
}

void MainThreadCallback::Add(Delegate<void()> callback) {
    CallbackQueueState& s = state();
    LockGuard lock(s._tasksLock);
    s._tasks.push_back(std::move(callback));
}

float MainThreadCallback::OnBeat() {
    MainThread::Check("MainThreadCallback::OnBeat");
    CallbackQueueState& s = state();
    for (;;) {
        Delegate<void()> task;
        {
            // The lock covers only the removal of one task. The task runs after its release, so it
            // may call Add itself without deadlock, and other threads can post meanwhile. A
            // callback that re-posts itself every time would keep this loop from ending.
            LockGuard lock(s._tasksLock);
            if (s._tasks.empty()) break;
            task = std::move(s._tasks.front());
            s._tasks.pop_front();
        }
        if (!task) continue;
        try {
            task();
        } catch (...) {
            auto ex = std::current_exception();
            Log::Error("Main thread callback error : " + ExceptionMessage(ex), ex);
        }
    }
    return 0.0f;
}

} // namespace Tech::Vesk::Client
