/*
 * Checks which recognisers the input dispatcher sets up on each platform and what its messages
 * carry. Scripted input is played through the engine, the manager beats the recognisers, and
 * listeners collect the messages, with scenePos in screen pixels and gamePos in world units. The
 * dispatcher's state is static and made on first use, so InputFixture empties it around each test,
 * and a listener must be added before the script is played.
 */
#include "client/input/InputEventDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/VeskEngine.h"
#include "client/input/InputFixture.h"
#include "lite/core/TypeName.h"

namespace Tech::Vesk::Client::Input {
namespace {

using D = InputEventDispatcher;
using ::testing::ElementsAreArray;
using ::testing::Pointee;

struct PlatformCase {
    Engine::Platform platform;
    std::vector<std::string> recognisers;
};

std::string platformName(Engine::Platform platform) {
    switch (platform) {
        case Engine::Platform::Android: return "Android";
        case Engine::Platform::IOS: return "IOS";
        case Engine::Platform::Win: return "Win";
        case Engine::Platform::Mac: return "Mac";
    }
    // Reached for a value outside the four cases. gtest takes only letters, digits and underscores
    // in a parameter name, so a new platform needs a case of its own above.
    return "?";
}

// InputFixture takes the platform only through its constructor, so the parameter is read there;
// gtest sets it before it constructs the fixture.
class DispatcherSetUp : public Testing::InputFixture, public ::testing::WithParamInterface<PlatformCase> {
protected:
    DispatcherSetUp() : InputFixture(GetParam().platform) {}
};

TEST_P(DispatcherSetUp, PicksThePlatformsRecognisers) {
    std::vector<std::string> names;
    for (const auto& event : D::IEM()->Events()) names.push_back(ShortTypeNameOf(*event));
    // The order counts too: the manager beats its recognisers in list order.
    EXPECT_THAT(names, ElementsAreArray(GetParam().recognisers));
    EXPECT_TRUE(D::IEM()->IsActive());
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, DispatcherSetUp,
    ::testing::Values(PlatformCase{Engine::Platform::Win, {"LeftButtonEvent", "ScrollEvent", "EscapeEvent"}},
                      PlatformCase{Engine::Platform::Mac, {"LeftButtonEvent", "ScrollEvent", "EscapeEvent"}},
                      PlatformCase{Engine::Platform::Android,
                                   {"SinglePointEvent", "ScaleEvent", "DoubleClickEvent", "EscapeEvent"}},
                      PlatformCase{Engine::Platform::IOS,
                                   {"SinglePointEvent", "ScaleEvent", "DoubleClickEvent", "EscapeEvent"}}),
    [](const auto& param) { return platformName(param.param.platform); });

class InputEventDispatcherTest : public Testing::InputFixture {};

TEST_F(InputEventDispatcherTest, MessagesCarryTheScreenAndTheWorldPosition) {
    MakeMainCamera();
    std::vector<Msg::MsgData> heard;
    // Copies each message, so the checks can read them after Play has returned. One listener
    // serves both names, and heard keeps the order of arrival.
    auto keep = Msg::MsgListener([&](Msg::MsgData* msg) { heard.push_back(*msg); });
    D::Msg().AddListener(D::MSG_PointDown, keep);
    D::Msg().AddListener(D::MSG_DragStart, keep);
    // The press is at the screen's centre, which the camera maps to the world origin. The move
    // comes 4 frames or 0.12 s later and is 192 pixels each way, enough to start a drag. DragStart
    // still gives the press position, so its gamePos stays (0, 0) and only offset shows the
    // movement.
    Play("1 touch-down 0 540 960\n5 touch-move 0 732 1152\n");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].Name, "PointDown@InputEventBus");
    EXPECT_EQ(Msg::VeskLiteExtension::GetVector2(heard[0], "scenePos"), (Vector2{540, 960}));
    EXPECT_EQ(Msg::VeskLiteExtension::GetVector2(heard[0], "gamePos"), (Vector2{0, 0}));
    EXPECT_EQ(heard[1].Name, "DragStart@InputEventBus");
    EXPECT_EQ(Msg::VeskLiteExtension::GetVector2(heard[1], "scenePos"), (Vector2{540, 960})) << "the press position";
    EXPECT_EQ(Msg::VeskLiteExtension::GetVector2(heard[1], "gamePos"), (Vector2{0, 0}));
    EXPECT_EQ(Msg::VeskLiteExtension::GetVector2(heard[1], "offset"), (Vector2{192, 192}));
}

TEST_F(InputEventDispatcherTest, WithoutAMainCameraTheWorldPositionIsTheScreenPosition) {
    std::vector<Vector2> heard;
    D::Msg().AddListener(D::MSG_Click, Msg::MsgListener([&](Msg::MsgData* msg) {
                             heard.push_back(Msg::VeskLiteExtension::GetVector2(*msg, "gamePos"));
                         }));
    Play("1 touch-down 0 10 20\n2 touch-up 0 10 20\n4 touch-down 0 30 40\n5 touch-up 0 30 40\n");
    EXPECT_EQ(heard, (std::vector<Vector2>{{10, 20}, {30, 40}}));
    EXPECT_EQ(log().Count(Logger::VeskLogType::Warn,
                          "There is no main camera: the input messages carry the screen position as gamePos"),
              1)
        << "said once";
}

TEST_F(InputEventDispatcherTest, FirstUseSetsUpAnExistingStateIsKept) {
    // Held by reference: an owning copy would keep the manager alive past the reset below, and the
    // beat count would not drop.
    const auto& iem = D::IEM();
    Msg::MsgDispatcher* msg = &D::Msg();
    EXPECT_EQ(D::IEM(), iem);
    EXPECT_EQ(&D::Msg(), msg);
    // Read once the manager exists, so the count already includes it.
    const auto beats = VeskEngine::BEAT_BY_PRE_FRAME.Count();
    D::state() = {};
    EXPECT_EQ(VeskEngine::BEAT_BY_PRE_FRAME.Count(), beats - 1) << "the dropped manager left the beat";
    // Asking for the manager again makes a new one, which joins the beat by itself. iem and msg
    // belong to the dropped state and are not used from here on.
    EXPECT_TRUE(D::IEM());
    EXPECT_EQ(VeskEngine::BEAT_BY_PRE_FRAME.Count(), beats);
}

} // namespace
} // namespace Tech::Vesk::Client::Input
