/*
 * Checks how pointer and drag messages from the dispatcher are routed to handlers on scene
 * objects. A press, click or drag start is hit tested against the UI, then 3D colliders, then 2D
 * ones, and offered to candidates until one takes it. The taker of a press or drag start is kept
 * as target and gets the messages that follow, wherever they occur, until the release or drag end.
 * The fixture's handlers write each call to one shared list, so the tests compare both who was
 * called and in which order. Bus and dispatcher state outlive a single call, so it is reset before
 * each test.
 */
#include "client/input/InputEventBus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/input/InputEventHandler.h"
#include "client/input/InputFixture.h"
#include "engine/Canvas.h"
#include "engine/ComponentRegistry.h"
#include "engine/Instantiate.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Layers.h"
#include "engine/Physics.h"
#include "engine/Physics2D.h"
#include "engine/SpriteRenderer.h"

namespace Tech::Vesk::Client::Input {
namespace {

using D = InputEventDispatcher;
using Engine::GameObject;
using Msg::MsgData;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using GO = std::shared_ptr<GameObject>;

// Screen (540, 960) is the world's origin; 192 pixels make a world unit.
constexpr Vector2 kCentre{540, 960};
// World (2, 0) becomes x = 540 + 2 * 192 = 924, the value many expectations below contain. Screen
// y grows upwards, like world y.
Vector2 screenOf(Vector2 world) { return kCentre + world * 192.0f; }

class InputEventBusTest : public Testing::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        camera_ = MakeMainCamera();
        InputEventBus::Reset();  // the bus is set up and listens
    }

    /// A handler on `go` that notes "<object>.<callback>" for each call and
    /// takes the gestures it is offered when `takes`.
    std::shared_ptr<InputEventHandler> Handle(const GO& go, bool takes = true) {
        auto h = Testing::Require(go->AddComponent<InputEventHandler>());
        // The name is read once here, so a later rename of the object would not show in the notes.
        const std::string name = go->name();
        // The returned value decides the routing: true ends the search at this handler, false
        // sends the bus on to the next candidate. Name and flag are captured by value because the
        // callbacks outlive this call.
        auto taking = [this, name, takes](const char* what) {
            return InputEventHandler::Accepting([this, name, takes, what](MsgData& msg) {
                calls_.push_back(note(name, what, msg));
                return takes;
            });
        };
        // These callbacks return nothing, as they go to a target that was already chosen and so
        // cannot refuse.
        auto noting = [this, name](const char* what) {
            return InputEventHandler::Following(
                [this, name, what](MsgData& msg) { calls_.push_back(note(name, what, msg)); });
        };
        h->OnPointDown = taking("PointDown");
        h->OnClick = taking("Click");
        h->OnDoubleClick = taking("DoubleClick");
        h->OnDragStart = taking("DragStart");
        h->OnPointMove = noting("PointMove");
        h->OnPointUp = noting("PointUp");
        h->OnLongPress = noting("LongPress");
        h->OnDrag = noting("Drag");
        h->OnDragEnd = noting("DragEnd");
        return h;
    }

    /// A sprite with a 2D box collider at `world`, `size` units wide and high.
    static GO Sprite(const std::string& name, Vector2 world, float size = 1.0f, int order = 0) {
        auto go = GameObject::Create(name);
        go->transform().setLocalPosition({world.x, world.y, 0});
        Testing::Require(go->AddComponent<Engine::SpriteRenderer>())->setSortingOrder(order);
        // The collider is what the hit test finds, while the renderer above decides the order
        // among hits. A size of 1 reaches 96 pixels to each side of the centre.
        Testing::Require(go->AddComponent<Engine::BoxCollider2D>())->setSize({size, size});
        return go;
    }

    /// A unit box collider at `world`.
    static GO Box(const std::string& name, Engine::Vector3 world) {
        auto go = GameObject::Create(name);
        go->transform().setLocalPosition(world);
        Testing::Require(go->AddComponent<Engine::BoxCollider>());
        return go;
    }

    /// An event system and an overlay canvas.
    GO Canvas() {
        // UI hits need an event system. A test that wants a canvas without one has to build the
        // canvas itself.
        auto events = GameObject::Create("EventSystem");
        Testing::Require(events->AddComponent<Engine::EventSystem>());
        auto canvas = GameObject::Create("Canvas");
        Testing::Require(canvas->AddComponent<Engine::Canvas>());
        return canvas;
    }

