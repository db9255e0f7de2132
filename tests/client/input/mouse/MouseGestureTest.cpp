/*
 * Plays mouse, wheel and key scripts and checks the gestures they lead to, then tests the button
 * recognisers on their own. The scripted tests pass through the manager and the dispatcher and
 * compare recorded messages. The direct tests set callbacks on a recogniser and call Beat() after
 * stepping the engine, so they decide which frames it sees. Distance and time limits are static
 * and shared between button recognisers; InputFixture resets them around each test, so a changed
 * limit does not reach the next one.
 */
#include "client/input/mouse/ButtonEvent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/input/InputEventDispatcher.h"
#include "client/input/mouse/ScrollEvent.h"
#include "client/input/InputFixture.h"

namespace Tech::Vesk::Client::Input {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The unnamed namespace keeps this type apart from the touch tests' type of the same name when
// both are linked into one program.
struct GestureCase {
    const char* label;
    const char* script;  // frames of 0.03 s
    std::vector<std::string> gestures;
};

// Windows is chosen because there the dispatcher sets up the left button, the wheel and the escape
// key in place of the touch recognisers.
class MouseGestures : public Testing::InputFixture, public ::testing::WithParamInterface<GestureCase> {
protected:
    MouseGestures() : InputFixture(Engine::Platform::Win) {}
};

TEST_P(MouseGestures, FrameByFrame) {
    RecordMessages();
    Play(GetParam().script);
    EXPECT_THAT(Gestures(), ElementsAreArray(GetParam().gestures));
}

// Unlike a still finger, a held button reports PointMove in each frame until a long press or a
// drag takes over. A double click is reported at the second release and replaces that click; time
// runs from release to release, so frames 2 and 10 are 240 ms apart. The drag starts in frame 5,
// 0.12 s after the press, as frame 4 is at only 0.09 s. A move of 21 pixels stays under the limit
// of 22 and ends as a click. Scroll amounts within one frame are added: 2 and 0.5 give 2.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, MouseGestures,
    ::testing::Values(
        GestureCase{"click",
                    "1 mouse-down 0 100 200\n"
                    "2 mouse-up 0 100 200\n",
                    {"1 PointDown (100, 200)", "2 PointUp (100, 200)", "2 Click (100, 200)"}},
        GestureCase{"movesEveryFrameWhileHeldAndClicksWhereItWasPressed",
                    "1 mouse-down 0 100 200\n"
                    "4 mouse-up 0 105 200\n",
                    {"1 PointDown (100, 200)", "2-3 PointMove (100, 200)", "4 PointUp (105, 200)",
                     "4 Click (100, 200)"}},
        GestureCase{"doubleClick",
                    "1 mouse-down 0 100 200\n"
                    "2 mouse-up 0 100 200\n"
                    "9 mouse-down 0 120 200\n"
                    "10 mouse-up 0 120 200\n"  // 240 ms after the first release, 20 pixels away
                    "13 mouse-down 0 120 200\n"
                    "14 mouse-up 0 120 200\n",  // the double click cleared the last click
                    {"1 PointDown (100, 200)", "2 PointUp (100, 200)", "2 Click (100, 200)",
                     "9 PointDown (120, 200)", "10 PointUp (120, 200)", "10 DoubleClick (120, 200)",
                     "13 PointDown (120, 200)", "14 PointUp (120, 200)", "14 Click (120, 200)"}},
        GestureCase{"secondClickTooFarAway",
                    "1 mouse-down 0 100 200\n"
                    "2 mouse-up 0 100 200\n"
                    "9 mouse-down 0 190 200\n"
                    "10 mouse-up 0 190 200\n",  // 90 pixels: more than a fifth of an inch
                    {"1 PointDown (100, 200)", "2 PointUp (100, 200)", "2 Click (100, 200)",
                     "9 PointDown (190, 200)", "10 PointUp (190, 200)", "10 Click (190, 200)"}},
        GestureCase{"secondClickTooLate",
                    "1 mouse-down 0 100 200\n"
                    "2 mouse-up 0 100 200\n"
                    "12 mouse-down 0 100 200\n"
                    "13 mouse-up 0 100 200\n",  // 330 ms
                    {"1 PointDown (100, 200)", "2 PointUp (100, 200)", "2 Click (100, 200)",
                     "12 PointDown (100, 200)", "13 PointUp (100, 200)", "13 Click (100, 200)"}},
        GestureCase{"longPress",
                    "1 mouse-down 0 100 200\n"
                    "80 mouse-up 0 100 200\n",
                    {"1 PointDown (100, 200)", "2-67 PointMove (100, 200)", "68 LongPress (100, 200)",
                     "80 PointUp (100, 200)"}},
        GestureCase{"dragOnceTheStartTimeHasPassed",
                    "1 mouse-down 0 100 100\n"
                    "2 mouse-move 130 100\n"  // far enough, too early
                    "7 mouse-move 150 100\n"
                    "8 mouse-up 0 150 100\n",
                    {"1 PointDown (100, 100)", "2-4 PointMove (130, 100)", "5 DragStart (100, 100) by (30, 0)",
                     "5-6 DragMove (130, 100)", "7 DragMove (150, 100)", "8 PointUp (150, 100)",
                     "8 DragEnd (150, 100)"}},
        GestureCase{"smallMovesNeverDrag",
                    "1 mouse-down 0 100 100\n"
                    "2 mouse-move 121 100\n"
                    "8 mouse-up 0 121 100\n",
                    {"1 PointDown (100, 100)", "2-7 PointMove (121, 100)", "8 PointUp (121, 100)",
                     "8 Click (100, 100)"}},
        GestureCase{"aLongPressCanStillTurnIntoADrag",
                    "1 mouse-down 0 100 100\n"
                    "70 mouse-move 300 100\n"
                    "72 mouse-up 0 300 100\n",
                    {"1 PointDown (100, 100)", "2-67 PointMove (100, 100)", "68 LongPress (100, 100)",
                     "70 DragStart (100, 100) by (200, 0)", "70-71 DragMove (300, 100)", "72 PointUp (300, 100)",
                     "72 DragEnd (300, 100)"}},
        GestureCase{"wheel",
                    "1 scroll 2\n"
                    "+0 scroll 0.5\n"
                    "3 scroll -1\n",
                    {"1 Scale 2.5", "3 Scale -1"}},
        GestureCase{"theRightButtonIsNotWired",
                    "1 mouse-down 1 100 100\n"
                    "2 mouse-up 1 100 100\n",
                    {}},
        GestureCase{"escape",
                    "1 key-down Escape\n"
                    "3 key-up Escape\n"
                    "5 key-down Escape\n",
                    {"1 Escape null", "5 Escape null"}}),
    [](const auto& param) { return std::string(param.param.label); });

