// Cameras rendering into targets and onto the screen, their clear flags,
// viewports and sorting, and the screen composed with its canvases.

#include <gtest/gtest.h>

#include <cmath>

#include "UIFixture.h"
#include "common/ReferenceImage.h"
#include "engine/Application.h"
#include "engine/Graphics.h"
#include "engine/CanvasRenderer.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/RectTransformUtility.h"
#include "engine/Rendering.h"
#include "engine/SpriteRenderer.h"

namespace EngineTests {
namespace {

using Engine::Camera;
using Engine::Color;
using Engine::Color32;
using Engine::GameObject;
using Engine::Rect;
using Engine::RenderTexture;
using Engine::Sprite;
using Engine::SpriteRenderer;
using Engine::Texture2D;
using Engine::Vector2;
using Engine::Vector3;
using Tech::Vesk::Testing::ComparePng;
using Tech::Vesk::Testing::ReferenceImage;

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};

// Small scenes are rendered and compared with pictures painted by hand in a ReferenceImage, or
// probed at single pixels. Coordinates run from the bottom-left corner, and the 64 x 48 screen
// puts the centre of a canvas at pixel (32, 24), from which the expected places of its elements
// are worked out.
class CameraRenderTest : public UIFixture {
protected:
    void Configure(Engine::PlayerConfig& config) override {
        config.screenWidth = 64;
        config.screenHeight = 48;
    }

    // A solid w x h texture.
    static std::shared_ptr<Texture2D> solid(int w, int h, Color32 c) {
        auto t = Texture2D::Create(w, h);
        t->SetPixels32(std::vector<Color32>(size_t(w) * size_t(h), c));
        return t;
    }

    // A sprite renderer of a solid w x h texture, pivot at its bottom-left
    // corner, `ppu` texels per world unit.
    std::shared_ptr<SpriteRenderer> sprite(Vector3 at, int w, int h, Color32 c, float ppu = 100) {
        auto go = GameObject::Create("sprite");
        go->transform().setLocalPosition(at);
        auto renderer = Require(go->AddComponent<SpriteRenderer>());
        renderer->setSprite(Sprite::Create(solid(w, h, c), Rect(0, 0, float(w), float(h)), {0, 0}, ppu));
        return renderer;
    }

    // An orthographic camera that shows world (0, 0) at pixel (0, 0) and 100
    // pixels per world unit on the 64 x 48 screen.
    std::shared_ptr<Camera> flatCamera() {
        // The orthographic size is half the view's height: 0.24 gives 0.48 units over 48 pixels,
        // hence 100 pixels a unit. The position (0.32, 0.24) is half the view, which moves world
        // (0, 0) into the corner. Sprites at the default 100 texels a unit therefore cover one
        // pixel per texel.
        auto camera = MakeCamera("camera");
        Require(camera->gameObject())->transform().setLocalPosition({0.32f, 0.24f, -10});
        camera->setOrthographicSize(0.24f);
        camera->setBackgroundColor(Color(0, 1, 0, 1));
        return camera;
    }

    // ReadPixels reads from the active render texture, so the target is made active first. The
    // active texture is reset afterwards so that later work does not keep using this target.
    static std::shared_ptr<Texture2D> readBack(const std::shared_ptr<RenderTexture>& target) {
        RenderTexture::setActive(target);
        auto texture = Texture2D::Create(target->width(), target->height());
        texture->ReadPixels(Rect(0, 0, float(target->width()), float(target->height())), 0, 0);
        RenderTexture::setActive(nullptr);
        return texture;
    }

    // Blends instead of overwriting: an alpha of 255 replaces the pixel, while 128 mixes about
    // half of the colour into what was painted before. Calls must therefore follow the drawing
    // order of the scene.
    static void fill(ReferenceImage& image, int x0, int y0, int w, int h, Color32 c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) image.Blend(x, y, c);
    }
};

TEST_F(CameraRenderTest, AnOrthographicCameraShowsItsViewOnTheScreen) {
    flatCamera();
    sprite({0.10f, 0.05f, 0}, 16, 16, kRed);
    auto blue = sprite({0.18f, 0.09f, 0}, 16, 8, kBlue);
    // Half alpha becomes 128 in the expected picture, as 0.5 x 255 = 127.5 is rounded up. The blue
    // sprite overlaps the red one, so the blend is checked over both red and green.
    blue->setColor(Color(1, 1, 1, 0.5f));
    ReferenceImage expected(64, 48, {0, 255, 0, 255});
    fill(expected, 10, 5, 16, 16, kRed);
    fill(expected, 18, 9, 16, 8, {0, 0, 255, 128});
    // No frame has been stepped; the capture itself has to render the cameras.
    auto shot = Engine::ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_TRUE(shot);
    auto diff = ComparePng(shot->EncodeToPNG(), expected.Png(), "camera-orthographic");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ, see " << diff.where;
}