    /// A raycast target of 200 x 200 pixels at the screen's centre.
    static GO Button(const GO& parent, const std::string& name) {
        auto go = GameObject::Create(name);
        // Passing false keeps the local placement instead of the world position, which leaves the
        // rectangle centred on its parent.
        go->SetParent(parent, false);
        go->AddRectTransform().sizeDelta = {200, 200};
        Testing::Require(go->AddComponent<Engine::Graphic>());
        return go;
    }

    /// Sends `name` at screen position `screen`, with the world position
    /// through the camera, as the dispatcher does.
    void Send(std::string_view name, Vector2 screen) {
        const Vector3 world = camera_->ScreenToWorldPoint({screen.x, screen.y, 0});
        // A drag start carries an offset besides the two positions, so it needs a call of its own.
        if (name == D::MSG_DragStart)
            D::Msg().SendMsg(name, D::STR_ScenePos, screen, D::STR_GamePos, Vector2{world.x, world.y}, D::STR_Offset,
                             Vector2{0, 0});
        else
            D::Msg().SendMsg(name, D::STR_ScenePos, screen, D::STR_GamePos, Vector2{world.x, world.y});
    }
    void Press(Vector2 screen) { Send(D::MSG_PointDown, screen); }

    // "<object>.<callback> <scenePos>".
    static std::string note(const std::string& name, const char* what, const MsgData& msg) {
        std::string line = name;
        line.append(".").append(what).append(" ");
        return line.append(Msg::VeskLiteExtension::GetVector2(msg, "scenePos").ToString());
    }

    std::shared_ptr<Engine::Camera> camera_;
    // Filled in call order and compared in order, so tests with several phases clear it between
    // them.
    std::vector<std::string> calls_;
};

// The UI ----------------------------------------------------------------------

TEST_F(InputEventBusTest, UIOverTheWorldHidesTheWorldEvenWithoutAHandler) {
    Handle(Sprite("tile", {0, 0}, 2));
    auto canvas = Canvas();
    auto button = Button(canvas, "button");
    Press(kCentre);
    EXPECT_THAT(calls_, IsEmpty());
    // The button has no handler, but it still counts as UI and blocks the tile below, leaving the
    // press without a target.
    EXPECT_TRUE(InputEventBus::IsTouchOnUI());
    EXPECT_EQ(InputEventBus::PointTarget(), nullptr);

    // 0.75 units are 144 pixels, so the press is at y = 1104. The button ends at 960 + 100 = 1060,
    // while the tile, 2 units high, reaches 960 + 192 = 1152.
    Press(screenOf({0, 0.75f}));  // above the button, still on the tile
    EXPECT_THAT(calls_, ElementsAre("tile.PointDown (540, 1104)"));
    EXPECT_FALSE(InputEventBus::IsTouchOnUI());

    // A handler above the topmost element takes it; lower elements are never tried.
    auto panel = GameObject::Create("panel");
    panel->SetParent(canvas, false);
    panel->AddRectTransform().sizeDelta = {1080, 1920};
    // The button stays topmost but has no handler, so the press climbs from it to the panel.
    button->SetParent(panel, false);
    Handle(panel);
    auto under = Button(canvas, "under");
    // As the first sibling this button lies beneath the panel. Left as the last one it would be on
    // top and take the press itself.
    under->setSiblingIndex(0);
    Handle(under);
    calls_.clear();
    Press(kCentre);
    EXPECT_THAT(calls_, ElementsAre("panel.PointDown (540, 960)"));
}

TEST_F(InputEventBusTest, WithoutAnEventSystemThereIsNoUI) {
    Handle(Sprite("tile", {0, 0}));
    auto canvas = GameObject::Create("Canvas");
    Testing::Require(canvas->AddComponent<Engine::Canvas>());
    Button(canvas, "button");
    Press(kCentre);
    EXPECT_THAT(calls_, ElementsAre("tile.PointDown (540, 960)"));
    EXPECT_FALSE(InputEventBus::IsTouchOnUI());
}

// 3D --------------------------------------------------------------------------

