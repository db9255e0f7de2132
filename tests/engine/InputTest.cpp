/*
 * Feeds made-up device events to the engine and checks what Input answers frame by frame. Events
 * wait in a queue until the player's Step applies them, so a test pushes first, steps, then reads.
 * When a finger, mouse button or key would change twice in one frame, the second change waits for
 * the next frame; many tests hang on that rule. Other tests cover the recorder that hears applied
 * events, the refusal of bad arguments, the loss of input when the player shuts down, and the
 * names of keys.
 */
#include "engine/Input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "engine/Application.h"

namespace EngineTests {
namespace {

using Engine::DeviceEvent;
using Engine::Input;
using Engine::InputDevice;
using Engine::KeyCode;
using Engine::TouchPhase;
using Engine::Vector2;
using ::testing::ElementsAre;
using Kind = DeviceEvent::Kind;

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new phase. The "?" after it is reached when the value matches no case.
const char* phaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

// "0 Began (10, 20) from (10, 20) by (0, 0) x1; ..." for the frame's touches.
std::string touches() {
    std::string out;
    // Walks the touches by index, not by finger id, so the text also pins their order: a finger 3
    // that went down before finger 1 is listed first.
    for (int i = 0; i < Input::touchCount(); ++i) {
        const auto& t = Input::GetTouch(i);
        if (!out.empty()) out += "; ";
        out += std::to_string(t.fingerId) + " " + phaseName(t.phase) + " " + t.position.ToString() + " from " +
               t.startPosition.ToString() + " by " + t.deltaPosition.ToString() + " x" + std::to_string(t.tapCount);
    }
    return out;
}

// Builds on the fixture's running player. Without an override of Configure it acts as a phone, as
// PhonesHaveATouchScreen shows.
class InputTest : public PlayerFixture {
protected:
    // Pushes the events in the given order, then steps once. An empty list still runs a frame,
    // which is how a test lets waiting events through or lets time pass by a chosen dt.
    void Frame(std::vector<DeviceEvent> events = {}, float dt = 1.0f / 60.0f) {
        for (const auto& e : events) InputDevice::Push(e);
        player().Step(dt);
    }
};

DeviceEvent down(int finger, Vector2 p) { return DeviceEvent::OfTouch(Kind::TouchDown, finger, p); }
DeviceEvent move(int finger, Vector2 p) { return DeviceEvent::OfTouch(Kind::TouchMove, finger, p); }
DeviceEvent up(int finger, Vector2 p) { return DeviceEvent::OfTouch(Kind::TouchUp, finger, p); }
DeviceEvent cancel(int finger, Vector2 p) { return DeviceEvent::OfTouch(Kind::TouchCancel, finger, p); }

// One row of the touch table. Both lists need the same length, one text per frame; an empty inner
// list is a frame without new events, and an empty text means that no touch is reported.
struct TouchCase {
    const char* label;
    std::vector<std::vector<DeviceEvent>> frames;  // pushed before each frame
    std::vector<std::string> seen;                  // touches() in each frame
};

class TouchFrames : public InputTest, public ::testing::WithParamInterface<TouchCase> {};

// Collects the texts of the whole run before comparing once, so a failure prints the full sequence
// instead of stopping at the first frame that differs.
TEST_P(TouchFrames, EachFrameShowsItsTouches) {
    std::vector<std::string> seen;
    for (const auto& events : GetParam().frames) {
        Frame(events);
        seen.push_back(touches());
    }
    EXPECT_EQ(seen, GetParam().seen);
}

// In aWholeTouch the move from (10, 20) to (15, 20) gives a delta of (5, 0) and the up at (15, 25)
// gives (0, 5), while the start stays (10, 20). For taps, a second down 50 pixels away lies within
// 110 and counts two, one 200 pixels away starts at one, and a finger that travelled 300 pixels
// before its up made no tap to count on. Labels become test names, so they must be unique and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchFrames,
    ::testing::Values(
        TouchCase{"aWholeTouch",
                  {{down(0, {10, 20})}, {move(0, {15, 20})}, {}, {up(0, {15, 25})}, {}},
                  {"0 Began (10, 20) from (10, 20) by (0, 0) x1", "0 Moved (15, 20) from (10, 20) by (5, 0) x1",
                   "0 Stationary (15, 20) from (10, 20) by (0, 0) x1", "0 Ended (15, 25) from (10, 20) by (0, 5) x1",
                   ""}},
        TouchCase{"downAndUpInOneFrameTakeTwoFrames",
                  {{down(0, {1, 1}), up(0, {1, 1}), move(0, {9, 9})}, {}, {}},
                  {"0 Began (1, 1) from (1, 1) by (0, 0) x1", "0 Ended (1, 1) from (1, 1) by (0, 0) x1",
                   ""}},  // the move after the up waits behind it, then finds no finger
        TouchCase{"movesOfOneFrameMerge",
                  {{down(0, {0, 0})}, {move(0, {3, 0}), move(0, {3, 4})}},
                  {"0 Began (0, 0) from (0, 0) by (0, 0) x1", "0 Moved (3, 4) from (0, 0) by (3, 4) x1"}},
        TouchCase{"aMoveToTheSamePlaceIsNoMove",
                  {{down(0, {5, 5})}, {move(0, {5, 5})}},
                  {"0 Began (5, 5) from (5, 5) by (0, 0) x1", "0 Stationary (5, 5) from (5, 5) by (0, 0) x1"}},
        TouchCase{"fingersInTheOrderTheyWentDown",
                  {{down(3, {1, 1})}, {down(1, {2, 2})}, {up(3, {1, 1})}, {}},
                  {"3 Began (1, 1) from (1, 1) by (0, 0) x1",
                   "3 Stationary (1, 1) from (1, 1) by (0, 0) x1; 1 Began (2, 2) from (2, 2) by (0, 0) x1",
                   "3 Ended (1, 1) from (1, 1) by (0, 0) x1; 1 Stationary (2, 2) from (2, 2) by (0, 0) x1",
                   "1 Stationary (2, 2) from (2, 2) by (0, 0) x1"}},
        TouchCase{"aFingerCanGoDownAgainTheFrameAfterItsEnd",
                  {{down(0, {1, 1})}, {up(0, {1, 1}), down(0, {500, 500})}, {}},
                  {"0 Began (1, 1) from (1, 1) by (0, 0) x1", "0 Ended (1, 1) from (1, 1) by (0, 0) x1",
                   "0 Began (500, 500) from (500, 500) by (0, 0) x1"}},
        TouchCase{"cancelled",
                  {{down(0, {1, 1})}, {cancel(0, {2, 2})}, {}},
                  {"0 Began (1, 1) from (1, 1) by (0, 0) x1", "0 Canceled (2, 2) from (1, 1) by (1, 1) x1", ""}},
        // The default screen has 440 dots per inch: taps of one count lie
        // within 110 pixels and half a second of each other.
        TouchCase{"aSecondTapNearbyCountsTwo",
                  {{down(0, {100, 100})}, {up(0, {100, 100})}, {down(0, {150, 100})}},
                  {"0 Began (100, 100) from (100, 100) by (0, 0) x1", "0 Ended (100, 100) from (100, 100) by (0, 0) x1",
                   "0 Began (150, 100) from (150, 100) by (0, 0) x2"}},
        TouchCase{"aSecondTapFarAwayStartsAgain",
                  {{down(0, {100, 100})}, {up(0, {100, 100})}, {down(0, {300, 100})}},
                  {"0 Began (100, 100) from (100, 100) by (0, 0) x1", "0 Ended (100, 100) from (100, 100) by (0, 0) x1",
                   "0 Began (300, 100) from (300, 100) by (0, 0) x1"}},
        TouchCase{"aDragIsNoTap",
                  {{down(0, {100, 100})}, {up(0, {400, 100})}, {down(0, {100, 100})}},
                  {"0 Began (100, 100) from (100, 100) by (0, 0) x1", "0 Ended (400, 100) from (100, 100) by (300, 0) x1",
                   "0 Began (100, 100) from (100, 100) by (0, 0) x1"}},
        TouchCase{"nonsenseIsDropped",
                  {{up(2, {1, 1}), down(0, {1, 1})}, {down(0, {7, 7}), move(4, {1, 1})}},
                  {"0 Began (1, 1) from (1, 1) by (0, 0) x1", "0 Stationary (1, 1) from (1, 1) by (0, 0) x1"}}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// The down after the pause comes 0.5 + 1/60 = 0.517 s after the frame of the up, just beyond the
// limit. That late tap opens a new count, which the following taps raise to two and three.
TEST_F(InputTest, TapsOfOneCountMustFollowWithinHalfASecond) {
    Frame({down(0, {100, 100})});
    Frame({up(0, {100, 100})});
    Frame({}, 0.5f);
    Frame({down(0, {100, 100})});
    EXPECT_EQ(Input::GetTouch(0).tapCount, 1) << "0.52 s after the first tap: too late";
    Frame({up(0, {100, 100})});
    // The long step of 0.4 s stays below the half second, so this down still joins the tap before
    // it.
    Frame({down(0, {100, 100})}, 0.4f);
    EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
    Frame({up(0, {100, 100})});
    Frame({down(0, {100, 100})});
    EXPECT_EQ(Input::GetTouch(0).tapCount, 3) << "a triple tap goes on counting";
}

// An event that does not fit the state of its finger is dropped with a warning when the frame
// applies it. This differs from arguments out of range, which throw at the push, because whether a
// finger is down is known only once the events before it are applied.
TEST_F(InputTest, DroppedEventsAreReportedOnTheEngineLog) {
    Frame({up(2, {1, 1}), down(0, {1, 1})});
    Frame({down(0, {7, 7})});
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Warning, "Input: finger 2 is not down; its event is dropped"));
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Warning,
                                     "Input: finger 0 went down while it was already down; dropped"));
}

