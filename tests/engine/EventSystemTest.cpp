/*
 * Checks which UI elements an EventSystem finds under a screen point, in which order, and what its
 * input module knows about pointers from frame to frame. The geometry tests build canvases and
 * rectangles, send a point through one shared helper and compare the names that come back, topmost
 * first, so an expected list is also a statement about drawing order. The pointer tests feed the
 * input device instead and step frames before they ask the system again.
 */
#include "engine/EventSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/Input.h"
#include "engine/StandaloneInputModule.h"

namespace EngineTests {
namespace {

using Engine::Canvas;
using Engine::EventSystem;
using Engine::GameObject;
using Engine::Graphic;
using Engine::RaycastResult;
using Engine::Vector2;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class EventSystemTest : public UIFixture {
protected:
    // Puts the system and its input module on one object after the base set-up has run. The system
    // is kept in a member because the tests query it directly.
    void SetUp() override {
        UIFixture::SetUp();
        auto go = GameObject::Create("EventSystem");
        system_ = Require(go->AddComponent<EventSystem>());
        Require(go->AddComponent<Engine::StandaloneInputModule>());
    }

    // Names of what lies under `position`, topmost first.
    std::vector<std::string> Under(Vector2 position) {
        // Seeds the list with one default result. If RaycastAll appended, that entry would survive
        // and spoil the comparison of names, even where nothing is hit.
        std::vector<RaycastResult> results{RaycastResult{}};  // replaced, not appended to
        system_->RaycastAll({-1, position}, results);
        std::vector<std::string> names;
        for (const auto& r : results) names.push_back(r.gameObject->name());
        return names;
    }

    std::shared_ptr<EventSystem> system_;
};

// Middle of a screen 1080 wide and 1920 high. A rectangle at offset {0, 0} in a full-screen canvas
// is centred here, so one of width 100 spans x 490 to 590.
constexpr Vector2 kCentre{540, 960};

TEST_F(EventSystemTest, InOneCanvasLaterElementsLieAbove) {
    auto canvas = MakeCanvas("Canvas")->gameObject();
    // Horizontally, back spans 340 to 740, child 490 to 590 and front 540 + 50 - 100 = 490 to 690.
    // So x = 720 meets back alone, and x = 740 is exactly its excluded edge.
    auto back = MakeRect(canvas, "back", {0, 0}, {400, 400});
    MakeRect(back, "child", {0, 0}, {100, 100});
    MakeRect(canvas, "front", {50, 0}, {200, 200});
    MakeRect(canvas, "elsewhere", {400, 0}, {10, 10});
    // The order is a depth-first walk of the canvas read backwards: child lies above its parent
    // back, but below front, which is a later sibling of that parent.
    EXPECT_THAT(Under(kCentre), ElementsAre("front", "child", "back"));
    EXPECT_THAT(Under({720, 960}), ElementsAre("back")) << "right of front, still on back";
    EXPECT_THAT(Under({740, 960}), IsEmpty()) << "a rectangle's maximum edge is outside it";
    EXPECT_THAT(Under({10, 10}), IsEmpty());
}

TEST_F(EventSystemTest, OnlyEnabledActiveTargetsAreHit) {
    auto canvas = MakeCanvas("Canvas")->gameObject();
    auto a = MakeRect(canvas, "a", {0, 0}, {100, 100});
    auto b = MakeRect(canvas, "b", {0, 0}, {100, 100});
    auto c = MakeRect(canvas, "c", {0, 0}, {100, 100});
    auto plain = MakeRect(canvas, "plain", {0, 0}, {100, 100}, false);
    auto d = MakeRect(plain, "d", {0, 0}, {100, 100});
    // Three different ways to drop out of the raycast: the target flag, the component's enabled
    // state and the object's active state.
    Require(a->GetComponent<Graphic>())->setRaycastTarget(false);
    Require(b->GetComponent<Graphic>())->setEnabled(false);
    c->SetActive(false);
    EXPECT_THAT(Under(kCentre), ElementsAre("d")) << "a plain rectangle is no target, its children are";

    Require(a->GetComponent<Graphic>())->setRaycastTarget(true);
    auto results = std::vector<RaycastResult>{};
    system_->RaycastAll({-1, kCentre}, results);
    // Only a and d can be hit now, since b is disabled and c inactive. The deeper value comes
    // first because d is drawn after a. The distance is 0 on this canvas without a camera.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_GT(results[0].depth, results[1].depth);
    EXPECT_EQ(results[0].canvas->gameObject(), canvas);
    EXPECT_EQ(results[0].screenPosition, kCentre);
    EXPECT_EQ(results[0].distance, 0.0f);
}

// Canvases without a camera lie above those with one, and a higher sorting order wins within them,
// then the later canvas. Among camera canvases the camera's depth decides first, then sorting
// order, then the smaller plane distance.
TEST_F(EventSystemTest, CanvasesInDrawingOrder) {
    auto cameraFront = MakeCamera("front camera");
    cameraFront->setDepth(1);
    auto cameraBack = MakeCamera("back camera");
    auto behind = MakeCanvas("behind", cameraBack);
    MakeRect(behind->gameObject(), "behind", {0, 0}, {100, 100});
    // Made before far on purpose of the comparison: being later would favour far, so near can only
    // win through its plane distance of 10 against the default 100.
    auto near = MakeCanvas("near", cameraFront);
    near->setPlaneDistance(10);
    MakeRect(near->gameObject(), "near", {0, 0}, {100, 100});
    auto far = MakeCanvas("far", cameraFront);
    MakeRect(far->gameObject(), "far", {0, 0}, {100, 100});
    auto ordered = MakeCanvas("ordered", cameraFront);
    ordered->setSortingOrder(1);
    // Farther away than near and far, yet expected above both, because sorting order outranks
    // plane distance.
    ordered->setPlaneDistance(500);
    MakeRect(ordered->gameObject(), "ordered", {0, 0}, {100, 100});
    auto overlayHigh = MakeCanvas("overlayHigh");
    overlayHigh->setSortingOrder(5);
    MakeRect(overlayHigh->gameObject(), "overlayHigh", {0, 0}, {100, 100});
    auto overlayLow = MakeCanvas("overlayLow");
    MakeRect(overlayLow->gameObject(), "overlayLow", {0, 0}, {100, 100});
    auto overlayLater = MakeCanvas("overlayLater");
    MakeRect(overlayLater->gameObject(), "overlayLater", {0, 0}, {100, 100});

    EXPECT_THAT(Under(kCentre),
                ElementsAre("overlayHigh", "overlayLater", "overlayLow", "ordered", "near", "far", "behind"));
}

TEST_F(EventSystemTest, CameraCanvasesShowWhatTheirCameraSeesWhereItDraws) {
    auto camera = MakeCamera("camera");
    camera->setRect({0, 0, 0.5f, 1});  // the left half of the screen
    auto canvas = MakeCanvas("canvas", camera)->gameObject();
    auto seen = MakeRect(canvas, "seen", {0, 0}, {1000, 1000});
    // Later than seen and of the same size, so it would be listed first if the mask did not remove
    // it. The mask has every bit set except bit 5, the layer of this object.
    auto hidden = MakeRect(canvas, "hidden", {0, 0}, {1000, 1000});
    hidden->setLayer(5);
    camera->setCullingMask(~(1 << 5));
    EXPECT_THAT(Under({270, 960}), ElementsAre("seen")) << "the middle of the camera's half";
    EXPECT_THAT(Under({800, 960}), IsEmpty()) << "outside the camera's rectangle";

    auto results = std::vector<RaycastResult>{};
    system_->RaycastAll({-1, {270, 960}}, results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NEAR(results[0].distance, 100.0f, 1e-3f) << "the default plane distance";

    camera->setEnabled(false);
    EXPECT_THAT(Under({270, 960}), IsEmpty()) << "a canvas whose camera is off shows nothing";
    (void)seen;
}

// The nested canvas sits on a plain panel, so inside belongs to it and not directly to root. Once
// it is off, inside must vanish rather than fall back to the root canvas, and switching root off
// then hides the rest.
TEST_F(EventSystemTest, ASwitchedOffNestedCanvasHidesWhatItHolds) {
    auto root = MakeCanvas("root")->gameObject();
    auto panel = MakeRect(root, "panel", {0, 0}, {100, 100}, false);
    auto nested = Require(panel->AddComponent<Canvas>());
    MakeRect(panel, "inside", {0, 0}, {100, 100});
    MakeRect(root, "outside", {0, 0}, {100, 100});
    EXPECT_THAT(Under(kCentre), ElementsAre("outside", "inside"));
    nested->setEnabled(false);
    EXPECT_THAT(Under(kCentre), ElementsAre("outside"));
    Require(root->GetComponent<Canvas>())->setEnabled(false);
    EXPECT_THAT(Under(kCentre), IsEmpty());
}

TEST_F(EventSystemTest, TheRaycastSeesRectangleChangesAtOnce) {
    auto canvas = MakeCanvas("Canvas")->gameObject();
    auto button = MakeRect(canvas, "button", {0, 0}, {100, 100});
    // Lets a frame pass with the old position first, so that anything computed from it would be
    // stale. No frame runs after the move, and the raycast must still find the button at 540 + 300
    // = 840.
    StepFrames(1);
    button->rectTransform()->anchoredPosition = {300, 0};
    EXPECT_THAT(Under(kCentre), IsEmpty());
    EXPECT_THAT(Under({840, 960}), ElementsAre("button"));
}

TEST_F(EventSystemTest, CurrentIsTheFirstEnabledSystem) {
    EXPECT_EQ(EventSystem::current(), system_);
    auto second = Require(GameObject::Create("second")->AddComponent<EventSystem>());
    EXPECT_EQ(EventSystem::current(), system_);
    // Deactivating the object is enough to hand over to the second system. Destroying that one
    // leaves null, although the test still holds a pointer to it, because the first is still
    // inactive.
    system_->gameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::current(), second);
    Engine::DestroyImmediate(second->gameObject());
    EXPECT_EQ(EventSystem::current(), nullptr);
}

TEST_F(EventSystemTest, TheInputModuleKnowsWhichTouchesAreOverTheUI) {
    auto canvas = MakeCanvas("Canvas")->gameObject();
    auto button = MakeRect(canvas, "button", {0, 0}, {100, 100});
    EXPECT_FALSE(system_->IsPointerOverGameObject(3));
    // Finger 3 lands on the button and finger 4 far outside it, which shows that the answer is
    // kept per finger and not for the UI as a whole.
    Engine::InputDevice::TouchDown(3, kCentre);
    Engine::InputDevice::TouchDown(4, {10, 10});
    StepFrames(1);
    EXPECT_TRUE(system_->IsPointerOverGameObject(3));
    EXPECT_EQ(Require(system_->currentInputModule())->PointerEnter(3), button);
    EXPECT_FALSE(system_->IsPointerOverGameObject(4));
    EXPECT_FALSE(system_->IsPointerOverGameObject(-1)) << "phones have no mouse";
    Engine::InputDevice::TouchUp(3, kCentre);
    StepFrames(2);
    EXPECT_FALSE(system_->IsPointerOverGameObject(3));
}

// Runs the same set-up with a desktop platform, where the mouse is a pointer. Calling
// IsPointerOverGameObject without an argument asks about the mouse there.
class DesktopEventSystem : public EventSystemTest {
    void Configure(Engine::PlayerConfig& config) override { config.platform = Engine::Platform::Win; }
};

TEST_F(DesktopEventSystem, TheInputModuleFollowsTheMouse) {
    auto canvas = MakeCanvas("Canvas")->gameObject();
    MakeRect(canvas, "button", {0, 0}, {100, 100});
    Engine::InputDevice::MouseMove(kCentre);
    StepFrames(1);
    EXPECT_TRUE(system_->IsPointerOverGameObject());
    Engine::InputDevice::MouseMove({0, 0});
    StepFrames(1);
    EXPECT_FALSE(system_->IsPointerOverGameObject());
}

} // namespace
} // namespace EngineTests