TEST_F(CameraRenderTest, APerspectiveCameraScalesByDistanceAndClipsNearAndFar) {
    auto camera = MakeCamera("eye", false);
    Require(camera->gameObject())->transform().setLocalPosition({0, 0, 0});
    camera->setFieldOfView(90);  // 24 pixels per unit at distance 1 on a 48-pixel-high screen
    camera->setBackgroundColor(Color(0, 0, 0, 1));
    // 12 texels a unit: at distance 2, 12 pixels a unit, one per texel.
    auto near = sprite({0, 0, 2}, 12, 12, kRed, 12);
    near->sprite()->texture()->setFilterMode(Engine::FilterMode::Point);
    // At distance 0.1 a unit spans 240 pixels, so this sprite would fill the lower left quarter of
    // the screen if it were not clipped.
    sprite({-1, -1, 0.1f}, 12, 12, kBlue, 12);   // nearer than the near plane
    sprite({-1, -1, 2000}, 12, 12, kBlue, 12);   // beyond the far plane
    ReferenceImage expected(64, 48, {0, 0, 0, 255});
    // World (0, 0) lies at the screen's centre, and the sprite is 12 texels at 12 a unit, one unit
    // wide, which makes 12 pixels at distance 2.
    fill(expected, 32, 24, 12, 12, kRed);
    auto diff = ComparePng(Engine::ScreenCapture::CaptureScreenshotAsTexture()->EncodeToPNG(), expected.Png(),
                           "camera-perspective");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ, see " << diff.where;
    EXPECT_EQ(Engine::Rendering::lastStats().spritesDrawn, 1);
    // The picture alone can't prove the far clipping: at distance 2000 a unit covers 0.012 pixels,
    // so a drawn sprite could go unnoticed. The counters settle it.
    EXPECT_EQ(Engine::Rendering::lastStats().spritesSkipped, 2);
}

TEST_F(CameraRenderTest, TargetsViewportsAndClearFlags) {
    auto camera = flatCamera();
    auto target = RenderTexture::Create(32, 16);
    // Stretching one blue texel over the target gives a known content, so that pixels the camera
    // leaves alone can be recognised.
    Engine::Graphics::Blit(solid(1, 1, kBlue), target);
    camera->setTargetTexture(target);
    camera->setRect(Rect(0.5f, 0, 0.5f, 1));  // the right half of the target
    camera->setOrthographicSize(0.08f);        // 100 pixels a unit on a 16-pixel-high view
    EXPECT_EQ(camera->pixelRect(), Rect(16, 0, 16, 16)) << "the target's size stands for the screen's";
    camera->Render();
    auto pixels = readBack(target);
    // Column 15 is the last one outside the viewport and column 16 the first one inside, so the
    // two checks pin its left edge exactly.
    EXPECT_EQ(pixels->GetPixel(15, 8), kBlue) << "outside the viewport nothing changes";
    EXPECT_EQ(pixels->GetPixel(16, 8), Color32(0, 255, 0, 255)) << "cleared to the background colour";

    // With Nothing, what is there stays and sprites go over it.
    camera->setClearFlags(Engine::CameraClearFlags::Nothing);
    Require(camera->gameObject())->transform().setLocalPosition({0.08f, 0.08f, -10});  // world (0, 0) at the view's corner
    sprite({0.04f, 0.04f, 0}, 4, 4, kRed);
    // Paints over the green left by the first render; otherwise a clear to the background could
    // not be told from old content.
    Engine::Graphics::Blit(solid(1, 1, kBlue), target);
    camera->Render();
    pixels = readBack(target);
    // The view's corner is target pixel (16, 0), so the sprite at 0.04 covers columns 20 to 23 and
    // rows 4 to 7. Column 24 is the first one beside it and must still be blue.
    EXPECT_EQ(pixels->GetPixel(20, 4), kRed);
    EXPECT_EQ(pixels->GetPixel(24, 4), kBlue);

    Engine::DestroyImmediate(target);
    EXPECT_EQ(camera->targetTexture(), nullptr) << "a destroyed target means the screen";
}

