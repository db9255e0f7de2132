// vesk-player: the host program. Starts the headless engine with a package
// folder and a data folder, creates the first scene's start-up component
// (which starts the framework and hands over to the game's code module) and
// runs frames, with the engine log on the console. It can play recorded input
// (docs/INPUT_SCRIPT.md), record what the frames applied, and write a picture
// of the screen and the audio mix.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DemoScene.h"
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

constexpr const char* kUsage =
    "usage: vesk-player [options]\n"
    "  --frames N              frames to run (default 180, or until the input script has\n"
    "                          played); 0 runs until quit (Ctrl+C)\n"
    "  --platform NAME         android (default), ios, win or mac\n"
    "  --package DIR           read-only package folder (default ./package)\n"
    "  --data DIR              writable data folder (default ./data)\n"
    "  --develop               start the framework in development mode\n"
    "  --manual-clock DT       step DT seconds per frame instead of the real clock\n"
    "  --real-clock            pace frames to the real clock (the default without --input)\n"
    "  --input FILE            play the recorded input in FILE (docs/INPUT_SCRIPT.md); on the\n"
    "                          manual clock, one frame of the screen's refresh rate each,\n"
    "                          unless --manual-clock or --real-clock says otherwise\n"
    "  --record FILE           write the input the frames applied to FILE, one line per event\n"
    "                          at its frame: played again, it gives the same frames\n"
    "  --log-gestures          log every gesture the input event dispatcher sends\n"
    "  --audio-out FILE.wav    write the audio mix of the run to FILE.wav (16-bit stereo)\n"
    "  --size WxH              screen size in pixels (default 1080x1920)\n"
    "  --screenshot FILE.png   write what the screen shows (the cameras, the UI over them) to FILE.png\n"
    "  --at FRAME              ... after frame FRAME (default the run's last frame)\n"
    "  --demo                  show a small scene made in code (tiles, a moving piece, texts) instead of\n"
    "                          the package's game\n"
    "  --font FILE.ttf         the demo's font (default DejaVuSans.ttf from the usual font folders)\n"
    "  --help                  show this text\n";

// A volatile sig_atomic_t is a type that a signal handler may write while the main program reads
// it.
volatile std::sig_atomic_t g_quit = 0;

// Only sets the flag. The main loop sees it before the next frame and leaves in the ordinary way,
// so the shutdown and the output files still follow.
void onSignal(int) { g_quit = 1; }

// What parse() gathers and main() reads. Empty strings stand for files that are not wanted.
struct Options {
    Engine::PlayerConfig config;
    // 0 runs until quit. When input is played and --frames is absent, main() ignores this count.
    int frames = 180;
    bool framesGiven = false;
    bool develop = false;
    // 0 doubles as "not given": parse() accepts only steps above 0, so a positive value shows that
    // --manual-clock was used.
    float manualDelta = 0.0f;
    // Kept apart from config.clock, which is Real by default anyway: this one says the user asked
    // for it, and it stops --input from switching to the manual clock.
    bool realClock = false;
    bool logGestures = false;
    std::string audioOut;
    std::string inputFile;
    std::string recordFile;
    std::string screenshot;
    int screenshotAt = 0;  // 0: the last frame
    bool demo = false;
    std::string font;
};

