/*
 * Feeds command lines to ParsePlayerOptions and checks what comes back: an optional exit code, the
 * text on the two streams and the filled options. An empty exit code means the run goes on, 0
 * follows help and 2 follows refused usage. Every test goes through parse(), which puts the
 * program name in front, so a test lists only the arguments after it. Two tables drive
 * parameterized suites, one for the choice of clock and one for the exact text of each refusal.
 */
#include "PlayerOptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Tech::Vesk::PlayerCli {
namespace {

// What one call yields. The options start default-constructed, so a field that no argument touches
// shows its default.
struct Parsed {
    std::optional<int> exit;
    std::string out;
    std::string err;
    PlayerOptions options;
};

// Takes the arguments by value because it inserts the program name at the front, where argv[0] is
// expected.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vesk-player");
    std::vector<const char*> argv;
    // The pointers borrow from the strings in args, so the insertion has to come first: changing
    // args after this loop could leave them dangling. No null pointer ends the array; the count
    // passed as argc is its only bound.
    for (const auto& a : args) argv.push_back(a.c_str());
    Parsed p;
    std::ostringstream out, err;
    p.exit = ParsePlayerOptions(static_cast<int>(argv.size()), argv.data(), p.options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(PlayerOptions, NoArgumentsRun180FramesOnTheRealClock) {
    const Parsed p = parse({});
    // An empty exit differs from an exit of 0: it tells the caller to start the player.
    EXPECT_FALSE(p.exit.has_value());
    EXPECT_EQ(p.options.frames, 180);
    EXPECT_FALSE(p.options.develop);
    EXPECT_EQ(p.options.config.clock, Engine::ClockMode::Real);
    EXPECT_EQ(p.options.config.platform, Engine::Platform::Android);
    EXPECT_TRUE(p.options.config.packagePath.empty());
    EXPECT_TRUE(p.options.config.dataPath.empty());
    EXPECT_TRUE(p.options.audioOut.empty());
    // Keeps the default of 180 apart from a count that was typed, which matters when a screenshot
    // frame is checked against the frame count.
    EXPECT_FALSE(p.options.framesGiven);
    EXPECT_FALSE(p.options.realClock);
    EXPECT_FALSE(p.options.logGestures);
    EXPECT_TRUE(p.options.inputFile.empty());
    EXPECT_TRUE(p.options.recordFile.empty());
    EXPECT_TRUE(p.options.screenshot.empty());
    // 0 stands for no frame named; --at itself accepts 1 and up.
    EXPECT_EQ(p.options.screenshotAt, 0);
    EXPECT_FALSE(p.options.demo);
    EXPECT_TRUE(p.options.font.empty());
    EXPECT_EQ(p.options.config.screenWidth, 1080);
    EXPECT_EQ(p.options.config.screenHeight, 1920);
    // The joined text is empty only if both streams are, so one check covers the two.
    EXPECT_EQ(p.out + p.err, "");
}

TEST(PlayerOptions, InputRecordingAndGestureLogReachTheOptions) {
    // A frame count of 0 is a real value here: it replaces the 180 and still sets framesGiven.
    const Parsed p = parse({"--input", "taps.txt", "--record", "out.txt", "--log-gestures", "--frames", "0"});
    // Stops the test on a refusal and prints its message, as the checks below would otherwise read
    // options that were never completed.
    ASSERT_FALSE(p.exit.has_value()) << p.err;
    EXPECT_EQ(p.options.inputFile, "taps.txt");
    EXPECT_EQ(p.options.recordFile, "out.txt");
    EXPECT_TRUE(p.options.logGestures);
    EXPECT_TRUE(p.options.framesGiven);
    EXPECT_EQ(p.options.frames, 0);
}

// One row of the clock table: the arguments, then the clock mode and the seconds per frame they
// must lead to.
struct ClockCase {
    const char* name;
    std::vector<std::string> args;
    Engine::ClockMode clock;
    float manualDelta;  // 0 on the real clock
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ClockCase. Failures then show the row's name instead of its raw bytes.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class PlayerOptionsClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(PlayerOptionsClock, FollowsTheOptions) {
    const Parsed p = parse(GetParam().args);
    ASSERT_FALSE(p.exit.has_value()) << p.err;
    EXPECT_EQ(p.options.config.clock, GetParam().clock);
    EXPECT_FLOAT_EQ(p.options.manualDelta, GetParam().manualDelta);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerOptionsClock,
    ::testing::Values(ClockCase{"NothingRunsOnTheRealClock", {}, Engine::ClockMode::Real, 0.0f},
                      ClockCase{"RealClockAloneChangesNothing", {"--real-clock"}, Engine::ClockMode::Real, 0.0f},
                      // Recorded input replays exactly: one frame of the screen's refresh rate per step.
                      ClockCase{"InputStepsOneRefreshPerFrame", {"--input", "a.txt"}, Engine::ClockMode::Manual, 1.0f / 60.0f},
                      ClockCase{"InputOnTheManualClockGiven", {"--input", "a.txt", "--manual-clock", "0.1"},
                                Engine::ClockMode::Manual, 0.1f},
                      ClockCase{"InputOnTheRealClock", {"--input", "a.txt", "--real-clock"}, Engine::ClockMode::Real, 0.0f}));

TEST(PlayerOptions, EveryOptionReachesTheConfiguration) {
    // The options must be compatible with each other: --real-clock is left out because it is
    // refused beside --manual-clock, and frame 10 is the last one --at may name in a run of 10.
    // The leading zeros test the number parsing: with the base detected from the prefix, 010 would
    // read as 8 and 0480 would stop after 4.
    const Parsed p = parse({"--frames", "010", "--platform", "ios", "--package", "pkg", "--data", "d", "--develop",
                            "--manual-clock", "0.25", "--audio-out", "mix.wav", "--size", "320x0480",
                            "--screenshot", "shot.png", "--at", "010", "--demo", "--font", "f.ttf"});
    ASSERT_FALSE(p.exit.has_value()) << p.err;
    EXPECT_EQ(p.options.frames, 10);  // decimal, never octal
    EXPECT_EQ(p.options.config.platform, Engine::Platform::IOS);
    EXPECT_EQ(p.options.config.packagePath, "pkg");
    EXPECT_EQ(p.options.config.dataPath, "d");
    EXPECT_TRUE(p.options.develop);
    EXPECT_EQ(p.options.config.clock, Engine::ClockMode::Manual);
    EXPECT_FLOAT_EQ(p.options.manualDelta, 0.25f);
    EXPECT_EQ(p.options.audioOut, "mix.wav");
    EXPECT_EQ(p.options.config.screenWidth, 320);
    EXPECT_EQ(p.options.config.screenHeight, 480);
    EXPECT_EQ(p.options.screenshot, "shot.png");
    EXPECT_EQ(p.options.screenshotAt, 10);
    EXPECT_TRUE(p.options.demo);
    EXPECT_EQ(p.options.font, "f.ttf");
}

TEST(PlayerOptions, AScreenshotFrameIsCheckedAgainstAGivenFrameCountOnly) {
    // In turn: 500 passes because the default of 180 is no limit, a given count of 0 sets no limit
    // either, the last frame itself (7 of 7) is allowed, and a size may sit on both bounds, 1 and
    // 16384. Each row spells out its vector type so that the loop can deduce the list's element
    // type.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--screenshot", "a.png", "--at", "500"},
          std::vector<std::string>{"--screenshot", "a.png", "--at", "500", "--frames", "0"},
          std::vector<std::string>{"--screenshot", "a.png", "--at", "7", "--frames", "7"},
          std::vector<std::string>{"--size", "1x16384", "--screenshot", "a.png"}}) {
        SCOPED_TRACE(args.size());
        const Parsed p = parse(args);
        EXPECT_FALSE(p.exit.has_value()) << p.err;
    }
}