TEST_F(CameraRenderTest, TheCamerasTransparencySortOrdersEqualSprites) {
    auto camera = flatCamera();
    // Two overlapping sprites of one order; the lower one was made first.
    sprite({0.10f, 0.10f, 0}, 16, 16, kRed);
    // Red covers pixels 10 to 25 both ways, blue covers columns 14 to 29 and rows 16 to 31, so
    // (20, 20) lies in both and shows which is on top.
    sprite({0.14f, 0.16f, 0}, 16, 16, kBlue);
    // Captures anew on each call, so a changed sort setting is seen by the next check.
    auto colourAt = [&](int x, int y) { return Engine::ScreenCapture::CaptureScreenshotAsTexture()->GetPixel(x, y); };
    EXPECT_EQ(colourAt(20, 20), kBlue) << "equal distances: creation order, the later above";
    // Sorted along +y, as 2D games stack their pieces: higher is farther, drawn first.
    camera->setTransparencySortMode(Engine::TransparencySortMode::CustomAxis);
    // Along this axis blue at 0.16 is farther than red at 0.10, so blue is drawn first and red
    // ends on top, the reverse of creation order.
    camera->setTransparencySortAxis({0, 1, 0});
    EXPECT_EQ(colourAt(20, 20), kRed);
}

TEST_F(CameraRenderTest, CamerasComposeTheScreenByDepthUnderTheOverlays) {
    auto back = flatCamera();
    back->setDepth(5);
    auto front = flatCamera();
    front->setDepth(-1);  // drawn first, so the other covers it
    front->setBackgroundColor(Color(1, 0, 0, 1));
    auto overlay = MakeCanvas("hud");
    auto panel = MakeRect(overlay->gameObject(), "panel", {0, 0}, {20, 10}, false);
    auto image = Require(panel->AddComponent<Engine::Image>());
    image->setColor(Color(0, 0, 1, 0.5f));
    Require(panel->GetComponent<Engine::CanvasRenderer>())->setAlpha(0.5f);
    // No red is expected anywhere: the camera of depth 5 clears the whole screen to green after
    // the one of depth -1 has drawn.
    ReferenceImage expected(64, 48, {0, 255, 0, 255});
    // The image's alpha and the renderer's alpha multiply to 0.25, which is 64 of 255. The 20 x 10
    // panel centred on (32, 24) starts at (22, 19).
    fill(expected, 22, 19, 20, 10, {0, 0, 255, 64});  // alpha 0.5 x 0.5
    auto diff = ComparePng(Engine::ScreenCapture::CaptureScreenshotAsTexture()->EncodeToPNG(), expected.Png(),
                           "screen-compose");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ, see " << diff.where;
}

TEST_F(CameraRenderTest, CanvasElementsDrawInHierarchyOrderAndHideWithTheirCanvas) {
    flatCamera();
    auto hud = MakeCanvas("hud");
    auto under = MakeRect(hud->gameObject(), "under", {-10, 0}, {16, 16}, false);
    auto sprite16 = Sprite::Create(solid(16, 16, kRed), Rect(0, 0, 16, 16));
    Require(under->AddComponent<Engine::Image>())->setSprite(sprite16);
    auto over = MakeRect(hud->gameObject(), "over", {0, 0}, {16, 16}, false);
    Require(over->AddComponent<Engine::Image>())->setColor(Color(0, 0, 1, 1));
    auto hidden = MakeRect(hud->gameObject(), "hidden", {20, 10}, {4, 4}, false);
    Require(hidden->AddComponent<Engine::Image>());
    // The inactive element would lie around (52, 34) and the one under the disabled canvas around
    // (12, 9). The expected picture has plain background at both places, so either one showing up
    // makes the comparison fail.
    hidden->SetActive(false);
    auto nested = MakeRect(hud->gameObject(), "nested", {-20, -15}, {4, 4}, false);
    Require(nested->AddComponent<Engine::Canvas>())->setEnabled(false);
    auto inNested = MakeRect(nested, "inNested", {0, 0}, {4, 4}, false);
    Require(inNested->AddComponent<Engine::Image>());

    ReferenceImage expected(64, 48, {0, 255, 0, 255});
    fill(expected, 14, 16, 16, 16, kRed);   // centred at (22, 24)
    // The two squares share columns 24 to 29, which must be blue because the later sibling is
    // drawn over the earlier one.
    fill(expected, 24, 16, 16, 16, kBlue);  // centred at (32, 24), drawn later
    auto diff = ComparePng(Engine::ScreenCapture::CaptureScreenshotAsTexture()->EncodeToPNG(), expected.Png(),
                           "canvas-order");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ, see " << diff.where;
}