TEST_F(InputEventBusTest, ThreeDHitsWalkUpTheirParentsThenTheNextHitAndNever2D) {
    // The ray meets nearBox at z = 0 before farBox at z = 5. Each hit is tried from the collider's
    // object up through its parents, and only when all of them refuse does the next hit get its
    // turn.
    auto nearRoot = GameObject::Create("nearRoot");
    Handle(nearRoot, false);
    auto nearBox = Box("nearBox", {0, 0, 0});
    nearBox->SetParent(nearRoot);
    Handle(nearBox, false);
    auto farRoot = GameObject::Create("farRoot");
    Handle(farRoot);
    auto farBox = Box("farBox", {0, 0, 5});
    farBox->SetParent(farRoot);  // no handler of its own
    // Lies under the same point and would take the press, so its absence from the calls shows that
    // 2D is skipped.
    Handle(Sprite("tile", {0, 0}));

    Press(kCentre);
    EXPECT_THAT(calls_, ElementsAre("nearBox.PointDown (540, 960)", "nearRoot.PointDown (540, 960)",
                                    "farRoot.PointDown (540, 960)"));
    EXPECT_EQ(InputEventBus::PointTarget(), farRoot->GetComponent<InputEventHandler>());

    calls_.clear();
    // Takes its child farBox along, which leaves only the two handlers that refuse.
    Engine::DestroyImmediate(farRoot);
    Press(kCentre);
    EXPECT_THAT(calls_, ElementsAre("nearBox.PointDown (540, 960)", "nearRoot.PointDown (540, 960)"))
        << "the ray hit something, so 2D is not tried";
    EXPECT_EQ(InputEventBus::PointTarget(), nullptr);
}

TEST_F(InputEventBusTest, ThreeDHandlersMustBeSeenByTheMainCamera) {
    auto hidden = Box("hidden", {0, 0, 0});
    hidden->setLayer(8);
    Handle(hidden);
    auto root = GameObject::Create("root");
    hidden->SetParent(root);
    Handle(root);
    // Clears bit 8 and leaves the other layers visible. The collider is still hit, but its own
    // handler is passed over and the walk goes on to the root, whose layer the camera does see.
    camera_->setCullingMask(~(1 << 8));
    Press(kCentre);
    EXPECT_THAT(calls_, ElementsAre("root.PointDown (540, 960)"));
}

// 2D --------------------------------------------------------------------------

TEST_F(InputEventBusTest, TwoDTriesTheFrontmostFirst) {
    auto low = Sprite("low", {0, 0}, 1, 1);
    auto high = Sprite("high", {0, 0}, 1, 2);
    Handle(low);
    Handle(high, false);
    Press(kCentre);
    // Order 2 lies in front of order 1, so high is asked first, and its refusal passes the press
    // to low.
    EXPECT_THAT(calls_, ElementsAre("high.PointDown (540, 960)", "low.PointDown (540, 960)"));

    // A sorting layer above beats any order.
    const int top = Engine::SortingLayer::Add("Top");
    // The order of -5 would put it behind both others, so only the sorting layer can bring it to
    // the front.
    auto onTop = Sprite("onTop", {0, 0}, 1, -5);
    Testing::Require(onTop->GetComponent<Engine::SpriteRenderer>())->setSortingLayerID(top);
    Handle(onTop);
    calls_.clear();
    Press(kCentre);
    EXPECT_THAT(calls_, ElementsAre("onTop.PointDown (540, 960)"));
}

TEST_F(InputEventBusTest, TwoDOfEqualOrderPutsLowerObjectsInFront) {
    // Both sprites cover the pressed point: this one spans y from -0.3 to 0.7, the other from -0.7
    // to 0.3.
    Handle(Sprite("upper", {0, 0.2f}, 1));
    Handle(Sprite("lower", {0, -0.2f}, 1), false);
    Press(kCentre);
    EXPECT_THAT(calls_, ElementsAre("lower.PointDown (540, 960)", "upper.PointDown (540, 960)"));

    // Along a custom axis, farther is behind.
    camera_->setTransparencySortMode(Engine::TransparencySortMode::CustomAxis);
    // Along (0, -1, 0) the upper sprite measures -0.2 and the lower one 0.2. The lower one is now
    // farther and so behind, and the upper one takes the press before it is tried.
    camera_->setTransparencySortAxis({0, -1, 0});
    calls_.clear();
    Press(kCentre);
    EXPECT_THAT(calls_, ElementsAre("upper.PointDown (540, 960)"));
}