TEST_F(InputTest, MouseButtonsWheelAndPosition) {
    using M = DeviceEvent;
    // A move alone sets the position and presses nothing; z stays 0.
    Frame({M::OfMouse(Kind::MouseMove, 0, {5, 6})});
    EXPECT_EQ(Input::mousePosition(), (Engine::Vector3{5, 6, 0}));
    EXPECT_FALSE(Input::GetMouseButton(0));

    // The down is applied and the up must wait, since the button already changed in this frame.
    // The move to (30, 30) waits too, or the position would run ahead of the release. The two
    // wheel events pass the waiting ones and add up: 1.5 - 0.5 = 1.
    Frame({M::OfMouse(Kind::MouseDown, 0, {10, 10}), M::OfMouse(Kind::MouseUp, 0, {20, 20}),
           M::OfMouse(Kind::MouseMove, 0, {30, 30}), M::OfScroll(1.5f), M::OfScroll(-0.5f)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), (Engine::Vector3{10, 10, 0})) << "the up and the move behind it wait";
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 1.0f})) << "wheel deltas of a frame add up and never wait";

    // This frame gets no new events and applies the two left over, so the button is released and
    // the position ends at (30, 30). The wheel delta belongs to one frame and is back at zero.
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), (Engine::Vector3{30, 30, 0}));
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 0}));

    Frame({M::OfMouse(Kind::MouseDown, 1, {0, 0})});
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Asking for a button outside 0 to kMouseButtons - 1 answers false, while pushing an event for
    // a button such as 7 throws.
    EXPECT_FALSE(Input::GetMouseButton(-1));
    EXPECT_FALSE(Input::GetMouseButton(Input::kMouseButtons));
}