class MacMouse : public Testing::InputFixture {
protected:
    MacMouse() : InputFixture(Engine::Platform::Mac) {}
};

// Goes through the dispatcher, so it shows that the mouse recognisers chosen for a Mac also
// deliver messages.
TEST_F(MacMouse, AMacIsDrivenByItsMouse) {
    RecordMessages();
    Play("1 mouse-down 0 10 10\n2 mouse-up 0 10 10\n");
    EXPECT_THAT(Gestures(), ElementsAre("1 PointDown (10, 10)", "2 PointUp (10, 10)", "2 Click (10, 10)"));
}

// Runs on the fixture's default platform, Android; that does not matter here, because the
// recognisers are built and beaten directly.
class ButtonEventTest : public Testing::InputFixture {};

TEST_F(ButtonEventTest, ThresholdsComeFromTheScreenAtFirstUseAndCanBeChanged) {
    // Drops any stored limits, so the next call has to work them out from the current screen.
    ButtonEvent::ResetThresholds();
    // A reference to the shared limits, so the change made further down applies to recognisers
    // built later. At 440 dots per inch the sizes are 440 / 5 = 88 and 440 / 20 = 22 pixels.
    // DoubleClickTime is in milliseconds, the other two times in seconds.
    auto& limits = ButtonEvent::Thresholds();
    EXPECT_EQ(limits.DoubleClickTime, 300);
    EXPECT_FLOAT_EQ(limits.DoubleClickSize, 88.0f);
    EXPECT_FLOAT_EQ(limits.DragStartTime, 0.1f);
    EXPECT_FLOAT_EQ(limits.DragStartSize, 22.0f);
    EXPECT_FLOAT_EQ(limits.LongPressTime, 2.0f);

    // Far above the 300 pixels moved below, which the limit of 22 would have turned into a drag.
    limits.DragStartSize = 500;
    RightButtonEvent right;
    std::vector<std::string> heard;
    right.OnDragStart = Delegate<void(Vector2, Vector2)>([&](Vector2, Vector2) { heard.push_back("drag"); });
    right.OnClick = Delegate<void(Vector2)>([&](Vector2 p) { heard.push_back("click " + p.ToString()); });
    EXPECT_EQ(right.Button(), 1);
    Engine::InputDevice::MouseDown(1, {0, 0});
    StepFrames(1, kFrame);
    right.Beat();
    Engine::InputDevice::MouseMove({300, 0});
    // Six frames or 0.18 s pass before the next beat, more than the start time of 0.1 s, so the
    // distance alone decides.
    StepFrames(6, kFrame);
    right.Beat();
    Engine::InputDevice::MouseUp(1, {300, 0});
    StepFrames(1, kFrame);
    right.Beat();
    EXPECT_THAT(heard, ElementsAre("click (0, 0)")) << "300 pixels is no drag with a start size of 500";
}