TEST_F(InputEventBusTest, MoreThan256Overlapping2DCollidersAreCutAtTheBuffer) {
    // The loop index is also the sorting order, so tile299 would be tried first if its collider
    // were among the 256 that fit.
    for (int i = 0; i < 300; ++i) Sprite("tile" + std::to_string(i), {0, 0}, 1, i);
    Handle(Testing::Require(GameObject::Find("tile299")));  // drawn on top, but the 300th collider
    // Lies within the first 256 colliders. Those drawn above it that also fit have no handler, so
    // the search comes down to it.
    Handle(Testing::Require(GameObject::Find("tile200")));
    Press(kCentre);
    EXPECT_THAT(calls_, ElementsAre("tile200.PointDown (540, 960)"));
    EXPECT_TRUE(log().Contains(Logger::VeskLogType::Warn,
                               "Input hit test: 256 2D colliders lie under (0, 0), as many as the buffer holds; any "
                               "more there are not tried"));
    // The slots are shared pointers, so an entry left behind would keep its collider alive after
    // the hit test.
    for (const auto& slot : InputEventBus::state().tempColliders) EXPECT_EQ(slot, nullptr) << "no collider is kept";
}

TEST_F(InputEventBusTest, RenderersAreFoundOnTheColliderItsChildrenOrItsParents) {
    auto withChild = GameObject::Create("withChild");
    auto childCollider = Testing::Require(withChild->AddComponent<Engine::BoxCollider2D>());
    auto child = GameObject::Create("child");
    child->SetParent(withChild);
    auto childRenderer = Testing::Require(child->AddComponent<Engine::SpriteRenderer>());
    auto parent = GameObject::Create("parent");
    auto parentRenderer = Testing::Require(parent->AddComponent<Engine::SpriteRenderer>());
    auto underParent = GameObject::Create("underParent");
    underParent->SetParent(parent);
    auto parentCollider = Testing::Require(underParent->AddComponent<Engine::BoxCollider2D>());
    auto bare = Testing::Require(GameObject::Create("bare")->AddComponent<Engine::BoxCollider2D>());

    EXPECT_EQ(InputEventBus::ColliderToRenderer(childCollider), childRenderer);
    EXPECT_EQ(InputEventBus::ColliderToRenderer(parentCollider), parentRenderer);
    // A collider without a renderer on itself, its children or its parents gives null and an error
    // naming its object, not an exception.
    EXPECT_EQ(InputEventBus::ColliderToRenderer(bare), nullptr);
    EXPECT_TRUE(log().Contains(Logger::VeskLogType::Error, "Cannot find Renderer on bare"));
    EXPECT_EQ(InputEventBus::ColliderToRenderer(nullptr), nullptr);
    EXPECT_TRUE(log().Contains(Logger::VeskLogType::Error, "Collider is empty"));

    std::array<std::shared_ptr<Engine::Collider2D>, 4> colliders{bare, childCollider, nullptr, parentCollider};
    // The count limits the reading to the first three slots. Of these, bare has no renderer and
    // the third is null, so one renderer remains. The fourth collider has one too but is not read.
    EXPECT_THAT(InputEventBus::GetRendererList(colliders, 3), ElementsAre(childRenderer)) << "nulls skipped, 3 read";
}

TEST_F(InputEventBusTest, ComparisonOfRenderers) {
    auto make = [](float y, int order, int layer = 0) {
        auto r = Testing::Require(Sprite("r", {0, y})->GetComponent<Engine::SpriteRenderer>());
        r->setSortingOrder(order);
        r->setSortingLayerID(layer);
        // The cast gives the base pointer, so one helper serves both the comparison and the
        // destruction further down.
        return std::static_pointer_cast<Engine::Renderer>(r);
    };
    const int top = Engine::SortingLayer::Add("Top");
    auto a = make(0, 1);
    EXPECT_EQ(InputEventBus::ComparisonRenderer(a, a), 0);
    // Within a layer the result is the difference of the orders, 1 - 4 = -3, and below 1 - (-2) =
    // 3. A positive result means that the first renderer is in front.
    EXPECT_EQ(InputEventBus::ComparisonRenderer(a, make(0, 4)), -3);
    EXPECT_EQ(InputEventBus::ComparisonRenderer(a, make(0, -2)), 3);
    // The layer is compared before the order. Otherwise 1 against 9 would give -8.
    EXPECT_EQ(InputEventBus::ComparisonRenderer(a, make(0, 9, top)), -1);
    EXPECT_EQ(InputEventBus::ComparisonRenderer(a, make(1, 1)), 1) << "higher is behind";
    EXPECT_EQ(InputEventBus::ComparisonRenderer(a, make(-1, 1)), -1);
    EXPECT_EQ(InputEventBus::ComparisonRenderer(a, make(0, 1)), 0);
    auto dead = make(0, 0);
    Engine::DestroyImmediate(dead);
    // A destroyed renderer counts as behind a live one, whichever side it is passed on, so the
    // sort keeps a consistent order.
    EXPECT_EQ(InputEventBus::ComparisonRenderer(dead, a), -1);
    EXPECT_EQ(InputEventBus::ComparisonRenderer(a, dead), 1);
}

