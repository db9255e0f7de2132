#pragma once
// Components that record what the engine does to them.

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"

namespace EngineTests {

using Journal = std::vector<std::string>;

/// Writes "<tag>:<hook>" to a journal for every hook.
class Recorder : public Engine::Component {
public:
    explicit Recorder(Journal* journal = nullptr, std::string tag = "r") : journal_(journal), tag_(std::move(tag)) {}

    int updates = 0;
    int fixedUpdates = 0;

protected:
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void OnDisable() override { note("OnDisable"); }
    void Start() override { note("Start"); }
    void Update() override {
        ++updates;
        note("Update");
    }
    void FixedUpdate() override {
        ++fixedUpdates;
        note("FixedUpdate");
    }
    void OnApplicationPause(bool paused) override { note(paused ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationFocus(bool focused) override { note(focused ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationQuit() override { note("Quit"); }
    void OnDestroy() override { note("OnDestroy"); }

private:
    void note(const char* hook) {
        if (journal_) journal_->push_back(tag_ + ":" + hook);
    }

    Journal* journal_;
    std::string tag_;
};

/// Runs a given action in Update (each frame, or once).
class Action : public Engine::Component {
public:
    explicit Action(std::function<void(Action&)> action, bool once = false)
        : action_(std::move(action)), once_(once) {}

protected:
    void Update() override {
        if (once_ && done_) return;
        done_ = true;
        action_(*this);
    }

private:
    std::function<void(Action&)> action_;
    bool once_;
    bool done_ = false;
};

/// A component with no behaviour, to host routines.
class Host : public Engine::Component {};

/// A default-constructible component for the registry.
class Named : public Engine::Component {
public:
    bool awoken = false;

protected:
    void Awake() override { awoken = true; }
};

} // namespace EngineTests