// GetKeyDown holds for the frame of the press, GetKey until the release.
TEST_F(InputTest, KeysGoDownForOneFrameAndStayHeld) {
    InputDevice::KeyDown(KeyCode::Escape);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    // Release and new press are pushed before the same frame. The frame applies the release, and
    // the press has to wait, or a script asking once a frame could not tell that the key was let
    // go.
    InputDevice::KeyUp(KeyCode::Escape);
    InputDevice::KeyDown(KeyCode::Escape);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "the second press waited for the frame after the release";
}

// Arguments are checked at the call, before anything is queued. Finger ids run from 0 to
// kMaxFingers - 1, so kMaxFingers itself is refused; NaN, infinite coordinates and KeyCode::None
// are refused as well.
TEST_F(InputTest, PushRefusesWhatNoDeviceReports) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(InputDevice::TouchDown(-1, {0, 0}), std::invalid_argument);
    EXPECT_THROW(InputDevice::TouchDown(Input::kMaxFingers, {0, 0}), std::invalid_argument);
    EXPECT_THROW(InputDevice::TouchMove(0, {nan, 0}), std::invalid_argument);
    EXPECT_THROW(InputDevice::MouseDown(7, {0, 0}), std::invalid_argument);
    EXPECT_THROW(InputDevice::MouseMove({0, std::numeric_limits<float>::infinity()}), std::invalid_argument);
    EXPECT_THROW(InputDevice::Scroll(nan), std::invalid_argument);
    EXPECT_THROW(InputDevice::KeyDown(KeyCode::None), std::invalid_argument);
    // A refused event that had been queued would show up in this step.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0) << "nothing refused was queued";
}