// Routing ---------------------------------------------------------------------

TEST_F(InputEventBusTest, APressCapturesMovesLongPressAndTheRelease) {
    auto a = Sprite("a", {0, 0});
    auto b = Sprite("b", {2, 0});
    Handle(a);
    Handle(b);
    Press(kCentre);
    Send(D::MSG_PointMove, screenOf({2, 0}));  // over b: still a's
    Send(D::MSG_LongPress, screenOf({2, 0}));
    Send(D::MSG_PointUp, screenOf({2, 0}));
    // Moves are not hit tested. The release has cleared the target, so b gets nothing although the
    // pointer is over it.
    Send(D::MSG_PointMove, screenOf({2, 0}));  // no target any more
    EXPECT_THAT(calls_, ElementsAre("a.PointDown (540, 960)", "a.PointMove (924, 960)", "a.LongPress (924, 960)",
                                    "a.PointUp (924, 960)"));
    // Only the press is remembered here; the move, long press and release after it have not
    // replaced it. It is the message used later to release a target that is swapped out.
    EXPECT_EQ(InputEventBus::LastPointMsg().Name, "PointDown@InputEventBus");
}

TEST_F(InputEventBusTest, ADragCapturesItsMovesAndItsEnd) {
    Handle(Sprite("a", {0, 0}));
    Handle(Sprite("b", {2, 0}));
    Send(D::MSG_DragStart, kCentre);
    Send(D::MSG_Drag, screenOf({2, 0}));
    Send(D::MSG_DragEnd, screenOf({2, 0}));
    // Comes after the drag end, when no target is left, and so reaches neither sprite.
    Send(D::MSG_Drag, screenOf({2, 0}));
    EXPECT_THAT(calls_, ElementsAre("a.DragStart (540, 960)", "a.Drag (924, 960)", "a.DragEnd (924, 960)"));
    EXPECT_EQ(InputEventBus::DragTarget(), nullptr);
}

TEST_F(InputEventBusTest, ClicksAreHitTestedAndNotKept) {
    auto parent = GameObject::Create("parent");
    Handle(parent);
    auto tile = Sprite("tile", {0, 0});
    tile->SetParent(parent);
    // A missing callback counts as not taking the gesture, so the click climbs to the parent. The
    // double click callback is still set, and that gesture stops at the tile.
    Testing::Require(Handle(tile))->OnClick = {};  // no click callback: never takes a click
    Send(D::MSG_Click, kCentre);
    Send(D::MSG_DoubleClick, kCentre);
    EXPECT_THAT(calls_, ElementsAre("parent.Click (540, 960)", "tile.DoubleClick (540, 960)"));
    // A click is delivered and forgotten. Only presses and drag starts leave a target behind.
    EXPECT_EQ(InputEventBus::PointTarget(), nullptr);
}

TEST_F(InputEventBusTest, ScaleAndEscapeAreNotRouted) {
    Handle(Sprite("a", {0, 0}));
    D::Msg().SendMsg(D::MSG_Scale, D::STR_Value, 1.0f);
    D::Msg().SendMsg(D::MSG_Escape);
    EXPECT_THAT(calls_, IsEmpty());
}

TEST_F(InputEventBusTest, ANewPressReplacesTheTargetWithoutTellingIt) {
    Handle(Sprite("a", {0, 0}));
    Handle(Sprite("b", {2, 0}));
    Press(kCentre);
    // Replaces the target without a PointUp for a, unlike SetPointTarget, which does send one.
    Press(screenOf({2, 0}));
    // Sent over a, but it belongs to b, the holder of the latest press.
    Send(D::MSG_PointUp, kCentre);
    EXPECT_THAT(calls_, ElementsAre("a.PointDown (540, 960)", "b.PointDown (924, 960)", "b.PointUp (540, 960)"));
}