TEST(PlayerOptions, PlatformsAndRepeatedOptionsTheLastWins) {
    const std::pair<const char*, Engine::Platform> platforms[] = {{"android", Engine::Platform::Android},
                                                                  {"ios", Engine::Platform::IOS},
                                                                  {"win", Engine::Platform::Win},
                                                                  {"mac", Engine::Platform::Mac}};
    for (const auto& [name, platform] : platforms) {
        SCOPED_TRACE(name);
        // The later value wins even when it is 0, so 3 followed by 0 leaves 0 frames.
        const Parsed p = parse({"--platform", "win", "--platform", name, "--frames", "3", "--frames", "0"});
        ASSERT_FALSE(p.exit.has_value()) << p.err;
        EXPECT_EQ(p.options.config.platform, platform);
        EXPECT_EQ(p.options.frames, 0);
    }
}

TEST(PlayerOptions, HelpIsWrittenToTheOutputAndEndsWithZero) {
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        // Valid options in front of the flag don't keep help from ending the parse.
        const Parsed p = parse({"--frames", "5", flag});
        // An empty optional is unequal to 0, so this also fails when no exit code is set.
        EXPECT_EQ(p.exit, 0);
        EXPECT_EQ(p.out, kPlayerUsage);
        EXPECT_EQ(p.err, "");
    }
    // Searching backwards from position 0 can match only at the very start, so the result is 0 or
    // npos.
    EXPECT_EQ(std::string(kPlayerUsage).rfind("usage: vesk-player [options]\n", 0), 0u);
}

// One refused command line and the complete error text, compared to the last newline.
struct BadUsage {
    const char* name;
    std::vector<std::string> args;
    std::string err;
};

void PrintTo(const BadUsage& c, std::ostream* os) { *os << c.name; }

class PlayerOptionsRefuse : public ::testing::TestWithParam<BadUsage> {};

