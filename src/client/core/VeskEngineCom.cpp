#include "client/core/VeskEngineCom.h"

#include <clocale>
#include <locale>
#include <memory>

#include "client/core/VeskEngine.h"
#include "client/core/VeskPlugins.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "client/log/AndroidLogAppender.h"
#include "client/log/IOSLogAppender.h"
#include "lite/log/Log.h"
#include "client/log/SimpleConsoleLogger.h"

namespace Tech::Vesk::Client {

using namespace Tech::Vesk::Logger;

namespace {

// Waits `time` seconds of scaled game time, then calls its callback once.
class DelayRoutine final : public Engine::IRoutine {
public:
    DelayRoutine(float time, Delegate<void()> fun) : time_(time), fun_(std::move(fun)) {}

    bool MoveNext() override {
        if (step_ == 0) {
            step_ = 1;
            return true;
        }
        if (step_ == 1) {
            step_ = 2;
            if (fun_) fun_();  // unguarded: a failure ends the routine and the engine reports it
        }
        return false;
    }
    Engine::Wait current() const override {
        return step_ == 1 ? Engine::Wait(Engine::WaitSeconds{time_}) : Engine::Wait();
    }
    void Reset() override { throw std::logic_error("Specified method is not supported."); }

private:
    float time_;
    Delegate<void()> fun_;
    int step_ = 0;
};

} // namespace

void VeskEngineCom::DelayInvoke(float time, Delegate<void()> callback) {
    StartRoutine(std::make_shared<DelayRoutine>(time, std::move(callback)));
}

std::shared_ptr<VeskEngineCom> VeskEngineCom::Instance() { return VeskEngine::driver(); }

bool VeskEngineCom::isDriver() const { return VeskEngine::driver().get() == this; }

void VeskEngineCom::startupEngine() {
    auto current = Instance();
    if (!current) {
        VeskEngine::onDriverStarted(std::static_pointer_cast<VeskEngineCom>(shared_from_this()));
        initEngine();
    } else if (current.get() != this) {
        Log::Error("Found that there are multiple VeskEngineCom components");
        setEnabled(false);
    }
}

void VeskEngineCom::InitLog() {
    std::shared_ptr<ILogAppender> appender;
    switch (Engine::Application::platform()) {
        case Engine::Platform::Android: appender = std::make_shared<AndroidLogAppender>(); break;
        case Engine::Platform::IOS: appender = std::make_shared<IOSLogAppender>(); break;
        default: appender = std::make_shared<SimpleConsoleLogger>(); break;
    }
    Log::SetAppender(appender);
}

void VeskEngineCom::initEngine() {
    InitLog();
    Log::Info(std::string("Vesk Game Engine ") + (VeskEngine::Develop() ? "(Develop)" : "(Release)") + " -> -> ->");
    Engine::DontDestroyOnLoad(gameObject());
    Log::Debug("Current culture: Invariant Language (Invariant Country)");
    // Culture-independent number and date formats on every thread.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    Log::Debug(fmt::format("Main thread id: {0}", VeskEngine::MainThreadID()));
    VeskPlugins::Init();
}

// A refused second driver is disabled, so it gets no frames; the engine still
// tells it of pause, focus, quit and its destruction, which it must not pass
// on: destroying it would otherwise end the game while the game runs on.
void VeskEngineCom::Update() {
    if (isDriver()) VeskEngine::onFrame();
}
void VeskEngineCom::FixedUpdate() {
    if (isDriver()) VeskEngine::onFixedFrame();
}
void VeskEngineCom::OnApplicationPause(bool pause) {
    if (isDriver()) VeskEngine::onActiveChange(!pause);
}
void VeskEngineCom::OnApplicationFocus(bool focus) {
    if (isDriver()) VeskEngine::onActiveChange(focus);
}
void VeskEngineCom::OnApplicationQuit() {
    if (isDriver()) VeskEngine::onExitGame();
}
void VeskEngineCom::OnDestroy() {
    if (isDriver()) VeskEngine::onExitGame();
}

} // namespace Tech::Vesk::Client