// The release and the click are reported in the same beat, the release first. The click still
// arriving shows that the exception was caught around the one callback and did not end the beat.
TEST_F(ButtonEventTest, AFailingCallbackIsLoggedAndTheGestureGoesOn) {
    LeftButtonEvent left;
    std::vector<std::string> heard;
    left.OnPointUp = Delegate<void(Vector2)>([](Vector2) { throw std::runtime_error("up failed"); });
    left.OnClick = Delegate<void(Vector2)>([&](Vector2) { heard.push_back("click"); });
    Engine::InputDevice::MouseDown(0, {0, 0});
    StepFrames(1, kFrame);
    left.Beat();
    Engine::InputDevice::MouseUp(0, {0, 0});
    StepFrames(1, kFrame);
    left.Beat();
    EXPECT_THAT(heard, ElementsAre("click"));
    // The log entry names the callback that failed as well as the exception's text.
    EXPECT_TRUE(log().ContainsPart(Logger::VeskLogType::Error, "desc=ButtonEvent.OnPointUp"));
    EXPECT_TRUE(log().ContainsPart(Logger::VeskLogType::Error, "up failed"));
}

TEST_F(ButtonEventTest, UnsetCallbacksAreSkipped) {
    // No callbacks are set on either recogniser. The two beats take the button through press and
    // release, and the wheel has a scroll to report.
    LeftButtonEvent left;
    ScrollEvent wheel;
    Engine::InputDevice::MouseDown(0, {0, 0});
    Engine::InputDevice::Scroll(1);
    StepFrames(1, kFrame);
    left.Beat();
    wheel.Beat();
    Engine::InputDevice::MouseUp(0, {0, 0});
    StepFrames(1, kFrame);
    left.Beat();
    // A callback that fails is logged as an error, as the test above shows, so a count of zero
    // means the unset ones were not called at all.
    EXPECT_EQ(log().Count(Logger::VeskLogType::Error), 0);
}

} // namespace
} // namespace Tech::Vesk::Client::Input
