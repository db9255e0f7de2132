/*
 * Checks a text format for scripted input, from parsing and writing to playing and recording. One
 * line of text holds a moment, given as a frame or a time and either absolute or relative to the
 * line before, and one device event. The table tests parse single lines and compare exact results
 * or exact error messages. The player tests hand a script to InputDevice, step frames and listen
 * through a recorder, which reports the events that were applied together with their frame.
 */
#include "engine/InputScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlayerFixture.h"

namespace EngineTests {
namespace {

using Engine::DeviceEvent;
using Engine::InputDevice;
using Engine::InputScript;
using Engine::KeyCode;
using ::testing::ElementsAre;
using Kind = DeviceEvent::Kind;
using When = InputScript::When;

// One line of script and the moment and event it must parse to.
struct LineCase {
    const char* text;
    When when;
    DeviceEvent event;
};

class ScriptLines : public ::testing::TestWithParam<LineCase> {};

// Checks the parsed parts first, then writes the script out and parses that text again. The
// comparison is between scripts and not texts, since spacing, comments and number formats need not
// survive.
TEST_P(ScriptLines, ParseAndWriteBack) {
    std::string error;
    auto script = InputScript::Parse(GetParam().text, error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->lines().size(), 1u);
    EXPECT_EQ(script->lines()[0].when, GetParam().when);
    EXPECT_EQ(script->lines()[0].event, GetParam().event);
    auto again = InputScript::Parse(script->ToText(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(*again, *script) << script->ToText();
}

// The rows also cover what surrounds the values: leading blanks, tabs, a trailing comment, an
// exponent and a carriage return at the end. "+0" is valid as a relative moment, although an
// absolute frame 0 is not.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptLines,
    ::testing::Values(
        LineCase{"12 touch-down 0 540 960", When::AtFrame(12), DeviceEvent::OfTouch(Kind::TouchDown, 0, {540, 960})},
        LineCase{"  +3\ttouch-move 31 -1.5 2e3   # comment", When::FramesLater(3),
                 DeviceEvent::OfTouch(Kind::TouchMove, 31, {-1.5f, 2000})},
        LineCase{"+0 touch-up 2 0.1 0.2", When::FramesLater(0), DeviceEvent::OfTouch(Kind::TouchUp, 2, {0.1f, 0.2f})},
        LineCase{"0.5s touch-cancel 1 3 4", When::AtSecond(0.5), DeviceEvent::OfTouch(Kind::TouchCancel, 1, {3, 4})},
        LineCase{"+0.25s mouse-move 10 20\r", When::SecondsLater(0.25), DeviceEvent::OfMouse(Kind::MouseMove, 0, {10, 20})},
        LineCase{"0s mouse-down 1 5 5", When::AtSecond(0), DeviceEvent::OfMouse(Kind::MouseDown, 1, {5, 5})},
        LineCase{"7 mouse-up 0 5 5", When::AtFrame(7), DeviceEvent::OfMouse(Kind::MouseUp, 0, {5, 5})},
        LineCase{"7 scroll -2.5", When::AtFrame(7), DeviceEvent::OfScroll(-2.5f)},
        LineCase{"8 key-down Escape", When::AtFrame(8), DeviceEvent::OfKey(Kind::KeyDown, KeyCode::Escape)},
        LineCase{"9 key-up F3", When::AtFrame(9), DeviceEvent::OfKey(Kind::KeyUp, KeyCode::F3)}),
    [](const auto& param) { return "line" + std::to_string(param.index); });

struct ErrorCase {
    const char* text;
    const char* error;
};

// Messages are compared whole, so a changed wording or an added key or kind in a list has to be
// changed here too.
class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, NameTheLineAndTheFault) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(GetParam().text, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ScriptErrors,
    ::testing::Values(
        ErrorCase{"# fine\n\n1 tuch-down 0 1 1",
                  "line 3: unknown kind 'tuch-down' (touch-down, touch-move, touch-up, touch-cancel, mouse-move, "
                  "mouse-down, mouse-up, scroll, key-down, key-up)"},
        ErrorCase{"0 touch-down 0 1 1",
                  "line 1: the moment '0' is neither a frame (1, 2, ...; +N for N frames later) nor a time (1.5s, "
                  "+0.25s)"},
        ErrorCase{"x touch-down 0 1 1",
                  "line 1: the moment 'x' is neither a frame (1, 2, ...; +N for N frames later) nor a time (1.5s, "
                  "+0.25s)"},
        ErrorCase{"-1s touch-down 0 1 1",
                  "line 1: the time '-1s' is not a number of seconds >= 0, such as 1.5s or +0.25s"},
        ErrorCase{"infs touch-down 0 1 1",
                  "line 1: the time 'infs' is not a number of seconds >= 0, such as 1.5s or +0.25s"},
        ErrorCase{"1 touch-down 0 1", "line 1: touch-down takes 3 values, not 2: touch-down FINGER X Y"},
        ErrorCase{"1 touch-down 32 1 1", "line 1: the finger '32' is not a number 0..31"},
        ErrorCase{"1 touch-down 0 1 nan", "line 1: the position '1 nan' is not two numbers: touch-down FINGER X Y"},
        ErrorCase{"1 mouse-down 9 1 1", "line 1: the button '9' is not a number 0..6 (0 left, 1 right, 2 middle)"},
        ErrorCase{"1 scroll up", "line 1: the wheel delta 'up' is not a number"},
        ErrorCase{"1 mouse-move 1 2 3", "line 1: mouse-move takes 2 values, not 3: mouse-move X Y"},
        ErrorCase{"1 key-down Esc",
                  "line 1: unknown key 'Esc' (Escape, Return, Space, Backspace, Tab, Delete, the arrows "
                  "UpArrow..LeftArrow, A..Z, Alpha0..Alpha9, F1..F12)"},
        ErrorCase{"1 key-down A\n12", "line 2: a line needs a moment and a kind, such as: 10 touch-down 0 540 960"}),
    [](const auto& param) { return "error" + std::to_string(param.index); });

// Floats are written in a short form that still reads back as the same value: 1/3 as a float
// becomes 0.33333334. Relative moments keep their plus sign and times their "s".
TEST(InputScriptText, PositionsKeepEveryBit) {
    InputScript script;
    script.Add(When::AtFrame(1), DeviceEvent::OfTouch(Kind::TouchDown, 0, {0.1f, 1.0f / 3.0f}));
    script.Add(When::SecondsLater(0.1), DeviceEvent::OfScroll(1e-7f));
    EXPECT_EQ(script.ToText(), "1 touch-down 0 0.1 0.33333334\n+0.1s scroll 1e-07\n");
    std::string error;
    auto back = InputScript::Parse(script.ToText(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, script);
}

// Events added from code meet the same limits as parsed ones: frames from 1, no negative time,
// fingers 0 to 31 and a real key. A refused event leaves the script empty.
TEST(InputScriptText, AddRefusesWhatParseWould) {
    InputScript script;
    EXPECT_THROW(script.Add(When::AtFrame(0), DeviceEvent::OfScroll(1)), std::invalid_argument);
    EXPECT_THROW(script.Add(When::AtSecond(-1), DeviceEvent::OfScroll(1)), std::invalid_argument);
    EXPECT_THROW(script.Add(When::AtFrame(1), DeviceEvent::OfTouch(Kind::TouchDown, 40, {0, 0})),
                 std::invalid_argument);
    EXPECT_THROW(script.Add(When::AtFrame(1), DeviceEvent::OfKey(Kind::KeyDown, KeyCode::None)), std::invalid_argument);
    EXPECT_TRUE(script.empty());
}

class ScriptPlay : public PlayerFixture {
protected:
    // "frame:kind" of every event the frames applied, over `frames` frames.
    std::vector<std::string> Play(const char* text, int frames, float dt = 0.1f) {
        std::string error;
        auto script = InputScript::Parse(text, error);
        // Throws because the fatal gtest assertions cannot be used in a function that returns a
        // value.
        if (!script) throw std::runtime_error(error);
        std::vector<std::string> heard;
        // The callback writes to a local vector by reference, so it has to be removed again before
        // this function returns.
        InputDevice::SetRecorder([&](unsigned frame, const DeviceEvent& e) {
            heard.push_back(std::to_string(frame) + ":" + std::to_string(static_cast<int>(e.kind)));
        });
        InputDevice::Play(*script);
        StepFrames(frames, dt);
        InputDevice::SetRecorder({});
        return heard;
    }
};

// Expected entries hold the frame and the numeric kind: 0, 1 and 2 for touch down, move and up, 8
// and 9 for key down and up. The last line asks for frame 3, which has passed by then, so it
// follows the line above. A press and release of one key do not share a frame, which moves it from
// 8 to 9.
TEST_F(ScriptPlay, LinesPlayAtTheirFramesAndTimes) {
    // Frames of 0.1 s: frame n begins at n / 10 seconds.
    EXPECT_THAT(Play("2 touch-down 0 1 1\n"
                     "+2 touch-move 0 2 2\n"   // frame 4
                     "0.6s touch-move 0 3 3\n"  // frame 6
                     "+0.2s touch-up 0 3 3\n"   // frame 8
                     "+0 key-down A\n"          // frame 8 too
                     "3 key-up A\n",            // never before the line above: frame 9, after the key went down
                     12),
                ElementsAre("2:0", "4:1", "6:1", "8:2", "8:8", "9:9"));
    EXPECT_FALSE(InputDevice::playing());
}

// Relative and timed moments are recorded as the absolute frames on which they were applied. With
// frames of 0.1 s, 0.35 s falls between frames 3 and 4 and waits for the later one, and "+1" then
// counts from there to frame 5.
TEST_F(ScriptPlay, ARecordingReplaysTheSameFrames) {
    const char* text = "1 touch-down 0 10 10\n+0 touch-up 0 10 10\n0.35s touch-down 1 5 5\n+1 touch-up 1 5 5\n";
    std::string error;
    auto script = InputScript::Parse(text, error);
    ASSERT_TRUE(script) << error;
    InputScript recording;
    InputDevice::SetRecorder(
        [&](unsigned frame, const DeviceEvent& e) { recording.Add(When::AtFrame(frame), e); });
    InputDevice::Play(*script);
    StepFrames(10, 0.1f);
    EXPECT_EQ(recording.ToText(), "1 touch-down 0 10 10\n2 touch-up 0 10 10\n4 touch-down 1 5 5\n5 touch-up 1 5 5\n")
        << "the up of frame 1 waited a frame; 0.35 s fell on frame 4";

    // A new player starts counting frames again, which the recorded absolute numbers depend on.
    // The replay is recorded into a second script, so the two can be compared directly.
    Engine::Player::Shutdown();
    Engine::PlayerConfig config;
    config.echoLogToConsole = false;
    auto& player = Engine::Player::Start(config);
    InputScript again;
    InputDevice::SetRecorder([&](unsigned frame, const DeviceEvent& e) { again.Add(When::AtFrame(frame), e); });
    InputDevice::Play(recording);
    for (int i = 0; i < 10; ++i) player.Step(0.25f);  // another clock: absolute frames do not care
    EXPECT_EQ(again, recording);
}

TEST_F(ScriptPlay, LoadReadsAFileAndNamesItInErrors) {
    const auto good = folder() / "good.txt";
    const auto bad = folder() / "bad.txt";
    std::filesystem::create_directories(folder());
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it.
    std::ofstream(good) << "1 key-down Space\n";
    std::ofstream(bad) << "1 key-down Space\n2 key-up\n";
    std::string error;
    auto script = InputScript::Load(good, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->lines().size(), 1u);
    EXPECT_FALSE(InputScript::Load(bad, error));
    // Errors in the content get the path in front of the usual line message, while a file that
    // cannot be opened has a message of its own.
    EXPECT_EQ(error, bad.string() + ": line 2: key-up takes 1 value, not 0: key-up KEY");
    EXPECT_FALSE(InputScript::Load(folder() / "missing.txt", error));
    EXPECT_THAT(error, ::testing::StartsWith("cannot read the input script '" + (folder() / "missing.txt").string()));

    const auto saved = folder() / "saved.txt";
    ASSERT_TRUE(script->Save(saved, error)) << error;
    auto back = InputScript::Load(saved, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, *script);
    // Saving does not create missing directories; it returns false and fills the error.
    EXPECT_FALSE(script->Save(folder() / "no" / "such" / "dir.txt", error));
    EXPECT_THAT(error, ::testing::StartsWith("cannot write the input script"));
}

} // namespace
} // namespace EngineTests