// "WxH" with both in 1..16384.
bool parseSize(std::string_view text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto number = [](std::string_view digits, int& out) {
        // At most five digits, so n stays below 100000 and cannot overflow before the range test.
        if (digits.empty() || digits.size() > 5) return false;
        int n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        out = n;
        return n >= 1 && n <= 16384;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// Leaves `out` as it was when the name is not known; the match is exact and in lower case.
bool parsePlatform(std::string_view name, Engine::Platform& out) {
    if (name == "android") out = Engine::Platform::Android;
    else if (name == "ios") out = Engine::Platform::IOS;
    else if (name == "win") out = Engine::Platform::Win;
    else if (name == "mac") out = Engine::Platform::Mac;
    else return false;
    return true;
}

// Returns 0 to go on, or the exit code.
int parse(int argc, char** argv, Options& options) {
    // Real is the starting point; --manual-clock, or --input without --real-clock, changes it
    // below.
    options.config.clock = Engine::ClockMode::Real;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument and moves i past it. It stands behind && in each condition, so
        // it runs only for the option that matched. At the end of the list it returns null and
        // leaves i alone: the branch fails, the later ones do not match, and the last else reports
        // argv[i], still the option itself. A following option counts as the value, so "--frames
        // --demo" complains about '--demo'.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) return nullptr;
            return argv[++i];
        };
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            // Help needs a result different from 0, which means go on; main() turns a negative one
            // into exit code 0.
            return -1;
        } else if (arg == "--develop") {
            options.develop = true;
        } else if (arg == "--frames" && (v = value())) {
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            // Refuses trailing text: "12x" leaves `end` at the 'x'. A number too large for long is
            // clamped by strtol and then fails the limit, which itself fits an int.
            if (*end != '\0' || n < 0 || n > 100'000'000) {
                std::fprintf(stderr, "vesk-player: --frames needs a count of 0 or more, not '%s'\n", v);
                return 2;
            }
            options.frames = static_cast<int>(n);
            options.framesGiven = true;
        } else if (arg == "--platform" && (v = value())) {
            if (!parsePlatform(v, options.config.platform)) {
                std::fprintf(stderr, "vesk-player: unknown platform '%s' (android, ios, win or mac)\n", v);
                return 2;
            }
        } else if (arg == "--package" && (v = value())) {
            options.config.packagePath = v;
        } else if (arg == "--data" && (v = value())) {
            options.config.dataPath = v;
        } else if (arg == "--audio-out" && (v = value())) {
            options.audioOut = v;
            if (options.audioOut.empty()) {
                std::fprintf(stderr, "vesk-player: --audio-out needs a file name\n");
                return 2;
            }
        } else if (arg == "--size" && (v = value())) {
            // Writes straight into the config, whose own size stays in force when the option is
            // absent.
            if (!parseSize(v, options.config.screenWidth, options.config.screenHeight)) {
                std::fprintf(stderr, "vesk-player: --size needs WIDTHxHEIGHT in pixels, each 1..16384, not '%s'\n", v);
                return 2;
            }
        } else if (arg == "--screenshot" && (v = value())) {
            options.screenshot = v;
            if (options.screenshot.empty()) {
                std::fprintf(stderr, "vesk-player: --screenshot needs a file name\n");
                return 2;
            }
        } else if (arg == "--at" && (v = value())) {
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (*end != '\0' || n < 1 || n > 100'000'000) {
                std::fprintf(stderr, "vesk-player: --at needs a frame number of 1 or more, not '%s'\n", v);
                return 2;
            }
            options.screenshotAt = static_cast<int>(n);
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--font" && (v = value())) {
            options.font = v;
        } else if (arg == "--manual-clock" && (v = value())) {
            char* end = nullptr;
            float dt = std::strtof(v, &end);
            // The negated comparison also catches NaN, for which dt > 0 is false; infinity is over
            // the limit of 10.
            if (*end != '\0' || !(dt > 0.0f) || dt > 10.0f) {
                std::fprintf(stderr, "vesk-player: --manual-clock needs seconds per frame in (0, 10], not '%s'\n", v);
                return 2;
            }
            options.manualDelta = dt;
            options.config.clock = Engine::ClockMode::Manual;
        } else if (arg == "--real-clock") {
            options.realClock = true;
        } else if (arg == "--log-gestures") {
            options.logGestures = true;
        } else if ((arg == "--input" || arg == "--record") && (v = value())) {
            if (*v == '\0') {
                // arg covers a whole argv entry, so its data() ends in a null character as %s
                // requires.
                std::fprintf(stderr, "vesk-player: %s needs a file name\n", arg.data());
                return 2;
            }
            (arg == "--input" ? options.inputFile : options.recordFile) = v;
        } else {
            std::fprintf(stderr, "vesk-player: unknown or incomplete option '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    // Tested after the loop so that the order of the two options on the command line does not
    // matter.
    if (options.realClock && options.manualDelta > 0.0f) {
        std::fprintf(stderr, "vesk-player: choose one of --manual-clock and --real-clock\n");
        return 2;
    }
    if (options.screenshotAt > 0 && options.screenshot.empty()) {
        std::fprintf(stderr, "vesk-player: --at names the frame of --screenshot FILE.png, which is missing\n");
        return 2;
    }
    // "--frames 100 --at 200" is refused. Without --frames, or with 0, the comparison is left out;
    // if such a run ends before the frame asked for, main() takes the picture of its last frame.
    if (options.screenshotAt > 0 && options.framesGiven && options.frames > 0 && options.screenshotAt > options.frames) {
        std::fprintf(stderr, "vesk-player: --at %d lies beyond the run's %d frames (--frames)\n", options.screenshotAt,
                     options.frames);
        return 2;
    }
    // Recorded input replays exactly on the manual clock.
    if (!options.inputFile.empty() && !options.realClock && options.manualDelta == 0.0f) {
        options.config.clock = Engine::ClockMode::Manual;
        // One refresh per step, about 0.0167 s at a rate of 60.
        options.manualDelta = 1.0f / static_cast<float>(options.config.refreshRate);
    }
    return 0;
}

// Logs each gesture message: "Gesture Click@InputEventBus(scenePos=(540, 960),gamePos=(0, 0))".
void logGestures() {
    using Tech::Vesk::Client::Input::InputEventDispatcher;
    using Tech::Vesk::Msg::MsgData;
    // Each name gets a listener of its own, because the listener needs the name to log when it is
    // called without a message object.
    for (auto name : {InputEventDispatcher::MSG_PointDown, InputEventDispatcher::MSG_PointMove,
                      InputEventDispatcher::MSG_PointUp, InputEventDispatcher::MSG_DragStart, InputEventDispatcher::MSG_Drag,
                      InputEventDispatcher::MSG_DragEnd, InputEventDispatcher::MSG_Click,
                      InputEventDispatcher::MSG_DoubleClick, InputEventDispatcher::MSG_LongPress,
                      InputEventDispatcher::MSG_Scale, InputEventDispatcher::MSG_Escape}) {
        // The name is captured by value: the listener is called long after this loop's variable is
        // gone.
        InputEventDispatcher::Msg().AddListener(name, Tech::Vesk::Msg::MsgListener([name](MsgData* msg) {
            Tech::Vesk::Logger::Log::Info("Gesture " + (msg ? msg->ToString() : std::string(name)));
        }));
    }
}

// Writes the recording with a line that says what it is.
bool writeRecording(const std::string& file, const Engine::InputScript& recording) {
    // Binary mode keeps the line ends as plain '\n' on every platform, and an older file is
    // replaced.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "# vesk-player input recording: absolute frames\n" << recording.ToText();
    // Closing flushes the buffer, so the one test below covers a failed open, a failed write and a
    // failure that shows only at the flush.
    out.close();
    if (out) return true;
    std::fprintf(stderr, "vesk-player: cannot write the input recording to '%s'\n", file.c_str());
    return false;
}

// The demo's font: --font, else DejaVu Sans from the usual font folders.
std::filesystem::path demoFont(const Options& options) {
    // Returned without a look at the file; BuildDemoScene reports one that cannot be opened or
    // read.
    if (!options.font.empty()) return options.font;
    // An empty result is not an error: after the hint, the empty path makes the demo leave its
    // texts out.
    auto found = Engine::Font::FindOSFont("DejaVuSans.ttf");
    if (found.empty())
        std::fprintf(stderr,
                     "vesk-player: no DejaVuSans.ttf in the usual font folders, so the demo shows no text: install "
                     "fonts-dejavu-core, pass --font FILE.ttf, or set VESK_FONT_DIR\n");
    return found;
}

// Returns an exit code, not a bool: 0 when written, 1 when not, which main() passes on at the end
// of the run.
int takeScreenshot(const Options& options, int frame) {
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
    Options options;
    // -1, returned after the help, becomes success; 2 passes through as the exit code of a usage
    // error.
    if (int code = parse(argc, argv, options)) return code < 0 ? 0 : code;

    // Loaded before the player starts, so a script that cannot be read ends the program with
    // nothing to shut down.
    std::optional<Engine::InputScript> script;
    if (!options.inputFile.empty()) {
        std::string error;
        script = Engine::InputScript::Load(options.inputFile, error);
        if (!script) {
            std::fprintf(stderr, "vesk-player: %s\n", error.c_str());
            return 2;
        }
    }

    // Set before the engine starts, so a Ctrl+C during start-up is remembered and ends the loop
    // before its first frame.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // The mix is kept in memory and written once the run ends.
    std::vector<float> mix;
    // The rate to write if the output is never called; otherwise the callback replaces it with the
    // rate it is given.
    int mixRate = Engine::AudioMixer::sampleRate();
    // 0 means no audio file was asked for; after the run this decides whether there is a mix to
    // write.
    int recorder = 0;
    if (!options.audioOut.empty())
        recorder = Engine::AudioMixer::AddOutput([&](std::span<const float> frame, int rate) {
            // Samples are appended as they come, with the channels interleaved. The callback
            // refers to mix and mixRate in main(), which is why both are declared before it is
            // registered.
            mix.insert(mix.end(), frame.begin(), frame.end());
            mixRate = rate;
        });

    Engine::Player& player = Engine::Player::Start(options.config);
    if (options.demo) {
        // The demo starts the framework itself, because without the Startup component nothing else
        // here would.
        Tech::Vesk::Client::VeskEngine::Start(options.develop);
        std::string error;
        if (!Tech::Vesk::PlayerApp::BuildDemoScene(demoFont(options), error)) {
            std::fprintf(stderr, "vesk-player: %s\n", error.c_str());
            // The player is already running here, so unlike the earlier error exits this one has
            // to shut it down.
            Engine::Player::Shutdown();
            return 2;
        }
    } else {
        // The start-up component starts the driver in release mode unless one runs already.
        if (options.develop) Tech::Vesk::Client::VeskEngine::Start(true);
        // Comes after the development-mode start above, since the component leaves a running
        // driver as it is.
        Engine::GameObject::Create("Startup")->AddComponent<Tech::Vesk::Bootstrap::Startup>();
    }
    // The recorder below adds to this object by reference during the run; the file is written from
    // it after the shutdown.
    Engine::InputScript recording;
    if (!options.recordFile.empty())
        Engine::InputDevice::SetRecorder([&recording](unsigned frame, const Engine::DeviceEvent& event) {
            recording.Add(Engine::InputScript::When::AtFrame(frame), event);
        });
    if (options.logGestures) logGestures();
    // Moving the content out leaves the optional itself engaged, so the test of `script` below
    // still tells that input was given.
    if (script) Engine::InputDevice::Play(std::move(*script));
    // Without a frame count, a script's run lasts until its last event has
    // been applied, and one frame more.
    const bool untilPlayed = script && !options.framesGiven;
    // Counts loop passes since the input ran dry; it stays 0 while events are playing or queued.
    int framesAfterInput = 0;

    int frame = 0;
    int status = 0;
    bool shot = false;
    // A run tied to its script ignores the frame count and ends through one of the breaks; 0
    // frames also runs on until a break.
    while (untilPlayed || options.frames == 0 || frame < options.frames) {
        // Asked between frames, so a quit never cuts a frame short.
        if (g_quit || player.quitRequested()) break;
        // The counter is reached only when nothing is playing or queued. On the first such pass it
        // compares 0 with 1, becomes 1 and lets a frame run; on the second it compares 1 with 1
        // and the loop ends. That is the one extra frame.
        if (untilPlayed && !Engine::InputDevice::playing() && Engine::InputDevice::queuedEvents() == 0 &&
            framesAfterInput++ == 1)
            break;
        // Both branches advance a single frame, so the quit test and the --at test get their turn
        // after each one.
        if (options.config.clock == Engine::ClockMode::Manual) player.Step(options.manualDelta);
        else player.Run(1);  // paced to the screen's refresh rate
        // Counted after the frame has run, so the number matches --at, which starts at 1; the
        // default of 0 therefore never matches below.
        ++frame;
        if (!options.screenshot.empty() && frame == options.screenshotAt) {
            // The result is kept rather than returned, so the run continues and its input
            // recording is still written.
            status = takeScreenshot(options, frame);
            shot = true;
        }
    }
    // Without --at, or when the run ended before that frame: the last frame.
    if (!options.screenshot.empty() && !shot) status = takeScreenshot(options, frame);
    // The last picture has to be taken before this, while the player still runs.
    Engine::Player::Shutdown();
    if (!options.recordFile.empty() && !writeRecording(options.recordFile, recording)) return 1;
    if (status != 0) return status;
    if (recorder == 0) return 0;
    // Detaches the callback before the mix is read for the file.
    Engine::AudioMixer::RemoveOutput(recorder);
    std::string error;
    if (!Engine::WriteWavFile(options.audioOut, mix, Engine::AudioMixer::kChannels, mixRate, &error)) {
        std::fprintf(stderr, "vesk-player: cannot write the audio to '%s': %s\n", options.audioOut.c_str(), error.c_str());
        return 1;
    }
    // The mix holds one float per channel, so it is divided by the channels first: 96000 floats in
    // two channels at 48000 Hz are 48000 sample frames, or 1.00 s. The cast to double keeps the
    // fraction.
    std::printf("vesk-player: wrote %.2f s of audio to %s\n",
                static_cast<double>(mix.size() / Engine::AudioMixer::kChannels) / mixRate, options.audioOut.c_str());
    return 0;
}