// The recorder is called when an event is applied, not when it is pushed. The down is heard in
// frame 1, the up that had to wait in frame 2, and the up of finger 5, which was not down, not at
// all. The texts also pin the numeric values of two kinds: 0 for TouchDown and 2 for TouchUp.
TEST_F(InputTest, TheRecorderHearsEachEventInTheFrameThatAppliedIt) {
    std::vector<std::string> heard;
    InputDevice::SetRecorder([&](unsigned frame, const DeviceEvent& e) {
        heard.push_back(std::to_string(frame) + ":" + std::to_string(static_cast<int>(e.kind)));
    });
    Frame({down(0, {1, 1}), up(0, {1, 1}), up(5, {0, 0})});
    Frame();
    // An empty function takes the recorder away. The lambda holds heard by reference, so it must
    // not be called once that vector is gone; the frame after this line shows that nothing more is
    // heard.
    InputDevice::SetRecorder({});
    Frame({down(1, {1, 1})});
    EXPECT_THAT(heard, ElementsAre("1:0", "2:2")) << "dropped events are not recorded";
}

// An exception from the recorder does not escape Step and does not cost the event: the touch is
// there, and the log holds both the engine's message and the text of the exception.
TEST_F(InputTest, AFailingRecorderIsReported) {
    InputDevice::SetRecorder([](unsigned, const DeviceEvent&) { throw std::runtime_error("disk full"); });
    Frame({down(0, {1, 1})});
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(engineLog().Contains("Input: the recorder failed: "));
    EXPECT_TRUE(engineLog().Contains("disk full"));
}

TEST_F(InputTest, NoPlayerMeansNoInput) {
    Frame({down(0, {1, 1})});
    // This key press is still queued when the player shuts down, while the touch has been applied
    // already. Neither may reach the next player.
    InputDevice::KeyDown(KeyCode::A);
    Engine::Player::Shutdown();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    // A second player is started by hand, and its first step would apply the old key press if the
    // queue had survived.
    Engine::PlayerConfig config;
    config.echoLogToConsole = false;
    Engine::Player::Start(config).Step(0.01f);
    EXPECT_EQ(Input::touchCount(), 0) << "the queue went with the old player";
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
}

// Checks both directions with the same pairs. It needs no player, hence the plain TEST.
TEST(KeyNames, ReadBackAsTheirKeys) {
    for (auto [key, name] : std::vector<std::pair<KeyCode, std::string>>{{KeyCode::Escape, "Escape"},
                                                                          {KeyCode::A, "A"},
                                                                          {KeyCode::Z, "Z"},
                                                                          {KeyCode::Alpha7, "Alpha7"},
                                                                          {KeyCode::F12, "F12"},
                                                                          {KeyCode::F1, "F1"},
                                                                          {KeyCode::LeftArrow, "LeftArrow"}}) {
        EXPECT_EQ(Engine::KeyCodeName(key), name);
        EXPECT_EQ(Engine::KeyCodeFromName(name), key) << name;
    }
    // Names must match exactly: case counts, a trailing blank or a short form is unknown, and
    // function keys take neither a leading zero nor a number such as 0 or 13.
    for (const char* unknown : {"", "a", "F0", "F13", "F01", "Alpha", "Escape ", "Esc"})
        EXPECT_EQ(Engine::KeyCodeFromName(unknown), std::nullopt) << unknown;
    EXPECT_EQ(Engine::KeyCodeName(KeyCode::None), "");
}

// Switches the fixture's player to a desktop platform; the rest comes from InputTest.
class DesktopInput : public InputTest {
    void Configure(Engine::PlayerConfig& config) override { config.platform = Engine::Platform::Mac; }
};

TEST_F(DesktopInput, DesktopsHaveAMouseAndPhonesATouchScreen) {
    EXPECT_TRUE(Input::mousePresent());
    EXPECT_FALSE(Input::touchSupported());
}

// mousePresent describes the platform and does not gate events: MouseButtonsWheelAndPosition runs
// on this same configuration and still sees its mouse events.
TEST_F(InputTest, PhonesHaveATouchScreen) {
    EXPECT_TRUE(Input::touchSupported());
    EXPECT_FALSE(Input::mousePresent());
    // A quarter of the default 440 dots per inch: 440 / 4 = 110 pixels, the distance the tap cases
    // above rely on.
    EXPECT_FLOAT_EQ(Input::multiTapDistance(), 110.0f);
}

} // namespace
} // namespace EngineTests
