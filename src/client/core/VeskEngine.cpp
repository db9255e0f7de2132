#include "client/core/VeskEngine.h"

#include <unistd.h>

#include <exception>

#include "client/core/MainThreadCallback.h"
#include "client/core/VeskEngineCom.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

namespace {

constexpr const char* kNotStarted = "Please initialize the game engine first";

} // namespace

void VeskEngine::Start(bool isDevelop) {
    if (Engine::Object::FindObjectOfType<VeskEngineCom>()) {
        Log::Error("Repeatedly initialized the game engine");
        return;
    }
    develop_ = isDevelop;
    veskObj_ = Engine::GameObject::Create(std::string(ENGINE_OBJ_NAME));
    // The engine runs the component's creation hook inside AddComponent, so the
    // driver has initialised the framework when this returns.
    veskObj_->AddComponent<VeskEngineCom>();
    MainThreadCallback::Init();
}

void VeskEngine::Stop() {
    if (auto obj = Engine::GameObject::Find(ENGINE_OBJ_NAME)) obj->setActive(false);
}

void VeskEngine::NextFrameInvoke(Delegate<void()> callback) { NextFrameEvent.push_back(std::move(callback)); }

bool VeskEngine::requireInstance() {
    if (VeskEngineCom::Instance()) return true;
    Log::Error(kNotStarted);
    return false;
}

void VeskEngine::DelayInvoke(float time, Delegate<void()> callback) {
    if (!requireInstance()) return;
    VeskEngineCom::Instance()->DelayInvoke(time, std::move(callback));
}

std::shared_ptr<Engine::RoutineHandle> VeskEngine::StartRoutine(std::shared_ptr<Engine::IRoutine> routine) {
    if (!requireInstance()) return nullptr;
    return VeskEngineCom::Instance()->StartRoutine(std::move(routine));
}

void VeskEngine::StopRoutine(const std::shared_ptr<Engine::RoutineHandle>& handle) {
    if (!requireInstance()) return;
    VeskEngineCom::Instance()->StopRoutine(handle);
}

int32_t VeskEngine::CurrentThreadID() { return static_cast<int32_t>(::gettid()); }

bool VeskEngine::IsAndroid() { return Engine::Application::platform() == Engine::Platform::Android; }
bool VeskEngine::IsIOS() { return Engine::Application::platform() == Engine::Platform::IOS; }
bool VeskEngine::IsWin() { return Engine::Application::platform() == Engine::Platform::Win; }
bool VeskEngine::IsMac() { return Engine::Application::platform() == Engine::Platform::Mac; }

void VeskEngine::onFrame() {
    ++frameCount_;
    if (!NextFrameEvent.empty()) {
        // The length is read again at every step: callbacks queued by these
        // callbacks run in this same pass. Each is copied out first, since
        // queuing may move the list's storage.
        for (size_t i = 0; i < NextFrameEvent.size(); ++i) {
            Delegate<void()> callback = NextFrameEvent[i];
            try {
                if (callback) callback();
            } catch (...) {
                Log::Error("Execute next frame action error", std::current_exception());
            }
        }
        NextFrameEvent.clear();
    }
    if (!BEAT_BY_PRE_FRAME.Empty()) BEAT_BY_PRE_FRAME.Fire();
    if (!BEAT_BY_FRAME.Empty()) BEAT_BY_FRAME.Fire();
    if (!BEAT_BY_POST_FRAME.Empty()) BEAT_BY_POST_FRAME.Fire();
}

void VeskEngine::onFixedFrame() {
    if (!BEAT_BY_FIXED_FRAME.Empty()) BEAT_BY_FIXED_FRAME.Fire();
}

void VeskEngine::onActiveChange(bool active) {
    if (active == isActive_) return;
    isActive_ = active;
    if (!ON_ACTIVE.Empty()) ON_ACTIVE.Fire(active);
}

void VeskEngine::onExitGame() {
    if (isExitGame_) return;
    isExitGame_ = true;
    if (!ON_EXITGAME.Empty()) ON_EXITGAME.Fire();
}

} // namespace Tech::Vesk::Client
