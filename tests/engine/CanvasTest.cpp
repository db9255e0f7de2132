/*
 * Checks where canvases and the rectangles under them land in the world, and how screen points map
 * back into those rectangles. Each test builds a small tree, runs the layout by stepping a frame
 * or calling ForceUpdateCanvases, and then reads transforms and rectangles. The layout has to run
 * again after a change, as positions are read from its last result. On an overlay canvas one world
 * unit is one pixel, so the default 1080 x 1920 screen puts the canvas pivot at (540, 960).
 */
#include "engine/Canvas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "UIFixture.h"
#include "engine/Application.h"
#include "engine/RectTransformUtility.h"

namespace EngineTests {
namespace {

using Engine::Canvas;
using Engine::GameObject;
using Engine::Rect;
using Engine::RectTransformUtility;
using Engine::Vector2;
using Engine::Vector3;

MATCHER_P(Near, expected, "") {
    return std::abs(arg.x - expected.x) < 1e-3f && std::abs(arg.y - expected.y) < 1e-3f &&
           std::abs(arg.z - expected.z) < 1e-3f;
}

// Compares position and size, each within 0.001.
MATCHER_P(NearRect, expected, "") {
    return std::abs(arg.x - expected.x) < 1e-3f && std::abs(arg.y - expected.y) < 1e-3f &&
           std::abs(arg.width - expected.width) < 1e-3f && std::abs(arg.height - expected.height) < 1e-3f;
}

// One tree to build and the place its measured object must take. The builder receives the canvas's
// object and may return that same object, as the first case does.
struct LayoutCase {
    const char* label;
    // Builds a tree under the overlay canvas and returns the object measured.
    std::function<std::shared_ptr<GameObject>(const std::shared_ptr<GameObject>& canvas)> build;
    Vector3 world;  // the object's pivot in the world (= screen pixels for an overlay)
    Rect rect;      // its rectangle around the pivot
};

// Also serves the plain TEST_F tests below, which have no parameter and so must not call GetParam.
class Layout : public UIFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, PivotsLandAtTheirAnchorsPlusTheAnchoredPosition) {
    auto canvas = MakeCanvas("Canvas");
    auto probe = GetParam().build(canvas->gameObject());
    StepFrames(1);  // the player lays the canvases out at the start of the frame
    EXPECT_THAT(probe->transform().position(), Near(GetParam().world));
    EXPECT_THAT(RectTransformUtility::GetRect(*probe), NearRect(GetParam().rect));
}

// An element's pivot lies at its anchor point in the parent plus the anchored position. The
// centred case gives 540 + 10 and 960 + 20. Rectangles are expressed around the pivot, so a
// centred 100 x 50 starts at (-50, -25).
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        LayoutCase{"theCanvasCoversTheScreen", [](auto canvas) { return canvas; }, {540, 960, 0},
                   {-540, -960, 1080, 1920}},
        LayoutCase{"centred", [](auto canvas) { return UIFixture::MakeRect(canvas, "probe", {10, 20}, {100, 50}); },
                   {550, 980, 0}, {-50, -25, 100, 50}},
        LayoutCase{"bottomLeftCorner",
                   [](auto canvas) {
                       auto go = UIFixture::MakeRect(canvas, "probe", {5, 5}, {10, 10});
                       auto* rt = go->rectTransform();
                       // With anchors and pivot in the corner, the anchored position counts from
                       // the screen's corner and the rectangle starts at the pivot.
                       rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
                       return go;
                   },
                   {5, 5, 0}, {0, 0, 10, 10}},
        LayoutCase{"stretchedThenTopRight",
                   [](auto canvas) {
                       // With anchors spread over the whole parent, the size is added to the
                       // parent's: -20 leaves 1060 x 1900 centred on (540, 960). The panel's top
                       // right corner, where the probe sits, is then 540 + 530 = 1070 and 960 +
                       // 950 = 1910.
                       auto panel = UIFixture::MakeRect(canvas, "panel", {0, 0}, {-20, -20});
                       panel->rectTransform()->anchorMin = {0, 0};
                       panel->rectTransform()->anchorMax = {1, 1};
                       auto go = UIFixture::MakeRect(panel, "probe", {0, 0}, {10, 10});
                       auto* rt = go->rectTransform();
                       rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
                       return go;
                   },
                   {1070, 1910, 0}, {-10, -10, 10, 10}},
        LayoutCase{"stretchedWidth",
                   [](auto canvas) {
                       // Stretches in width but not in height: 1080 - 80 = 1000 wide and 200 high.
                       // Both anchors are at the top, so the pivot's height is 1920 - 100 = 1820.
                       auto go = UIFixture::MakeRect(canvas, "probe", {0, -100}, {-80, 200});
                       go->rectTransform()->anchorMin = {0, 1};
                       go->rectTransform()->anchorMax = {1, 1};
                       return go;
                   },
                   {540, 1820, 0}, {-500, -100, 1000, 200}},
        LayoutCase{"underAPlainObject",
                   [](auto canvas) {
                       // A parent without a rectangle has nothing to anchor to, so the probe is
                       // offset from the parent's own position: 540 + 100 + 1 and 960 + 2.
                       auto plain = GameObject::Create("plain");
                       plain->SetParent(canvas, false);
                       plain->transform().setLocalPosition({100, 0, 0});
                       return UIFixture::MakeRect(plain, "probe", {1, 2}, {4, 4});
                   },
                   {641, 962, 0}, {-2, -2, 4, 4}},
        LayoutCase{"scaledParent",
                   [](auto canvas) {
                       auto panel = UIFixture::MakeRect(canvas, "panel", {0, 0}, {200, 200});
                       // The scale doubles the probe's offset on the screen, 540 + 2 x 10 = 560,
                       // while its rectangle stays 4 x 4 in its own units.
                       panel->transform().setLocalScale({2, 2, 1});
                       return UIFixture::MakeRect(panel, "probe", {10, 0}, {4, 4});
                   },
                   {560, 960, 0}, {-2, -2, 4, 4}}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(Layout, TheCanvasFollowsTheScreenAndZStaysTheElementsOwn) {
    auto canvas = MakeCanvas("Canvas");
    auto probe = MakeRect(canvas->gameObject(), "probe", {0, 0}, {10, 10});
    // The layout must overwrite x and y from the anchors but leave z alone.
    probe->transform().setLocalPosition({123, 456, 7});
    Canvas::ForceUpdateCanvases();
    EXPECT_THAT(probe->transform().localPosition(), Near(Vector3{0, 0, 7}));
    Engine::Screen::SetResolution(1920, 1080);
    Canvas::ForceUpdateCanvases();
    EXPECT_THAT(probe->transform().position(), Near(Vector3{960, 540, 7}));
    EXPECT_EQ(canvas->pixelRect(), (Rect{0, 0, 1920, 1080}));
}

TEST_F(Layout, ACameraCanvasFillsTheCamerasView) {
    auto camera = MakeCamera("Camera", true);  // at z = -10, 5 units up and down
    auto canvas = MakeCanvas("Canvas", camera);
    // The camera at z = -10 puts the canvas at z = 10. Its 1920 pixels of height are fitted to 10
    // units, 192 a unit, so the probe's 540 pixels become 2.8125.
    canvas->setPlaneDistance(20);
    auto probe = MakeRect(canvas->gameObject(), "probe", {540, 0}, {10, 10});
    Canvas::ForceUpdateCanvases();
    EXPECT_THAT(Require(canvas->gameObject())->transform().position(), Near(Vector3{0, 0, 10}));
    EXPECT_THAT(probe->transform().position(), Near(Vector3{2.8125f, 0, 10})) << "the right edge of the view";
    EXPECT_THAT(camera->WorldToScreenPoint(probe->transform().position()), Near(Vector3{1080, 960, 20}));

    auto perspective = MakeCamera("Perspective", false);
    perspective->setFieldOfView(90);
    Require(perspective->gameObject())->transform().setLocalEulerAngles({0, 90, 0});  // looking along +X
    canvas->setWorldCamera(perspective);
    Canvas::ForceUpdateCanvases();
    // Looking along +X from (0, 0, -10), a plane distance of 20 leads to x = 20. The canvas is
    // turned and scaled to the new view, so the probe stays on its right edge.
    EXPECT_THAT(Require(canvas->gameObject())->transform().position(), Near(Vector3{20, 0, -10}));
    EXPECT_THAT(perspective->WorldToScreenPoint(probe->transform().position()), Near(Vector3{1080, 960, 20}));
    EXPECT_EQ(canvas->renderCamera(), perspective);

    Engine::DestroyImmediate(perspective->gameObject());
    EXPECT_EQ(canvas->renderCamera(), nullptr) << "no live camera: laid out as an overlay";
    // The layout runs again because losing the camera brings the canvas back to pixel units, with
    // the probe at 540 + 540 = 1080.
    Canvas::ForceUpdateCanvases();
    EXPECT_THAT(probe->transform().position(), Near(Vector3{1080, 960, 0}));
}

TEST_F(Layout, OnlyTheRootCanvasIsPlaced) {
    auto root = MakeCanvas("Root");
    auto nested = Require(MakeRect(root->gameObject(), "Nested", {100, 0}, {50, 50}, false)->AddComponent<Canvas>());
    EXPECT_TRUE(root->isRootCanvas());
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), root);
    Canvas::ForceUpdateCanvases();
    // The nested canvas is laid out like an ordinary element, 100 to the right of the centre, and
    // keeps its 50 x 50 size instead of covering the screen.
    EXPECT_THAT(Require(nested->gameObject())->transform().position(), Near(Vector3{640, 960, 0}));
    EXPECT_THAT(RectTransformUtility::GetRect(*nested->gameObject()), NearRect(Rect{-25, -25, 50, 50}));
}

