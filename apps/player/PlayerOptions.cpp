/*
 * Turns the command line into a PlayerOptions with CLI11 while keeping the player's own error
 * texts. Checked values pass through validators made by one Checks object, which remembers the
 * text of a refusal for the catch block to print. Most values go straight into `options`; platform
 * and size wait in local strings and are converted after parsing by the same functions that
 * checked them. Rules that span several options come last, and only when they hold is the manual
 * clock chosen.
 */
#include "PlayerOptions.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace Tech::Vesk::PlayerCli {

// A const at namespace scope is local to its file by default; the extern declaration in the
// included header is what lets other files link to this one.
const char* const kPlayerUsage =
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

namespace {

// Matches exactly and in lower case: "Android" gives none. It serves both as the check during
// parsing and as the conversion afterwards.
std::optional<Engine::Platform> platformNamed(std::string_view name) {
    if (name == "android") return Engine::Platform::Android;
    if (name == "ios") return Engine::Platform::IOS;
    if (name == "win") return Engine::Platform::Win;
    if (name == "mac") return Engine::Platform::Mac;
    return std::nullopt;
}

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// "WxH" with both in 1..16384, in decimal digits only.
std::optional<ScreenSize> sizeNamed(std::string_view text) {
    // Splits at the first 'x'. In "10x20x30" the rest, "20x30", is then refused because 'x' is not
    // a digit.
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view digits) -> std::optional<int> {
        // Five digits at most keep n below 100000, so the sum cannot overflow. This also refuses
        // longer forms with leading zeros, such as "001080".
        if (digits.empty() || digits.size() > 5) return std::nullopt;
        int n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n < 1 || n > 16384) return std::nullopt;
        return n;
    };
    const auto width = number(text.substr(0, x));
    // With nothing after the 'x', as in "1080x", this is an empty piece, which number() refuses.
    const auto height = number(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return ScreenSize{*width, *height};
}

// CLI11 words its own errors; the player keeps its own texts. A check that
// refuses a value leaves the player's text in `problem`, and a check that
// takes it writes it back in the form CLI11 then converts exactly (strtol's
// "010" is ten, CLI11's own reading would make it eight).
class Checks {
public:
    // Takes 0 to 100,000,000, which fits the int it ends up in. The test for an empty text is
    // needed because strtol reads it as 0 with nothing left over, and 0 is a valid count here.
    CLI::Validator FrameCount() {
        return check([](std::string& v) {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || n < 0 || n > 100'000'000) return false;
            v = std::to_string(n);
            return true;
        }, "--frames needs a count of 0 or more, not '{}'");
    }

    // Like FrameCount but from 1, so an empty text, read as 0, fails the range test without a test
    // of its own.
    CLI::Validator FrameNumber() {
        return check([](std::string& v) {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // A number too large for long comes back from strtol as the largest long, which is
            // over the limit and so refused too.
            if (*end != '\0' || n < 1 || n > 100'000'000) return false;
            v = std::to_string(n);
            return true;
        }, "--at needs a frame number of 1 or more, not '{}'");
    }

    CLI::Validator SecondsPerFrame() {
        return check([](std::string& v) {
            char* end = nullptr;
            const float dt = std::strtof(v.c_str(), &end);
            // Written as !(dt > 0) so that NaN, which fails every comparison, is refused as well;
            // infinity falls to the upper limit.
            if (v.empty() || *end != '\0' || !(dt > 0.0f) || dt > 10.0f) return false;
            char text[32];
            v.assign(text, std::to_chars(text, text + sizeof text, dt).ptr);  // shortest text that reads back as dt
            return true;
        }, "--manual-clock needs seconds per frame in (0, 10], not '{}'");
    }

    CLI::Validator PlatformName() {
        return check([](std::string& v) { return platformNamed(v).has_value(); },
                     "unknown platform '{}' (android, ios, win or mac)");
    }

    // Only checks the text and leaves it as typed; ParsePlayerOptions calls sizeNamed again for
    // the two numbers.
    CLI::Validator SizeInPixels() {
        return check([](std::string& v) { return sizeNamed(v).has_value(); },
                     "--size needs WIDTHxHEIGHT in pixels, each 1..16384, not '{}'");
    }

    CLI::Validator FileName(std::string_view option) {
        return check([](std::string& v) { return !v.empty(); }, std::string(option) + " needs a file name");
    }

    const std::string& problem() const { return problem_; }

private:
    // Wraps a yes-or-no test as a CLI11 validator, for which an empty result means accepted and
    // other text is the error. The validator keeps a pointer to this object, so the Checks has to
    // live until parsing is over.
    template <class Test>
    CLI::Validator check(Test test, std::string text) {
        return CLI::Validator(
            [this, test, text = std::move(text)](std::string& value) {
                // Copied first because a test may rewrite the value, while the message should
                // quote what was typed.
                const std::string given = value;
                if (test(value)) return std::string();
                problem_ = std::string(text);
                // Texts without "{}", such as those of FileName, are used as they are.
                if (const auto at = problem_.find("{}"); at != std::string::npos) problem_.replace(at, 2, given);
                return problem_;
            },
            "");
    }

    std::string problem_;
};

} // namespace

