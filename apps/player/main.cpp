// vesk-player: the host program. Starts the headless engine with a package
// folder and a data folder, creates the first scene's start-up component
// (which starts the framework and hands over to the game's code module) and
// runs frames, with the engine log on the console. It can play recorded input
// (docs/INPUT_SCRIPT.md), record what the frames applied, and write a picture
// of the screen and the audio mix.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DemoScene.h"
#include "PlayerOptions.h"
#include "Screenshot.h"
#include "client/core/VeskEngine.h"
#include "client/input/InputEventDispatcher.h"
#include "lite/log/Log.h"
#include "engine/AudioMixer.h"
#include "engine/Font.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Player.h"
#include "main/bootstrap/Startup.h"

namespace {

using Tech::Vesk::PlayerCli::PlayerOptions;

volatile std::sig_atomic_t g_quit = 0;

void onSignal(int) { g_quit = 1; }

// Logs each gesture message: "Gesture Click@InputEventBus(scenePos=(540, 960),gamePos=(0, 0))".
void logGestures() {
    using Tech::Vesk::Client::Input::InputEventDispatcher;
    using Tech::Vesk::Msg::MsgData;
    for (auto name : {InputEventDispatcher::MSG_PointDown, InputEventDispatcher::MSG_PointMove,
                      InputEventDispatcher::MSG_PointUp, InputEventDispatcher::MSG_DragStart, InputEventDispatcher::MSG_Drag,
                      InputEventDispatcher::MSG_DragEnd, InputEventDispatcher::MSG_Click,
                      InputEventDispatcher::MSG_DoubleClick, InputEventDispatcher::MSG_LongPress,
                      InputEventDispatcher::MSG_Scale, InputEventDispatcher::MSG_Escape}) {
        InputEventDispatcher::Msg().AddListener(name, Tech::Vesk::Msg::MsgListener([name](MsgData* msg) {
            Tech::Vesk::Logger::Log::Info("Gesture " + (msg ? msg->ToString() : std::string(name)));
        }));
    }
}

// Writes the recording with a line that says what it is.
bool writeRecording(const std::string& file, const Engine::InputScript& recording) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "# vesk-player input recording: absolute frames\n" << recording.ToText();
    out.close();
    if (out) return true;
    std::fprintf(stderr, "vesk-player: cannot write the input recording to '%s'\n", file.c_str());
    return false;
}

// The demo's font: --font, else DejaVu Sans from the usual font folders.
std::filesystem::path demoFont(const PlayerOptions& options) {
    if (!options.font.empty()) return options.font;
    auto found = Engine::Font::FindOSFont("DejaVuSans.ttf");
    if (found.empty())
        std::fprintf(stderr,
                     "vesk-player: no DejaVuSans.ttf in the usual font folders, so the demo shows no text: install "
                     "fonts-dejavu-core, pass --font FILE.ttf, or set VESK_FONT_DIR\n");
    return found;
}

int takeScreenshot(const PlayerOptions& options, int frame) {
    std::string error;
    if (!Tech::Vesk::PlayerApp::WriteScreenshot(options.screenshot, error)) {
        std::fprintf(stderr, "vesk-player: cannot write the screenshot to '%s': %s\n", options.screenshot.c_str(),
                     error.c_str());
        return 1;
    }
    std::printf("vesk-player: wrote the screen (%dx%d) after frame %d to %s\n", options.config.screenWidth,
                options.config.screenHeight, frame, options.screenshot.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    PlayerOptions options;
    if (auto exitCode = Tech::Vesk::PlayerCli::ParsePlayerOptions(argc, argv, options, std::cout, std::cerr))
        return *exitCode;

    std::optional<Engine::InputScript> script;
    if (!options.inputFile.empty()) {
        std::string error;
        script = Engine::InputScript::Load(options.inputFile, error);
        if (!script) {
            std::fprintf(stderr, "vesk-player: %s\n", error.c_str());
            return 2;
        }
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // The mix is kept in memory and written once the run ends.
    std::vector<float> mix;
    int mixRate = Engine::AudioMixer::sampleRate();
    int recorder = 0;
    if (!options.audioOut.empty())
        recorder = Engine::AudioMixer::AddOutput([&](std::span<const float> frame, int rate) {
            mix.insert(mix.end(), frame.begin(), frame.end());
            mixRate = rate;
        });

    Engine::Player& player = Engine::Player::Start(options.config);
    if (options.demo) {
        Tech::Vesk::Client::VeskEngine::Start(options.develop);
        std::string error;
        if (!Tech::Vesk::PlayerApp::BuildDemoScene(demoFont(options), error)) {
            std::fprintf(stderr, "vesk-player: %s\n", error.c_str());
            Engine::Player::Shutdown();
            return 2;
        }
    } else {
        // The start-up component starts the driver in release mode unless one runs already.
        if (options.develop) Tech::Vesk::Client::VeskEngine::Start(true);
        Engine::GameObject::Create("Startup")->AddComponent<Tech::Vesk::Bootstrap::Startup>();
    }
    Engine::InputScript recording;
    if (!options.recordFile.empty())
        Engine::InputDevice::SetRecorder([&recording](unsigned frame, const Engine::DeviceEvent& event) {
            recording.Add(Engine::InputScript::When::AtFrame(frame), event);
        });
    if (options.logGestures) logGestures();
    if (script) Engine::InputDevice::Play(std::move(*script));
    // Without a frame count, a script's run lasts until its last event has
    // been applied, and one frame more.
    const bool untilPlayed = script && !options.framesGiven;
    int framesAfterInput = 0;

    int frame = 0;
    int status = 0;
    bool shot = false;
    while (untilPlayed || options.frames == 0 || frame < options.frames) {
        if (g_quit || player.quitRequested()) break;
        if (untilPlayed && !Engine::InputDevice::playing() && Engine::InputDevice::queuedEvents() == 0 &&
            framesAfterInput++ == 1)
            break;
        if (options.config.clock == Engine::ClockMode::Manual) player.Step(options.manualDelta);
        else player.Run(1);  // paced to the screen's refresh rate
        ++frame;
        if (!options.screenshot.empty() && frame == options.screenshotAt) {
            status = takeScreenshot(options, frame);
            shot = true;
        }
    }
    // Without --at, or when the run ended before that frame: the last frame.
    if (!options.screenshot.empty() && !shot) status = takeScreenshot(options, frame);
    Engine::Player::Shutdown();
    if (!options.recordFile.empty() && !writeRecording(options.recordFile, recording)) return 1;
    if (status != 0) return status;
    if (recorder == 0) return 0;
    Engine::AudioMixer::RemoveOutput(recorder);
    std::string error;
    if (!Engine::WriteWavFile(options.audioOut, mix, Engine::AudioMixer::kChannels, mixRate, &error)) {
        std::fprintf(stderr, "vesk-player: cannot write the audio to '%s': %s\n", options.audioOut.c_str(), error.c_str());
        return 1;
    }
    std::printf("vesk-player: wrote %.2f s of audio to %s\n",
                static_cast<double>(mix.size() / Engine::AudioMixer::kChannels) / mixRate, options.audioOut.c_str());
    return 0;
}