TEST_F(Layout, ScreenPointsMapIntoTurnedAndScaledRectangles) {
    auto canvas = MakeCanvas("Canvas");
    auto probe = MakeRect(canvas->gameObject(), "probe", {0, 0}, {100, 20});
    // Turned by 90 degrees and doubled, the 100 x 20 rectangle covers x from 520 to 560 and y from
    // 860 to 1060 on the screen.
    probe->transform().setLocalEulerAngles({0, 0, 90});
    probe->transform().setLocalScale({2, 2, 1});
    Canvas::ForceUpdateCanvases();
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*probe, {540, 1000}, nullptr, local));
    // The screen point is 40 above the pivot. Undoing the turn makes that 40 along the rectangle's
    // own x, and undoing the scale makes it 20. The result is widened to a Vector3 because Near
    // also compares z.
    EXPECT_THAT(Vector3(local), Near(Vector3{20, 0, 0}));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*probe, {540, 1055}, nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*probe, {540, 1061}, nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*probe, {565, 960}, nullptr));

    const auto corners = RectTransformUtility::GetWorldCorners(*probe);
    // Corner 0 is the rectangle's own bottom left, (-50, -10), which the turn carries to the lower
    // right on the screen. Corner 2 is the opposite one.
    EXPECT_THAT(corners[0], Near(Vector3{560, 860, 0}));
    EXPECT_THAT(corners[2], Near(Vector3{520, 1060, 0}));

    auto edgeOn = MakeRect(canvas->gameObject(), "edgeOn", {0, 0}, {100, 100});
    // Seen edge-on, the rectangle's plane runs along the viewing ray, so there is no single point
    // of intersection and the call reports failure.
    edgeOn->transform().setLocalEulerAngles({0, 90, 0});
    Canvas::ForceUpdateCanvases();
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*edgeOn, {540, 960}, nullptr, local));
}

TEST_F(Layout, RectangleEdgesFollowTheRectRule) {
    auto canvas = MakeCanvas("Canvas");
    auto probe = MakeRect(canvas->gameObject(), "probe", {0, 0}, {100, 100});
    Canvas::ForceUpdateCanvases();
    // The rectangle spans 490 to 590 and 910 to 1010. Leaving the maximum edges out means that a
    // point on the border of two touching rectangles belongs to just one of them.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*probe, {490, 910}, nullptr)) << "minimum edges in";
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*probe, {590, 960}, nullptr)) << "maximum edges out";
    // An object without a rectangle contains no point.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*GameObject::Create("plain"), {0, 0}, nullptr));
}

} // namespace
} // namespace EngineTests