std::optional<int> ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::ostream& out,
                                      std::ostream& err) {
    CLI::App app("vesk-player", "vesk-player");
    app.set_help_flag("-h,--help");
    app.allow_extras();  // reported below in the player's words
    Checks checks;
    std::string platform;
    std::string size;
    bool helpAsked = false;
    // A repeated option is no error, the last one counts: "--frames 10 --frames 20" runs 20
    // frames.
    const auto last = CLI::MultiOptionPolicy::TakeLast;
    // Number options use transform(), which passes the rewritten text on to the conversion;
    // check() would drop the rewrite. The pointer is kept to ask later whether the option was
    // given at all.
    CLI::Option* frames =
        app.add_option("--frames", options.frames)->transform(checks.FrameCount())->multi_option_policy(last);
    app.add_option("--platform", platform)->check(checks.PlatformName())->multi_option_policy(last);
    app.add_option("--package", options.config.packagePath)->multi_option_policy(last);
    app.add_option("--data", options.config.dataPath)->multi_option_policy(last);
    app.add_flag("--develop", options.develop);
    app.add_flag("--real-clock", options.realClock);
    app.add_option("--input", options.inputFile)->check(checks.FileName("--input"))->multi_option_policy(last);
    app.add_option("--record", options.recordFile)->check(checks.FileName("--record"))->multi_option_policy(last);
    app.add_flag("--log-gestures", options.logGestures);
    app.add_option("--audio-out", options.audioOut)->check(checks.FileName("--audio-out"))->multi_option_policy(last);
    CLI::Option* manual =
        app.add_option("--manual-clock", options.manualDelta)->transform(checks.SecondsPerFrame())->multi_option_policy(last);
    app.add_option("--size", size)->check(checks.SizeInPixels())->multi_option_policy(last);
    app.add_option("--screenshot", options.screenshot)
        ->check(checks.FileName("--screenshot"))
        ->multi_option_policy(last);
    app.add_option("--at", options.screenshotAt)->transform(checks.FrameNumber())->multi_option_policy(last);
    app.add_flag("--demo", options.demo);
    app.add_option("--font", options.font)->multi_option_policy(last);

    options.config.clock = Engine::ClockMode::Real;
    // CallForHelp and ValidationError both derive from ParseError, so their handlers have to stand
    // before the general one.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        helpAsked = true;
    } catch (const CLI::ValidationError&) {
        err << "vesk-player: " << checks.problem() << "\n";
        return 2;
    } catch (const CLI::ParseError& e) {
        // An option without its value: CLI11 names the option before ':'.
        const std::string what = e.what();
        err << "vesk-player: unknown or incomplete option '" << what.substr(0, what.find(':')) << "'\n" << kPlayerUsage;
        return 2;
    }
    if (helpAsked) {
        out << kPlayerUsage;
        return 0;
    }
    if (!app.remaining().empty()) {
        err << "vesk-player: unknown or incomplete option '" << app.remaining().front() << "'\n" << kPlayerUsage;
        return 2;
    }
    // An empty string means the option was not given, so the config keeps its default. Otherwise
    // the check has already accepted this name, and the result holds a value.
    if (!platform.empty()) options.config.platform = *platformNamed(platform);
    if (!size.empty()) {
        const ScreenSize pixels = *sizeNamed(size);
        options.config.screenWidth = pixels.width;
        options.config.screenHeight = pixels.height;
    }
    // Counted rather than compared with 180, so an explicit "--frames 180" still fixes the length
    // of a scripted run.
    options.framesGiven = frames->count() > 0;
    if (manual->count() > 0 && options.realClock) {
        err << "vesk-player: choose one of --manual-clock and --real-clock\n";
        return 2;
    }
    if (options.screenshotAt > 0 && options.screenshot.empty()) {
        err << "vesk-player: --at names the frame of --screenshot FILE.png, which is missing\n";
        return 2;
    }
    // "--frames 100 --at 200" is refused. A run of 0 frames has no end to compare with, and
    // without --frames the length may depend on the input script.
    if (options.screenshotAt > 0 && options.framesGiven && options.frames > 0 && options.screenshotAt > options.frames) {
        err << "vesk-player: --at " << options.screenshotAt << " lies beyond the run's " << options.frames
            << " frames (--frames)\n";
        return 2;
    }
    // An explicit step wins over the one derived from the screen, also when input is played.
    if (manual->count() > 0) {
        options.config.clock = Engine::ClockMode::Manual;
    } else if (!options.inputFile.empty() && !options.realClock) {
        // Recorded input replays exactly on the manual clock.
        options.config.clock = Engine::ClockMode::Manual;
        // One step per screen refresh: a rate of 60 gives about 0.0167 s.
        options.manualDelta = 1.0f / static_cast<float>(options.config.refreshRate);
    }
    return std::nullopt;
}

} // namespace Tech::Vesk::PlayerCli