TEST_F(CameraRenderTest, ACameraCanvasIsDrawnByItsCameraOnTheLayersItSees) {
    auto camera = flatCamera();
    // Clears bit 8 and leaves the other layers visible; the element named culled is put on layer 8
    // below.
    camera->setCullingMask(~(1 << 8));
    auto canvas = MakeCanvas("world ui", camera);
    auto seen = MakeRect(canvas->gameObject(), "seen", {0, 0}, {10, 6}, false);
    Require(seen->AddComponent<Engine::Image>())->setColor(Color(1, 0, 0, 1));
    auto culled = MakeRect(canvas->gameObject(), "culled", {20, 0}, {4, 4}, false);
    Require(culled->AddComponent<Engine::Image>());
    culled->setLayer(8);

    // The target has the size of the screen, so the canvas keeps its pixel coordinates: the 10 x 6
    // element centred on (32, 24) starts at (27, 21).
    auto target = RenderTexture::Create(64, 48);
    camera->setTargetTexture(target);
    camera->Render();
    ReferenceImage expected(64, 48, {0, 255, 0, 255});
    fill(expected, 27, 21, 10, 6, kRed);
    auto diff = ComparePng(readBack(target)->EncodeToPNG(), expected.Png(), "camera-canvas");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ, see " << diff.where;
}

TEST_F(CameraRenderTest, AGraphicRaycasterHitsOnlyItsOwnCanvas) {
    auto a = MakeCanvas("a");
    auto b = MakeCanvas("b");
    auto inA = MakeRect(a->gameObject(), "inA", {0, 0}, {20, 20});
    // Lies at the same place as inA on the other canvas, so a raycaster that looked beyond its own
    // canvas would report two hits.
    MakeRect(b->gameObject(), "inB", {0, 0}, {20, 20});
    auto raycaster = Require(a->gameObject()->AddComponent<Engine::GraphicRaycaster>());
    std::vector<Engine::RaycastResult> hits;
    raycaster->Raycast({-1, {32, 24}}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject, inA);
    // Reuses the list that still holds the previous hit, so the empty result also shows that
    // Raycast clears it.
    raycaster->Raycast({-1, {2, 2}}, hits);
    EXPECT_TRUE(hits.empty());
    auto bare = Require(GameObject::Create("bare")->AddComponent<Engine::GraphicRaycaster>());
    bare->Raycast({-1, {32, 24}}, hits);
    EXPECT_TRUE(hits.empty()) << "no canvas on its object";
}

TEST_F(CameraRenderTest, PixelPerfectCanvasesSnapRectanglesToWholePixels) {
    auto canvas = MakeCanvas("hud");
    auto element = MakeRect(canvas->gameObject(), "element", {0.3f, -0.2f}, {10.4f, 6}, false);
    // Lays the canvas out first, because the snapping depends on where the pivot lies on the
    // screen.
    Engine::Canvas::ForceUpdateCanvases();
    using Engine::RectTransformUtility;
    // Without pixel-perfect mode the rectangle comes back unchanged, as it also does for a null
    // canvas at the end of the test.
    EXPECT_EQ(RectTransformUtility::PixelAdjustRect(*element, canvas.get()), RectTransformUtility::GetRect(*element));
    canvas->setPixelPerfect(true);
    // Pivot at (32.3, 23.8): corners (27.1, 20.8) and (37.5, 26.8) on the screen,
    // snapped to (27, 21) and (38, 27), back around the pivot.
    const Rect adjusted = RectTransformUtility::PixelAdjustRect(*element, canvas.get());
    // Measured from the pivot, the left edge is 27 - 32.3 = -5.3 and the bottom edge 21 - 23.8 =
    // -2.8. The width grows from 10.4 to 11 because both edges are rounded on their own, not the
    // size.
    EXPECT_NEAR(adjusted.x, -5.3f, 1e-4f);
    EXPECT_NEAR(adjusted.y, -2.8f, 1e-4f);
    EXPECT_NEAR(adjusted.width, 11, 1e-4f);
    EXPECT_NEAR(adjusted.height, 6, 1e-4f);
    EXPECT_EQ(RectTransformUtility::PixelAdjustRect(*element, nullptr), RectTransformUtility::GetRect(*element));
}

TEST_F(CameraRenderTest, AScreenWithoutSizeGivesNoPicture) {
    // With no pixels to capture, the result is a null texture and a logged error, not an
    // exception.
    Engine::Screen::SetResolution(0, 0);
    EXPECT_EQ(Engine::ScreenCapture::CaptureScreenshotAsTexture(), nullptr);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error, "ScreenCapture: the screen has no size (0x0)"));
}

} // namespace
} // namespace EngineTests