TEST_F(InputEventBusTest, SettingTheTargetsReleasesTheOldOnesWithTheLastMessages) {
    auto a = Handle(Sprite("a", {0, 0}));
    auto b = Handle(Sprite("b", {2, 0}));
    Press(kCentre);
    InputEventBus::SetPointTarget(a);  // the same: nothing
    // The old target gets a PointUp built from the remembered press, hence the position (540,
    // 960).
    InputEventBus::SetPointTarget(b);
    Send(D::MSG_PointUp, kCentre);
    EXPECT_THAT(calls_, ElementsAre("a.PointDown (540, 960)", "a.PointUp (540, 960)", "b.PointUp (540, 960)"));

    // A drag start that finds another target ends the current drag with its own message.
    calls_.clear();
    Send(D::MSG_DragStart, kCentre);
    Send(D::MSG_DragStart, screenOf({2, 0}));
    // The new handler is called first, as only its answer tells whether the drag changes hands.
    // Then a is ended with the message that started b's drag, so its end carries b's position,
    // 924, and not its own.
    EXPECT_THAT(calls_, ElementsAre("a.DragStart (540, 960)", "b.DragStart (924, 960)", "a.DragEnd (924, 960)"));
    EXPECT_EQ(InputEventBus::DragTarget(), b);

    calls_.clear();
    Press(kCentre);
    InputEventBus::Reset();
    // Reset releases both targets, each with its own remembered message: the press at 540 for a
    // and the last drag start at 924 for b.
    EXPECT_THAT(calls_, ElementsAre("a.PointDown (540, 960)", "a.PointUp (540, 960)", "b.DragEnd (924, 960)"));
    EXPECT_EQ(InputEventBus::PointTarget(), nullptr);
    EXPECT_EQ(InputEventBus::DragTarget(), nullptr);
}

TEST_F(InputEventBusTest, SwitchingTheBusOffDuringADragDropsTheTargetsSilently) {
    Handle(Sprite("a", {0, 0}));
    Press(kCentre);
    Send(D::MSG_DragStart, kCentre);
    // Unlike Reset, this sends neither PointUp nor DragEnd. A handler that keeps state during a
    // drag is not told that the drag is over.
    InputEventBus::SetActive(false);
    EXPECT_FALSE(InputEventBus::Active());
    EXPECT_EQ(InputEventBus::DragTarget(), nullptr);
    EXPECT_EQ(InputEventBus::PointTarget(), nullptr);
    Send(D::MSG_Drag, kCentre);
    Send(D::MSG_DragEnd, kCentre);
    Send(D::MSG_DragStart, kCentre);
    InputEventBus::SetActive(false);  // again: nothing
    EXPECT_THAT(calls_, ElementsAre("a.PointDown (540, 960)", "a.DragStart (540, 960)"));

    InputEventBus::SetActive(true);
    // The bus listens again but has not restored the old targets, so a new drag start is needed
    // before a drag end can arrive.
    Send(D::MSG_DragStart, kCentre);
    Send(D::MSG_DragEnd, kCentre);
    EXPECT_THAT(calls_, ElementsAre("a.PointDown (540, 960)", "a.DragStart (540, 960)", "a.DragStart (540, 960)",
                                    "a.DragEnd (540, 960)"));
}

TEST_F(InputEventBusTest, AHandlerDestroyedMidDragIsNoTarget) {
    auto a = Sprite("a", {0, 0});
    Handle(a);
    Press(kCentre);
    Send(D::MSG_DragStart, kCentre);
    // Both targets were on this object. From here on they read as null, and the four messages
    // below are dropped without a call or an error.
    Engine::DestroyImmediate(a);
    EXPECT_EQ(InputEventBus::DragTarget(), nullptr);
    EXPECT_EQ(InputEventBus::PointTarget(), nullptr);
    Send(D::MSG_Drag, kCentre);
    Send(D::MSG_PointMove, kCentre);
    Send(D::MSG_DragEnd, kCentre);
    Send(D::MSG_PointUp, kCentre);
    EXPECT_THAT(calls_, ElementsAre("a.PointDown (540, 960)", "a.DragStart (540, 960)"));
    EXPECT_EQ(log().Count(Logger::VeskLogType::Error), 0);
}

