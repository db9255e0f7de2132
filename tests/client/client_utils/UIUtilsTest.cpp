/*
 * Covers colour text, canvas coordinates, root canvas lookup, pointer hits and shortcuts on UI
 * rectangles. The fixture builds one overlay canvas with a panel at a known offset, and expected
 * positions follow from adding or subtracting the screen's centre (540, 960). Layout results are
 * read only after Canvas::ForceUpdateCanvases(), so tests that add children and then measure them
 * call it again. Null objects are passed as well and should give neutral results.
 */
#include "client/client_utils/UIUtils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "client/client_utils/UIExtension.h"
#include "common/EngineFixture.h"
#include "engine/CanvasRenderer.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/GraphicRaycaster.h"

namespace Tech::Vesk::Client::Utils {
namespace {

using Engine::Canvas;
using Engine::Color;
using Engine::GameObject;
using Engine::Rect;

::testing::AssertionResult Near(Rect actual, Rect expected) {
    if (std::fabs(actual.x - expected.x) < 1e-3f && std::fabs(actual.y - expected.y) < 1e-3f &&
        std::fabs(actual.width - expected.width) < 1e-3f && std::fabs(actual.height - expected.height) < 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString() << " is not " << expected.ToString();
}

TEST(UIUtilsColourTest, ColoursAsHexadecimalText) {
    // Channels are scaled by 255 and written in the order red, green, blue, alpha: 0.2 * 255 = 51
    // is 33 in hexadecimal, and 0.8 * 255 = 204 is CC.
    struct {
        Color color;
        const char* hex;
    } cases[] = {
        {Color(1, 1, 1, 1), "FFFFFFFF"},
        {Color(0, 0, 0, 0), "00000000"},
        {Color(0.5f, 0.5f, 0.5f, 1), "808080FF"},                 // 127.5 rounds to the even 128
        {Color(0.2f, 0.4f, 0.6f, 0.8f), "336699CC"},
        {Color(2, -1, 0, 1), "FF0000FF"},                          // held to 0..255
    };
    for (const auto& c : cases) EXPECT_EQ(UIUtils::ColorToHex(c.color), c.hex) << c.color.ToString();

    for (const auto& c : cases) {
        // The held-back colour cannot return to 2 and -1, so it is left out of the round trip.
        if (c.color.r > 1 || c.color.g < 0) continue;
        const Color back = UIUtils::HexToColor(UIUtils::ColorToHex(c.color));
        // Rounding to a byte moves a channel by at most half a step, so one whole step of 1/255 is
        // ample.
        EXPECT_NEAR(back.r, c.color.r, 1.0f / 255);
        EXPECT_NEAR(back.g, c.color.g, 1.0f / 255);
        EXPECT_NEAR(back.b, c.color.b, 1.0f / 255);
        EXPECT_NEAR(back.a, c.color.a, 1.0f / 255);
    }
    // The first eight digits are read and the rest is ignored; 80 is 128, hence the alpha of 128 /
    // 255.
    EXPECT_EQ(UIUtils::HexToColor("ff000080ignored"), Color(1, 0, 0, 128.0f / 255.0f)) << "lower case, extra text";
    EXPECT_THROW(UIUtils::HexToColor("FFFFFF"), std::invalid_argument) << "six digits";
    EXPECT_THROW(UIUtils::HexToColor("FFFFFFGG"), std::invalid_argument);
}

// An overlay canvas over the default 1080 x 1920 screen, with a panel
// 100 x 50 whose pivot sits 10 right and 20 up of the screen's centre.
class UIUtilsTest : public Testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        canvasObject = GameObject::Create("canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        panel = rect(canvasObject, "panel", {10, 20}, {100, 50});
        // Brings the canvas layout up to date before a test reads any rectangle.
        Canvas::ForceUpdateCanvases();
    }
    static std::shared_ptr<GameObject> rect(const std::shared_ptr<GameObject>& parent, const char* name, Vector2 at,
                                            Vector2 size) {
        auto go = GameObject::Create(name);
        // With false the new object keeps its local values and does not hold on to its world
        // position, so the position set below counts from the parent.
        go->SetParent(parent, false);
        auto& rt = go->AddRectTransform();
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        return go;
    }
    std::shared_ptr<GameObject> canvasObject;
    std::shared_ptr<Canvas> canvas;
    std::shared_ptr<GameObject> panel;
};

TEST_F(UIUtilsTest, RectanglesInCanvasCoordinates) {
    // Canvas coordinates have their origin at the centre, so the lower left corner is at minus
    // half the size.
    EXPECT_TRUE(Near(UIUtils::GetCanvasRect(canvas), Rect(-540, -960, 1080, 1920)));
    // The panel's pivot is its middle: 10 - 50 = -40 and 20 - 25 = -5.
    EXPECT_TRUE(Near(UIUtils::GetCanvasRect(canvas, panel, false), Rect(-40, -5, 100, 50)));
    // A child reaching beyond the panel widens the recursive rectangle; an
    // inactive one does not.
    auto wide = rect(panel, "wide", {100, 0}, {20, 10});
    // Placed far below, so that counting it by mistake would change both y and the height.
    auto hidden = rect(panel, "hidden", {0, -500}, {10, 10});
    hidden->SetActive(false);
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(Near(UIUtils::GetCanvasRect(canvas, panel, true), Rect(-40, -5, 160, 50)));
    EXPECT_TRUE(Near(UIExtension::GetCanvasRect(panel, true), Rect(-40, -5, 160, 50)));
    EXPECT_TRUE(Near(UIUtils::GetCanvasRect(nullptr, panel, false), Rect()));
}

TEST_F(UIUtilsTest, ScreenPositionsInCanvasesAndRectangles) {
    // Subtracting the screen's centre gives 550 - 540 = 10 and 985 - 960 = 25. Relative to the
    // panel at (10, 20), the next case leaves (0, 5).
    EXPECT_EQ(UIUtils::ScreenPosToUIPos(canvas, {550, 985}), Vector2(10, 25));
    EXPECT_EQ(UIUtils::ScreenPosToUIPos(canvas, {550, 985}, panel), Vector2(0, 5));
    EXPECT_EQ(UIUtils::GetMouseCanvasPos(canvas), Vector2(-540, -960)) << "the mouse at the screen's origin";
    EXPECT_EQ(UIUtils::ScreenPosToUIPos(nullptr, {1, 1}), Vector2(0, 0));

    auto inner = rect(panel, "inner", {5, 5}, {10, 10});
    Canvas::ForceUpdateCanvases();
    // The walk adds the world x and y of inner (555, 985) and panel (550, 980).
    EXPECT_EQ(UIUtils::LocalToCanvasPos(canvas, {1, 2}, inner), Vector2(1106, 1967));
    EXPECT_EQ(UIUtils::CanvasToLocalPos(canvas, {1106, 1967}, inner), Vector2(1, 2));
}

TEST_F(UIUtilsTest, RootCanvasesFromAnyObject) {
    auto nestedObject = rect(panel, "nested", {0, 0}, {10, 10});
    auto nested = nestedObject->AddComponent<Canvas>();
    auto leaf = rect(nestedObject, "leaf", {0, 0}, {1, 1});
    // The search has to pass the nested canvas, which is nearer to the leaf, and go on to the
    // topmost one.
    EXPECT_EQ(UIUtils::GetRootCanvas(leaf), canvas);
    EXPECT_EQ(UIUtils::GetRootCanvas(nestedObject), canvas) << "a nested canvas is not a root";
    EXPECT_EQ(UIUtils::GetRootCanvas(canvasObject), canvas);
    EXPECT_EQ(UIExtension::GetRootCanvas(leaf), canvas);
    EXPECT_EQ(UIUtils::GetRootCanvas(GameObject::Create("loose")), nullptr);
    EXPECT_EQ(UIUtils::GetRootCanvas(nullptr), nullptr);
}

TEST_F(UIUtilsTest, PointersOverUIElements) {
    panel->AddComponent<Engine::Graphic>();
    // The steps build on one another: the same point misses until an event system exists, and only
    // then does the graphic on the panel count.
    EXPECT_FALSE(UIUtils::IsPointerOverUIObject(Vector2{550, 980})) << "no event system";
    GameObject::Create("events")->AddComponent<Engine::EventSystem>();
    EXPECT_TRUE(UIUtils::IsPointerOverUIObject(Vector2{550, 980}));
    EXPECT_FALSE(UIUtils::IsPointerOverUIObject(Vector2{10, 10}));

    EXPECT_FALSE(UIUtils::IsPointerOverUIObject(canvas, {550, 980})) << "the canvas has no graphic raycaster";
    // The overload that takes a canvas asks that canvas's own raycaster, so it misses until one is
    // added, although the overload without a canvas already hits.
    canvasObject->AddComponent<Engine::GraphicRaycaster>();
    EXPECT_TRUE(UIUtils::IsPointerOverUIObject(canvas, {550, 980}));
    auto other = GameObject::Create("other")->AddComponent<Canvas>();
    other->gameObject()->AddComponent<Engine::GraphicRaycaster>();
    EXPECT_FALSE(UIUtils::IsPointerOverUIObject(other, {550, 980})) << "the panel is not on that canvas";
}

TEST_F(UIUtilsTest, ScreenPixelsInCentimetres) {
    // 440 pixels at 440 dots an inch are one inch, or 2.54 cm.
    EXPECT_FLOAT_EQ(UIUtils::ScreenPixels2Cm(440), 2.54f) << "the default screen has 440 dots an inch";
}

TEST_F(UIUtilsTest, ExtensionShortcutsOnARectangle) {
    EXPECT_EQ(UIExtension::ToUIRect(panel), panel->rectTransform());
    EXPECT_EQ(UIExtension::ToUIRect(GameObject::Create("plain")), nullptr);
    EXPECT_EQ(UIExtension::ToUIRect(nullptr), nullptr);
    UIExtension::SetPos(panel, 3, 4);
    UIExtension::SetSize(panel, 30, 40);
    EXPECT_EQ(UIExtension::GetPos(panel), Vector2(3, 4));
    EXPECT_EQ(UIExtension::GetSize(panel), Vector2(30, 40));
    // Reading the transform directly shows that SetPos and GetPos work on the anchored position
    // and don't merely agree with each other.
    EXPECT_EQ(panel->rectTransform()->anchoredPosition, Vector2(3, 4));
    EXPECT_EQ(UIExtension::GetPos(nullptr), Vector2(0, 0));

    EXPECT_EQ(UIExtension::GetAlpha(panel), 1) << "drawn unchanged without a canvas renderer";
    // The panel has no canvas renderer yet; setting the alpha adds one, which the lookup below
    // relies on.
    UIExtension::SetAlpha(panel, 0.25f);
    const auto renderer = panel->GetComponent<Engine::CanvasRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->alpha(), 0.25f);
    EXPECT_EQ(UIExtension::GetAlpha(panel), 0.25f);
    // A null object reads as 0, unlike an object without a renderer, which reads as 1. Setting the
    // alpha of null does nothing.
    EXPECT_EQ(UIExtension::GetAlpha(nullptr), 0);
    UIExtension::SetAlpha(nullptr, 1);
}

} // namespace
} // namespace Tech::Vesk::Client::Utils
