#include "client/core/MainThreadCallback.h"

#include <exception>

#include "lite/core/Exception.h"
#include "client/core/FrameBus.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

void MainThreadCallback::Init() {
    if (!_onFrameProxy)
        _onFrameProxy = std::make_shared<OnFrameProxy>(Delegate<float()>::Bind<&MainThreadCallback::OnBeat>(),
                                                       "MainThreadCallback");
    FrameBus::Add(_onFrameProxy, false);
}

void MainThreadCallback::Add(Delegate<void()> callback) {
    LockGuard lock(_tasksLock);
    _tasks.push_back(std::move(callback));
}

float MainThreadCallback::OnBeat() {
    for (;;) {
        Delegate<void()> task;
        {
            LockGuard lock(_tasksLock);
            if (_tasks.empty()) break;
            task = std::move(_tasks.front());
            _tasks.pop_front();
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