TEST_F(InputEventBusTest, LimitersVetoCandidates) {
    Handle(Sprite("low", {0, 0}, 1, 1));
    Handle(Sprite("high", {0, 0}, 1, 2));
    // Each kind of gesture has its own limiter. This one vetoes high for presses only, so the
    // click further down still reaches it.
    InputEventBus::SetPointDownLimiter([](const GO& go) { return go->name() != "high"; });
    // A limiter that throws counts as a veto. The drag start is refused for both sprites, which
    // gives the two logged errors and no DragStart call.
    InputEventBus::SetDragLimiter([](const GO&) -> bool { throw std::runtime_error("no"); });
    Press(kCentre);
    Send(D::MSG_Click, kCentre);
    Send(D::MSG_DragStart, kCentre);
    EXPECT_THAT(calls_, ElementsAre("low.PointDown (540, 960)", "high.Click (540, 960)"));
    EXPECT_EQ(log().Count(Logger::VeskLogType::Error, "Input event limiter error : no"), 2);
    EXPECT_TRUE(InputEventBus::PointDownLimiter());
    EXPECT_FALSE(InputEventBus::ClickLimiter());
}

// One row per callback: the message names the test instance, the callback selects what is made to
// throw, and the text is the start of the expected log entry.
struct FailureCase {
    const char* message;
    const char* callback;
    const char* text;
};

class FailingHandlers : public InputEventBusTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingHandlers, AreLoggedAndTheRoutingGoesOn) {
    auto a = Sprite("a", {0, 0});
    auto handler = Handle(a);
    // The return type must be written out: a body that only throws would deduce void, while the
    // accepting callbacks return bool.
    auto throwing = [](MsgData&) -> bool { throw std::runtime_error("boom"); };
    auto throwingToo = [](MsgData&) { throw std::runtime_error("boom"); };
    const std::string callback = GetParam().callback;
    // Only the callback under test is replaced. The other eight keep noting their calls.
    if (callback == "OnPointDown") handler->OnPointDown = throwing;
    if (callback == "OnClick") handler->OnClick = throwing;
    if (callback == "OnDoubleClick") handler->OnDoubleClick = throwing;
    if (callback == "OnDragStart") handler->OnDragStart = throwing;
    if (callback == "OnPointMove") handler->OnPointMove = throwingToo;
    if (callback == "OnPointUp") handler->OnPointUp = throwingToo;
    if (callback == "OnLongPress") handler->OnLongPress = throwingToo;
    if (callback == "OnDrag") handler->OnDrag = throwingToo;
    if (callback == "OnDragEnd") handler->OnDragEnd = throwingToo;
    // Lies behind a at the same spot and takes whatever it is offered. It would show up in the
    // calls if a failure were treated as a refusal.
    Handle(Sprite("behind", {0, 0}, 1, -1));

    Press(kCentre);
    // The drag starts while the press is held, so both targets are set and each of the nine
    // callbacks is due exactly once by the end of the sequence.
    Send(D::MSG_DragStart, kCentre);
    Send(D::MSG_PointMove, kCentre);
    Send(D::MSG_LongPress, kCentre);
    Send(D::MSG_Drag, kCentre);
    Send(D::MSG_Click, kCentre);
    Send(D::MSG_DoubleClick, kCentre);
    Send(D::MSG_PointUp, kCentre);
    Send(D::MSG_DragEnd, kCentre);

    // Exactly one entry, as each gesture is sent once and the failure does not make the bus try
    // again.
    EXPECT_EQ(log().Count(Logger::VeskLogType::Error, std::string(GetParam().text) + "boom"), 1);
    for (const auto& call : calls_) EXPECT_THAT(call, ::testing::StartsWith("a.")) << "a failure counts as taken";
    EXPECT_EQ(InputEventBus::PointTarget(), nullptr) << "cleared after the release, failing or not";
    EXPECT_EQ(InputEventBus::DragTarget(), nullptr);
}

