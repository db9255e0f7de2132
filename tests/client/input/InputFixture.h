#pragma once
// The engine driver on the manual clock with the input facades made afresh
// for each test and emptied after it, a recorder of the input messages, and
// recorded input played from script texts (docs/INPUT_SCRIPT.md).
//
// The default screen is 1080 x 1920 pixels at 440 dots per inch: a drag
// starts 22 pixels from the press, two clicks of a double click lie less
// than 88 pixels apart. Frames last 0.03 s unless a test says otherwise.

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/input/InputEventBus.h"
#include "client/input/InputEventDispatcher.h"
#include "client/input/mobile/SinglePointEvent.h"
#include "client/input/mouse/ButtonEvent.h"
#include "client/msg/VeskLiteExtension.h"
#include "common/LogCapture.h"
#include "common/VeskEngineFixture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputScript.h"

namespace Tech::Vesk::Testing {

template <class T>
std::shared_ptr<T> Require(std::shared_ptr<T> p) {
    if (!p) throw std::logic_error("a test object was not made");
    return p;
}

inline void ResetInputFacades() {
    Client::Input::InputEventBus::state() = {};
    Client::Input::InputEventDispatcher::state() = {};
    Client::Input::ButtonEvent::ResetThresholds();
    Client::Input::SinglePointEvent::ResetThresholds();
}

class InputFixture : public VeskEngineFixture {
protected:
    static constexpr float kFrame = 0.03f;

    explicit InputFixture(Engine::Platform platform = Engine::Platform::Android) : platform_(platform) {}

    Engine::Platform platform() const override { return platform_; }

    void SetUp() override {
        VeskEngineFixture::SetUp();
        ResetInputFacades();
        log_ = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        ResetInputFacades();
        log_.reset();
        VeskEngineFixture::TearDown();
    }

    /// Every input message from now on, as "<frame> <name> <payload>" with
    /// the name's "@InputEventBus" left out ("3 Click (100, 200)").
    void RecordMessages() {
        using D = Client::Input::InputEventDispatcher;
        for (auto name : {D::MSG_PointDown, D::MSG_PointMove, D::MSG_PointUp, D::MSG_DragStart, D::MSG_Drag,
                          D::MSG_DragEnd, D::MSG_Click, D::MSG_DoubleClick, D::MSG_LongPress, D::MSG_Scale,
                          D::MSG_Escape}) {
            D::Msg().AddListener(name, Msg::MsgListener([this, name](Msg::MsgData* msg) { record(name, msg); }));
        }
    }
    const std::vector<std::string>& Messages() const { return messages_; }
    /// Messages(), with a message repeated over consecutive frames written
    /// once with its frames ("2-40 PointMove (100, 200)").
    std::vector<std::string> Gestures() const {
        struct Run {
            unsigned first, last;
            std::string text;
        };
        std::vector<Run> runs;
        for (const auto& line : messages_) {
            const auto space = line.find(' ');
            const auto frame = static_cast<unsigned>(std::stoul(line.substr(0, space)));
            std::string text = line.substr(space + 1);
            if (!runs.empty() && runs.back().text == text && runs.back().last + 1 == frame) {
                runs.back().last = frame;
                continue;
            }
            runs.push_back({frame, frame, std::move(text)});
        }
        std::vector<std::string> out;
        for (const auto& run : runs) {
            std::string line = std::to_string(run.first);
            if (run.first != run.last) line.append("-").append(std::to_string(run.last));
            out.push_back(line.append(" ").append(run.text));
        }
        return out;
    }

    /// Plays `script` and runs frames until one frame after its last line.
    void Play(const std::string& script, float dt = kFrame) {
        std::string error;
        auto parsed = Engine::InputScript::Parse(script, error);
        if (!parsed) throw std::invalid_argument(error);
        Engine::InputDevice::Play(*parsed);
        for (int guard = 0; Engine::InputDevice::playing() && guard < 100000; ++guard) StepFrames(1, dt);
        StepFrames(2, dt);  // the events of the last line, and what they lead to
    }

    /// An orthographic main camera at (0, 0, -10) seeing 5 units up and down:
    /// the screen's centre is the world's origin and 192 pixels make a unit.
    std::shared_ptr<Engine::Camera> MakeMainCamera() {
        auto go = Engine::GameObject::Create("Main Camera");
        go->transform().setLocalPosition({0, 0, -10});
        auto camera = Require(go->AddComponent<Engine::Camera>());
        camera->setOrthographic(true);
        return camera;
    }

    LogCapture& log() { return *log_; }

private:
    void record(std::string_view name, Msg::MsgData* msg) {
        std::string line = std::to_string(Engine::Time::frameCount()) + " " +
                           std::string(name.substr(0, name.find('@')));
        if (!msg) {
            line += " null";
        } else if (msg->HasData("value")) {
            line.append(" ").append(fmtFloat(msg->GetFloat("value")));
        } else {
            line.append(" ").append(Msg::VeskLiteExtension::GetVector2(*msg, "scenePos").ToString());
            if (msg->HasData("offset"))
                line.append(" by ").append(Msg::VeskLiteExtension::GetVector2(*msg, "offset").ToString());
        }
        messages_.push_back(std::move(line));
    }
    static std::string fmtFloat(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    }

    Engine::Platform platform_;
    std::unique_ptr<LogCapture> log_;
    std::vector<std::string> messages_;
};

} // namespace Tech::Vesk::Testing
