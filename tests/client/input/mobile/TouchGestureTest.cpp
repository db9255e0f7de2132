/*
 * Plays touch scripts and checks the gestures recognised from them: presses, drags, clicks, long
 * presses, double taps, pinches and drags with two fingers. Most tests go the whole way, from the
 * scripted device through the manager's beat and the dispatcher to the recorded messages. Others
 * own a recogniser and beat it by hand, where each StepFrames must come before the Beat() that is
 * to see the new input. Times follow from the frame length of 0.03 s, distances from the fixture's
 * screen.
 */
#include "client/input/mobile/SinglePointEvent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/input/InputEventDispatcher.h"
#include "client/input/InputFixture.h"
#include "client/input/mobile/DoubleClickEvent.h"
#include "client/input/mobile/DoublePointEvent.h"
#include "client/input/mobile/MultiPointActiveEvent.h"
#include "client/input/mobile/ScaleEvent.h"

namespace Tech::Vesk::Client::Input {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One script and the messages it must lead to, in the form Gestures() writes: a frame or a range
// of frames, the message name and its payload. The label becomes part of the test name, so it may
// hold only letters, digits and underscores.
struct GestureCase {
    const char* label;
    const char* script;  // frames of 0.03 s
    std::vector<std::string> gestures;
};

class TouchGestures : public Testing::InputFixture, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(TouchGestures, FrameByFrame) {
    // Recording has to start first, since listeners hear nothing that was sent before they were
    // added.
    RecordMessages();
    Play(GetParam().script);
    // Compares the complete list, so an extra message fails a case just as a lacking one does.
    EXPECT_THAT(Gestures(), ElementsAreArray(GetParam().gestures));
}

// A drag needs both distance and time: in frame 2 the finger is 30 pixels away after only 0.03 s,
// in frame 5 it is 40 pixels away after 0.12 s and the drag starts. The long press comes in frame
// 68, 67 frames or 2.01 s after the press; frame 67 is at 1.98 s. A click carries the press
// position, not the release position. A double tap is reported at the second touch-down, in
// addition to both clicks. In the pinches both fingers land in one frame, so no single press
// begins.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchGestures,
    ::testing::Values(
        GestureCase{"tap",
                    "1 touch-down 0 100 200\n"
                    "2 touch-up 0 100 200\n",
                    {"1 PointDown (100, 200)", "2 PointUp (100, 200)", "2 Click (100, 200)"}},
        GestureCase{"aStillFingerReportsNoMovesAndALongPress",
                    "1 touch-down 0 100 200\n"
                    "80 touch-up 0 100 200\n",
                    {"1 PointDown (100, 200)", "68 LongPress (100, 200)", "80 PointUp (100, 200)"}},
        GestureCase{"movesOnlyWhenTheFingerMoves",
                    "1 touch-down 0 100 200\n"
                    "3 touch-move 0 105 200\n"
                    "6 touch-move 0 110 200\n"
                    "8 touch-up 0 112 200\n",
                    {"1 PointDown (100, 200)", "3 PointMove (105, 200)", "6 PointMove (110, 200)",
                     "8 PointUp (112, 200)", "8 Click (100, 200)"}},
        GestureCase{"dragOnceTheStartTimeHasPassed",
                    "1 touch-down 0 100 100\n"
                    "2 touch-move 0 130 100\n"  // far enough, too early
                    "5 touch-move 0 140 100\n"
                    "6 touch-move 0 150 100\n"
                    "7 touch-up 0 150 100\n",
                    {"1 PointDown (100, 100)", "2 PointMove (130, 100)", "5 DragStart (100, 100) by (40, 0)",
                     "5 DragMove (140, 100)", "6 DragMove (150, 100)", "7 PointUp (150, 100)",
                     "7 DragEnd (150, 100)"}},
        GestureCase{"aSecondFingerEndsThePressWithAClick",
                    "1 touch-down 0 100 100\n"
                    "3 touch-down 1 500 500\n"
                    "5 touch-up 1 500 500\n"
                    "7 touch-up 0 100 100\n",
                    {"1 PointDown (100, 100)", "3 PointUp (100, 100)", "3 Click (100, 100)",
                     "6 PointDown (100, 100)",  // one finger again: a new press
                     "7 PointUp (100, 100)", "7 Click (100, 100)"}},
        GestureCase{"aCancelledTouchEndsThePress",
                    "1 touch-down 0 100 100\n"
                    "3 touch-cancel 0 100 100\n",
                    {"1 PointDown (100, 100)", "4 PointUp (100, 100)", "4 Click (100, 100)"}},
        GestureCase{"doubleTap",
                    "1 touch-down 0 100 100\n"
                    "2 touch-up 0 100 100\n"
                    "4 touch-down 0 110 100\n"
                    "5 touch-up 0 110 100\n",
                    {"1 PointDown (100, 100)", "2 PointUp (100, 100)", "2 Click (100, 100)",
                     "4 PointDown (110, 100)", "4 DoubleClick (110, 100)", "5 PointUp (110, 100)",
                     "5 Click (110, 100)"}},
        GestureCase{"aTripleTapIsOneDoubleTap",
                    "1 touch-down 0 100 100\n+1 touch-up 0 100 100\n"
                    "+1 touch-down 0 100 100\n+1 touch-up 0 100 100\n"
                    "+1 touch-down 0 100 100\n+1 touch-up 0 100 100\n",
                    {"1 PointDown (100, 100)", "2 PointUp (100, 100)", "2 Click (100, 100)",
                     "3 PointDown (100, 100)", "3 DoubleClick (100, 100)", "4 PointUp (100, 100)",
                     "4 Click (100, 100)", "5 PointDown (100, 100)", "6 PointUp (100, 100)", "6 Click (100, 100)"}},
        // A twentieth of the screen's 1920 pixels is 96: the widening sums to 1.
        GestureCase{"pinch",
                    "1 touch-down 0 500 900\n"
                    "+0 touch-down 1 500 1000\n"
                    "2 touch-move 1 500 1048\n"
                    "3 touch-move 1 500 1096\n"
                    "4 touch-up 0 500 900\n"
                    "+0 touch-up 1 500 1096\n",
                    {"2-3 Scale 0.5"}},
        GestureCase{"pinchingIn",
                    "1 touch-down 0 500 900\n"
                    "+0 touch-down 1 500 1092\n"
                    "2 touch-move 1 500 996\n"
                    "3 touch-up 0 500 900\n"
                    "+0 touch-up 1 500 996\n",
                    {"2 Scale -1"}},
        GestureCase{"backButton",
                    "1 key-down Escape\n"
                    "2 key-up Escape\n",
                    {"1 Escape null"}}),
    [](const auto& param) { return std::string(param.param.label); });