// The last argument turns the message field into the instance name, so these must stay unique and
// purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, FailingHandlers,
    ::testing::Values(FailureCase{"PointDown", "OnPointDown", "On point down event error : "},
                      FailureCase{"Click", "OnClick", "On click event error : "},
                      FailureCase{"DoubleClick", "OnDoubleClick", "On double click event error : "},
                      FailureCase{"DragStart", "OnDragStart", "On drag start event error : "},
                      FailureCase{"PointMove", "OnPointMove", "On point move event error : "},
                      FailureCase{"PointUp", "OnPointUp", "On point up event error : "},
                      FailureCase{"LongPress", "OnLongPress", "On long press event error : "},
                      FailureCase{"Drag", "OnDrag", "On drag event error : "},
                      FailureCase{"DragEnd", "OnDragEnd", "On drag end event error : "}),
    [](const auto& param) { return std::string(param.param.message); });

TEST_F(InputEventBusTest, AMessageWithoutPositionsReadsAsTheOrigin) {
    Handle(Sprite("a", {0, 0}));
    D::Msg().SendMsg(D::MSG_PointDown);
    // The 2D hit test goes by the world position, which also reads as (0, 0), where the sprite is.
    // Screen (0, 0) by itself would be about world (-2.8, -5), far off the sprite.
    EXPECT_THAT(calls_, ElementsAre("a.PointDown (0, 0)"));
    EXPECT_TRUE(log().ContainsPart(Logger::VeskLogType::Error, "MsgData(PointDown@InputEventBus).scenePos not found"));
}

// End to end ------------------------------------------------------------------

TEST_F(InputEventBusTest, AStartedHandlerSetsTheBusUpAndATapReachesIt) {
    // Throws away what SetUp prepared, including the link between bus and dispatcher, so that only
    // the handler's start can establish it again.
    InputEventBus::state() = {};
    D::state() = {};
    auto tile = Sprite("tile", {1, 1});
    Handle(tile);
    StepFrames(1);  // the handler starts
    EXPECT_TRUE(D::Msg().HasListener(D::MSG_Click));
    const Vector2 at = screenOf({1, 1});
    // Down and up are each followed by a frame of their own, so that the dispatcher sees them as
    // two steps. The release is delivered before the click it completes.
    Engine::InputDevice::TouchDown(0, at);
    StepFrames(1, kFrame);
    Engine::InputDevice::TouchUp(0, at);
    StepFrames(1, kFrame);
    // World (1, 1) is 192 pixels right of and above the centre: (540 + 192, 960 + 192) = (732,
    // 1152).
    EXPECT_THAT(calls_, ElementsAre("tile.PointDown (732, 1152)", "tile.PointUp (732, 1152)", "tile.Click (732, 1152)"));
}

TEST_F(InputEventBusTest, CopiesHaveAHandlerWithoutCallbacks) {
    auto tile = Sprite("tile", {0, 0});
    Handle(tile);
    auto copy = Engine::Instantiate(tile);
    ASSERT_TRUE(copy);
    auto copied = copy->GetComponent<InputEventHandler>();
    ASSERT_TRUE(copied);
    // The component is copied but its callbacks are not, so code that instantiates an object has
    // to set them on the copy.
    EXPECT_FALSE(copied->OnPointDown);
    EXPECT_FALSE(engineLog().Contains(Engine::LogSeverity::Error, "Can't copy"));
    EXPECT_TRUE(Engine::ComponentRegistry::Contains("InputEventHandler"));
}

TEST_F(InputEventBusTest, AFreshStateOrDispatcherIsListenedToAgain) {
    Handle(Sprite("a", {0, 0}));
    Press(kCentre);
    InputEventBus::state() = {};
    // Not just a query: using the bus also connects the fresh state to the dispatcher.
    EXPECT_TRUE(InputEventBus::Active());
    EXPECT_EQ(InputEventBus::PointTarget(), nullptr) << "a fresh state has no target";
    Press(kCentre);
    // One further call for the second press, not two, so the handler is not notified twice after
    // the state was replaced.
    EXPECT_THAT(calls_, ElementsAre("a.PointDown (540, 960)", "a.PointDown (540, 960)"));

    D::state() = {};
    Press(kCentre);  // a new dispatcher, which the bus has not used yet
    EXPECT_EQ(calls_.size(), 2u);
    // Called for its side effect, the result does not matter. Until the bus is used, presses on
    // the new dispatcher go unheard, as the unchanged count of 2 shows.
    InputEventBus::Active();
    Press(kCentre);
    EXPECT_EQ(calls_.size(), 3u) << "the bus's next use listens to the new dispatcher";
}

} // namespace
} // namespace Tech::Vesk::Client::Input