TEST_P(PlayerOptionsRefuse, WithTheTextAndExitCodeTwo) {
    const Parsed p = parse(GetParam().args);
    EXPECT_EQ(p.exit, 2);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, GetParam().err);
}

// A std::string, because the rows below append it to literals and two character pointers cannot be
// added.
const std::string usage = kPlayerUsage;

// A bad value gets one line that quotes it; an unknown option, or one at the end without its
// value, gets the whole usage text as well. That is why an empty file name and a missing one
// differ. Several rows sit just outside a limit: 100000001 frames, a clock step of 0 where the
// range excludes it, a height of 16385, and frame 11 of 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerOptionsRefuse,
    ::testing::Values(
        BadUsage{"FramesNotANumber", {"--frames", "5x"}, "vesk-player: --frames needs a count of 0 or more, not '5x'\n"},
        BadUsage{"FramesNegative", {"--frames", "-1"}, "vesk-player: --frames needs a count of 0 or more, not '-1'\n"},
        BadUsage{"FramesTooMany", {"--frames", "100000001"},
                 "vesk-player: --frames needs a count of 0 or more, not '100000001'\n"},
        BadUsage{"FramesEmpty", {"--frames", ""}, "vesk-player: --frames needs a count of 0 or more, not ''\n"},
        BadUsage{"UnknownPlatform", {"--platform", "linux"},
                 "vesk-player: unknown platform 'linux' (android, ios, win or mac)\n"},
        BadUsage{"ClockZero", {"--manual-clock", "0"},
                 "vesk-player: --manual-clock needs seconds per frame in (0, 10], not '0'\n"},
        BadUsage{"ClockTooSlow", {"--manual-clock", "10.5"},
                 "vesk-player: --manual-clock needs seconds per frame in (0, 10], not '10.5'\n"},
        BadUsage{"ClockNotANumber", {"--manual-clock", "fast"},
                 "vesk-player: --manual-clock needs seconds per frame in (0, 10], not 'fast'\n"},
        BadUsage{"AudioOutEmpty", {"--audio-out", ""}, "vesk-player: --audio-out needs a file name\n"},
        BadUsage{"InputEmpty", {"--input", ""}, "vesk-player: --input needs a file name\n"},
        BadUsage{"RecordEmpty", {"--record", ""}, "vesk-player: --record needs a file name\n"},
        BadUsage{"RecordMissing", {"--record"}, "vesk-player: unknown or incomplete option '--record'\n" + usage},
        BadUsage{"TwoClocks", {"--real-clock", "--manual-clock", "0.1"},
                 "vesk-player: choose one of --manual-clock and --real-clock\n"},
        BadUsage{"AudioOutMissing", {"--audio-out"},
                 "vesk-player: unknown or incomplete option '--audio-out'\n" + usage},
        BadUsage{"UnknownOption", {"--frames", "2", "--fps", "30"},
                 "vesk-player: unknown or incomplete option '--fps'\n" + usage},
        BadUsage{"StrayArgument", {"fast"}, "vesk-player: unknown or incomplete option 'fast'\n" + usage},
        BadUsage{"SizeWithoutX", {"--size", "320"},
                 "vesk-player: --size needs WIDTHxHEIGHT in pixels, each 1..16384, not '320'\n"},
        BadUsage{"SizeZero", {"--size", "0x480"},
                 "vesk-player: --size needs WIDTHxHEIGHT in pixels, each 1..16384, not '0x480'\n"},
        BadUsage{"SizeTooLarge", {"--size", "320x16385"},
                 "vesk-player: --size needs WIDTHxHEIGHT in pixels, each 1..16384, not '320x16385'\n"},
        BadUsage{"SizeSigned", {"--size", "+320x480"},
                 "vesk-player: --size needs WIDTHxHEIGHT in pixels, each 1..16384, not '+320x480'\n"},
        BadUsage{"ScreenshotEmpty", {"--screenshot", ""}, "vesk-player: --screenshot needs a file name\n"},
        BadUsage{"AtZero", {"--screenshot", "a.png", "--at", "0"},
                 "vesk-player: --at needs a frame number of 1 or more, not '0'\n"},
        BadUsage{"AtNotANumber", {"--screenshot", "a.png", "--at", "last"},
                 "vesk-player: --at needs a frame number of 1 or more, not 'last'\n"},
        BadUsage{"AtWithoutScreenshot", {"--at", "3"},
                 "vesk-player: --at names the frame of --screenshot FILE.png, which is missing\n"},
        BadUsage{"AtBeyondTheFrames", {"--screenshot", "a.png", "--at", "11", "--frames", "10"},
                 "vesk-player: --at 11 lies beyond the run's 10 frames (--frames)\n"},
        BadUsage{"ValueMissing", {"--develop", "--frames"},
                 "vesk-player: unknown or incomplete option '--frames'\n" + usage}));

} // namespace
} // namespace Tech::Vesk::PlayerCli