class TouchGesture : public Testing::InputFixture {};

// While the manager is stopped the recogniser is not beaten, so it keeps its press at (100, 100)
// and misses the move. The first beat after the restart finds the finger 100 pixels away with the
// start time long past, and reports the drag at once, measured from the old press.
TEST_F(TouchGesture, AStoppedManagerFreezesTheGestureWhereItStands) {
    RecordMessages();
    const auto& iem = InputEventDispatcher::IEM();
    Play("1 touch-down 0 100 100\n");
    iem->Stop();
    EXPECT_FALSE(iem->IsActive());
    Play("1 touch-move 0 200 100\n");
    iem->Start();
    iem->Start();  // a second start changes nothing
    StepFrames(1, kFrame);
    Play("1 touch-up 0 200 100\n");
    EXPECT_THAT(Gestures(), ElementsAre("1 PointDown (100, 100)", "7 DragStart (100, 100) by (100, 0)",
                                        "7 DragMove (200, 100)", "8 PointUp (200, 100)", "8 DragEnd (200, 100)"));
}

// The recogniser is built here and not given to a manager, so it advances only when the test calls
// Beat(). In the error state it keeps the press position and reports it as both release and click
// when it recovers.
TEST_F(TouchGesture, AnErrorStateReleasesOnceNoTouchRemains) {
    SinglePointEvent finger;
    std::vector<std::string> heard;
    finger.OnPointUp = Delegate<void(Vector2)>([&](Vector2 p) { heard.push_back("up " + p.ToString()); });
    finger.OnClick = Delegate<void(Vector2)>([&](Vector2 p) { heard.push_back("click " + p.ToString()); });
    Engine::InputDevice::TouchDown(0, {5, 5});
    StepFrames(1, kFrame);
    finger.Beat();
    EXPECT_EQ(finger.State(), PointState::Down);
    EXPECT_EQ(finger.FingerId(), 0);
    // Forces the state directly, so the test needs no input that would lead to it.
    finger.SetState(PointState::Error);
    Engine::InputDevice::TouchDown(1, {9, 9});
    StepFrames(1, kFrame);
    finger.Beat();
    EXPECT_THAT(heard, IsEmpty()) << "touches remain";
    Engine::InputDevice::TouchUp(0, {5, 5});
    Engine::InputDevice::TouchUp(1, {9, 9});
    // Two frames, so that the lifted fingers have left the touch list altogether and are not still
    // there as ended touches.
    StepFrames(2, kFrame);
    finger.Beat();
    EXPECT_THAT(heard, ElementsAre("up (5, 5)", "click (5, 5)"));
    EXPECT_EQ(finger.State(), PointState::Free);
    EXPECT_EQ(finger.FingerId(), -1);
}

class IOSTouch : public Testing::InputFixture {
protected:
    IOSTouch() : InputFixture(Engine::Platform::IOS) {}
};

// The recogniser sees a double tap first when it runs again after a stop: iOS
// reports where the finger is, the other systems where it touched down.
TEST_F(IOSTouch, ADoubleTapIsReportedWhereTheFingerIsNow) {
    RecordMessages();
    Play("1 touch-down 0 100 100\n2 touch-up 0 100 100\n");
    // Stopped for the whole second touch, so its touch-down and its move of 40 pixels are both
    // over before the recogniser looks again. Otherwise the double tap would be seen at
    // touch-down, where both positions are the same.
    InputEventDispatcher::IEM()->Stop();
    Play("1 touch-down 0 100 100\n2 touch-move 0 140 100\n");
    InputEventDispatcher::IEM()->Start();
    StepFrames(1, kFrame);
    EXPECT_THAT(Messages(), ::testing::Contains("8 DoubleClick (140, 100)"));
}

// The same input as in the iOS test, on the fixture's default platform, Android. The finger stands
// at (140, 100), yet the touch-down position is reported.
TEST_F(TouchGesture, OnOtherSystemsADoubleTapIsReportedWhereItBegan) {
    RecordMessages();
    Play("1 touch-down 0 100 100\n2 touch-up 0 100 100\n");
    InputEventDispatcher::IEM()->Stop();
    Play("1 touch-down 0 100 100\n2 touch-move 0 140 100\n");
    InputEventDispatcher::IEM()->Start();
    StepFrames(1, kFrame);
    EXPECT_THAT(Messages(), ::testing::Contains("8 DoubleClick (100, 100)"));
}

TEST_F(TouchGesture, TwoFingersDragAtTheirMidpoint) {
    // The dispatcher does not set up this recogniser for touch platforms, so it is added here; the
    // manager then beats it during Play.
    auto two = InputEventDispatcher::IEM()->GetOrNewEvent<DoublePointEvent>();
    std::vector<std::string> heard;
    // The delegates write to heard by reference, so no frame may run once heard is gone.
    auto hear = [&](const char* what) {
        return Delegate<void(Vector2)>(
            [&heard, what](Vector2 p) { heard.push_back(std::string(what).append(" ").append(p.ToString())); });
    };
    two->OnPointDown = hear("down");
    two->OnDrag = hear("drag");
    two->OnPointUp = hear("up");
    two->OnDragEnd = hear("end");
    // The midpoint of (0, 0) and (100, 0) is (50, 0); after the move, (20, 40) and (120, 40) give
    // (70, 40). The third finger ends the drag at that last midpoint. Going back to two fingers is
    // not enough for a new one: the count must first fall below two. Finger 0 still rests at (20,
    // 40), so the new finger at (80, 80) makes the midpoint (50, 60).
    Play("1 touch-down 0 0 0\n+0 touch-down 1 100 0\n"
         "+1 touch-move 1 100 0\n"  // no move: nothing
         "+1 touch-move 0 20 40\n+0 touch-move 1 120 40\n"
         "+1 touch-down 2 500 500\n"  // a third finger ends it
         "+1 touch-up 2 500 500\n"    // still two: it waits
         "+2 touch-up 1 120 40\n"     // one left: free again
         "+2 touch-down 1 80 80\n");  // two again: a new drag
    EXPECT_THAT(heard, ElementsAre("down (50, 0)", "drag (70, 40)", "up (70, 40)", "end (70, 40)", "down (50, 60)"));
    EXPECT_EQ(two->State(), DoublePointEvent::PointState::Down);
}

// Traces the counts 1, 2, 1, 2. The fall to one finger is stored without a call, and because it is
// stored, the second rise to two is reported again.
TEST_F(TouchGesture, MoreFingersAreReportedFewerAreNot) {
    MultiPointActiveEvent fingers;
    std::vector<int> heard;
    fingers.OnMultiPointChange = Delegate<void(int)>([&](int n) { heard.push_back(n); });
    // Steps the engine first, so the beat sees the touches queued just before.
    auto frame = [&] {
        StepFrames(1, kFrame);
        fingers.Beat();
    };
    Engine::InputDevice::TouchDown(0, {0, 0});
    frame();
    Engine::InputDevice::TouchDown(1, {5, 5});
    frame();
    Engine::InputDevice::TouchUp(1, {5, 5});
    // One frame for the release itself and one in which the finger is no longer listed; after
    // both, the count is 1.
    frame();
    frame();
    EXPECT_EQ(fingers.Count(), 1);
    Engine::InputDevice::TouchDown(1, {5, 5});
    frame();
    EXPECT_THAT(heard, ElementsAre(1, 2, 2));
    // The constructor argument sets the count to start from, before any beat.
    EXPECT_EQ(MultiPointActiveEvent(3).Count(), 3);
}

} // namespace
} // namespace Tech::Vesk::Client::Input
