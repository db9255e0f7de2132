// The scene pass: sprite renderers drawn through a view, compared with
// pictures that the tests draw themselves from the documented rules.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "TestPieces.h"
#include "common/EngineFixture.h"
#include "common/ReferenceImage.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Rendering.h"
#include "engine/SpriteRenderer.h"
#include "engine/internal/Raster.h"

namespace EngineTests {
namespace {

using Tech::Vesk::Testing::EngineFixture;

using Engine::Color;
using Engine::Color32;
using Engine::GameObject;
using Engine::PixelProjection;
using Engine::Rect;
using Engine::Rendering;
using Engine::RenderTexture;
using Engine::Sprite;
using Engine::SpriteRenderer;
using Engine::Texture2D;
using Engine::Vector2;
using Engine::Vector3;
using Tech::Vesk::Testing::ComparePng;
using Tech::Vesk::Testing::ReferenceImage;

constexpr Color32 kBackground{20, 30, 40, 255};

// A view looking down -z at the world's xy plane: 100 pixels per world
// unit, world (0, 0) at the target's bottom-left corner, z as the distance.
PixelProjection flatView(double pixelsPerUnit = 100) {
    PixelProjection view;
    view.m[0][0] = view.m[1][1] = pixelsPerUnit;
    return view;
}

class RenderingTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        target = RenderTexture::Create(64, 48);
        // Left half opaque, right half half-transparent, every texel different.
        atlas = Texture2D::Create(32, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                atlas->SetPixel(x, y, x < 16 ? Color32(uint8_t(x * 15), uint8_t(y * 15), 200, 255)
                                             : Color32(250, uint8_t(x * 7), uint8_t(y * 9), 128));
    }

    std::shared_ptr<SpriteRenderer> sprite(const char* name, Rect rect, Vector2 pivot, Vector3 position,
                                           Vector3 scale = {1, 1, 1}, Vector3 euler = {0, 0, 0}) {
        auto go = GameObject::Create(name);
        go->transform().setLocalPosition(position);
        go->transform().setLocalScale(scale);
        go->transform().setLocalEulerAngles(euler);
        objects.push_back(go);
        auto renderer = go->AddComponent<SpriteRenderer>();
        renderer->setSprite(Sprite::Create(atlas, rect, pivot));
        return renderer;
    }

    // Renders the scene through `view`, returns the target as PNG.
    std::vector<uint8_t> render(const PixelProjection& view, int mask = -1) {
        Rendering::Clear(target, Color(20 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1));
        Rendering::DrawSprites(target, view, mask);
        RenderTexture::setActive(target);
        auto texture = Texture2D::Create(target->width(), target->height());
        texture->ReadPixels(Rect(0, 0, 64, 48), 0, 0);
        RenderTexture::setActive(nullptr);
        return texture->EncodeToPNG();
    }

    // Paints texel (u0 + i, v0 + j) at pixel (x0 + i, y0 + j), i < w, j < h,
    // mirrored in x when `flipX`.
    void paint(ReferenceImage& image, int x0, int y0, int u0, int v0, int w, int h, Color32 tint = {255, 255, 255, 255},
               bool flipX = false) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                image.Blend(x0 + i, y0 + j,
                            ReferenceImage::Tinted(atlas->GetPixel(u0 + (flipX ? w - 1 - i : i), v0 + j), tint));
    }

    std::shared_ptr<RenderTexture> target;
    std::shared_ptr<Texture2D> atlas;
    std::vector<std::shared_ptr<GameObject>> objects;  // in creation order
};

TEST_F(RenderingTest, SpritesDrawBySortingLayerOrderPivotTintAndFlip) {
    const int front = Engine::SortingLayer::Add("Front");
    // Opaque, pivot at the bottom-left corner: pixels [10, 26) x [5, 21).
    sprite("a", {0, 0, 16, 16}, {0, 0}, {0.10f, 0.05f, 0});
    // Half-transparent, centred on (20, 10), tinted, drawn over a by its order.
    auto b = sprite("b", {16, 0, 16, 16}, {0.5f, 0.5f}, {0.20f, 0.10f, 0});
    b->setSortingOrder(1);
    b->setColor(Color(1, 0.5f, 0.25f, 0.8f));
    // In a higher sorting layer: over the order-5 sprite below it although its order is lower.
    auto c = sprite("c", {0, 0, 16, 8}, {1, 1}, {0.34f, 0.40f, 0});
    c->setFlipX(true);
    c->setSortingLayerID(front);
    c->setSortingOrder(-10);
    auto g = sprite("g", {16, 8, 16, 8}, {0, 0}, {0.30f, 0.30f, 0});
    g->setSortingOrder(5);
    // Never drawn: culled layer, disabled renderer, inactive object.
    sprite("culled", {0, 0, 16, 16}, {0, 0}, {0, 0, 0});
    objects.back()->setLayer(8);
    sprite("disabled", {0, 0, 16, 16}, {0, 0}, {0.4f, 0, 0})->setEnabled(false);
    sprite("inactive", {0, 0, 16, 16}, {0, 0}, {0.4f, 0.2f, 0});
    objects.back()->SetActive(false);

    ReferenceImage expected(64, 48, kBackground);
    paint(expected, 10, 5, 0, 0, 16, 16);
    paint(expected, 12, 2, 16, 0, 16, 16, {255, 128, 64, 204});  // tint bytes: round(channel * 255)
    paint(expected, 30, 30, 16, 8, 16, 8);
    // Pivot (1, 1) at (34, 40): the quad spans [18, 34) x [32, 40) unflipped,
    // mirrored about the pivot: [34, 50), texel columns right to left.
    paint(expected, 34, 32, 0, 0, 16, 8, {255, 255, 255, 255}, true);

    auto diff = ComparePng(render(flatView(), ~(1 << 8)), expected.Png(), "sprites-order");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ by up to " << diff.largest << ", see " << diff.where;
    EXPECT_EQ(Rendering::lastStats().spritesDrawn, 4);
}

TEST_F(RenderingTest, EqualOrdersDrawFartherFirstThenInCreationOrder) {
    sprite("near", {0, 0, 16, 16}, {0, 0}, {0.10f, 0.10f, 1});
    sprite("far", {16, 0, 16, 16}, {0, 0}, {0.14f, 0.14f, 5});
    sprite("tieA", {0, 0, 8, 8}, {0, 0}, {0.40f, 0.10f, 0});
    sprite("tieB", {16, 0, 8, 8}, {0, 0}, {0.44f, 0.10f, 0});
    ReferenceImage expected(64, 48, kBackground);
    paint(expected, 14, 14, 16, 0, 16, 16);  // far first
    paint(expected, 10, 10, 0, 0, 16, 16);
    paint(expected, 40, 10, 0, 0, 8, 8);  // then creation order
    paint(expected, 44, 10, 16, 0, 8, 8);
    auto diff = ComparePng(render(flatView()), expected.Png(), "sprites-depth");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ, see " << diff.where;
}

TEST_F(RenderingTest, ScaledAndRotatedSpritesMapEveryPixelCentreToItsTexel) {
    // Point filtering: a sprite scaled 2 x 3 and one turned a quarter turn
    // read whole texels, so the picture is exact.
    atlas->setFilterMode(Engine::FilterMode::Point);
    sprite("scaled", {0, 0, 8, 8}, {0, 0}, {0.02f, 0.02f, 0}, {2, 3, 1});
    sprite("turned", {0, 0, 16, 8}, {0, 0}, {0.50f, 0.04f, 0}, {1, 1, 1}, {0, 0, 90});
    ReferenceImage expected(64, 48, kBackground);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 16; ++x) expected.Blend(2 + x, 2 + y, atlas->GetPixel(x / 2, y / 3));
    // A quarter turn counter-clockwise about the pivot at (50, 4): texel
    // (u, v) lands at (50 - 1 - v, 4 + u).
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 16; ++u) expected.Blend(49 - v, 4 + u, atlas->GetPixel(u, v));
    auto diff = ComparePng(render(flatView()), expected.Png(), "sprites-point");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ, see " << diff.where;
}

// The filtered reference: pixel (x, y) of a sprite whose texel point is
// ((x + 0.5 - x0) / scale, (y + 0.5 - y0) / scale) in `rect`, the four
// nearest texel centres weighed in doubles, the rectangle's edge repeated.
void paintFiltered(ReferenceImage& image, const Texture2D& texture, Rect rect, double x0, double y0, double scale,
                   Color32 tint = {255, 255, 255, 255}, double degrees = 0) {
    const double cs = std::cos(degrees * std::numbers::pi / 180), sn = std::sin(degrees * std::numbers::pi / 180);
    const int rx = int(rect.x), ry = int(rect.y), rw = int(rect.width), rh = int(rect.height);
    auto texel = [&](int i, int j) { return texture.GetPixel(std::clamp(i, rx, rx + rw - 1), std::clamp(j, ry, ry + rh - 1)); };
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The pixel centre turned back about the pivot, then scaled to texels.
            const double dx = x + 0.5 - x0, dy = y + 0.5 - y0;
            const double u = (cs * dx + sn * dy) / scale + rx, v = (-sn * dx + cs * dy) / scale + ry;
            if (u < rx || u >= rx + rw || v < ry || v >= ry + rh) continue;
            const int i = int(std::floor(u - 0.5)), j = int(std::floor(v - 0.5));
            const double fx = u - 0.5 - i, fy = v - 0.5 - j;
            auto mix = [&](auto ch) {
                return ReferenceImage::Round((ch(texel(i, j)) * (1 - fx) + ch(texel(i + 1, j)) * fx) * (1 - fy) +
                                             (ch(texel(i, j + 1)) * (1 - fx) + ch(texel(i + 1, j + 1)) * fx) * fy);
            };
            const Color32 c{mix([](Color32 t) { return double(t.r); }), mix([](Color32 t) { return double(t.g); }),
                            mix([](Color32 t) { return double(t.b); }), mix([](Color32 t) { return double(t.a); })};
            image.Blend(x, y, ReferenceImage::Tinted(c, tint));
        }
}

// A round piece of 24 x 20 texels: clear corners, a soft edge of partly
// transparent texels and an opaque middle, every texel different.
std::shared_ptr<Texture2D> roundPiece() {
    auto piece = Texture2D::Create(24, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            const double d = std::hypot(x - 11.5, y - 9.5);
            const auto a = uint8_t(std::lround(std::clamp((9.0 - d) / 2.0, 0.0, 1.0) * 255));
            piece->SetPixel(x, y, {uint8_t(x * 10), uint8_t(y * 12), uint8_t(255 - x * 5), a});
        }
    return piece;
}

TEST_F(RenderingTest, FilteredSpritesAreCloseToTheReference) {
    // A round piece: clear corners, a soft edge, an opaque middle, as the
    // renderer's skipping of clear and opaque runs must not notice; moved
    // between pixels, scaled, turned.
    auto piece = roundPiece();
    struct Case {
        const char* name;
        Vector3 position;  // world units; 100 pixels each
        float scale;
        Color tint;
        float degrees = 0;
        bool opaque = false;  // the atlas's opaque half instead, whose edges show
    } cases[] = {
        {"between-pixels", {0.103f, 0.0725f, 0}, 1.0f, Color()},
        {"between-pixels-tinted", {0.2037f, 0.1311f, 0}, 1.0f, Color(0.5f, 1, 0.75f, 0.6f)},
        {"scaled", {0.04f, 0.04f, 0}, 2.5f, Color()},
        {"scaled-between-pixels-tinted", {0.0333f, 0.0417f, 0}, 1.37f, Color(1, 0.25f, 1, 1)},
        {"turned", {0.30f, 0.06f, 0}, 1.0f, Color(), 30},
        {"turned-scaled-tinted", {0.3013f, 0.0588f, 0}, 1.5f, Color(0.8f, 1, 1, 0.7f), 123},
        {"opaque-turned", {0.3071f, 0.0913f, 0}, 1.2f, Color(), -20, true},
        {"opaque-scaled", {0.0505f, 0.0444f, 0}, 1.7f, Color(), 0, true},
        {"opaque-between-pixels", {0.1234f, 0.2345f, 0}, 1.0f, Color(), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& go : objects) Engine::DestroyImmediate(go);
        objects.clear();
        auto renderer = sprite(c.name, {0, 0, 16, 16}, {0, 0}, c.position, {c.scale, c.scale, 1}, {0, 0, c.degrees});
        const auto& texture = c.opaque ? atlas : piece;
        const Rect shown = c.opaque ? Rect(0, 0, 16, 16) : Rect(0, 0, 24, 20);
        renderer->setSprite(Sprite::Create(texture, shown, {0, 0}));
        renderer->setColor(c.tint);
        ReferenceImage expected(64, 48, kBackground);
        paintFiltered(expected, *texture, shown, c.position.x * 100.0, c.position.y * 100.0, c.scale,
                      Engine::Color32(uint8_t(std::lround(c.tint.r * 255)), uint8_t(std::lround(c.tint.g * 255)),
                                      uint8_t(std::lround(c.tint.b * 255)), uint8_t(std::lround(c.tint.a * 255))),
                      c.degrees);
        auto diff = ComparePng(render(flatView()), expected.Png(), std::string("sprites-") + c.name, 2);
        EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels off by up to " << diff.largest << ", see " << diff.where;
    }
}

// Pieces piled on each other: what an opaque piece hides is left undrawn,
// which must not change one pixel of the picture. Each pile is drawn at
// once and again one sprite per pass, bottom first, and the two must match
// exactly.
TEST_F(RenderingTest, PiledSpritesDrawTheSamePixelsAsOneAtATime) {
    auto piece = roundPiece();
    struct Layer {
        Vector3 position;
        float scale;
        float degrees;
        Color tint;
        Engine::FilterMode filter = Engine::FilterMode::Bilinear;
    };
    struct Case {
        const char* name;
        std::vector<Layer> layers;  // bottom first
    } cases[] = {
        {"whole-pixels", {{{0.10f, 0.05f, 0}, 1, 0, Color()}, {{0.14f, 0.09f, 0}, 1, 0, Color()},
                          {{0.18f, 0.07f, 0}, 1, 0, Color(1, 0.5f, 0.5f, 1)}, {{0.12f, 0.12f, 0}, 1, 0, Color()}}},
        {"between-pixels", {{{0.103f, 0.0525f, 0}, 1, 0, Color()},
                            {{0.1437f, 0.0911f, 0}, 1, 0, Color()},
                            {{0.1811f, 0.0733f, 0}, 1, 0, Color(1, 1, 1, 0.6f)},
                            {{0.1266f, 0.1204f, 0}, 1, 0, Color()}}},
        {"scaled", {{{0.02f, 0.01f, 0}, 2.3f, 0, Color()}, {{0.0833f, 0.0417f, 0}, 1.37f, 0, Color()},
                    {{0.15f, 0.12f, 0}, 0.7f, 0, Color()}, {{0.11f, 0.05f, 0}, 1.9f, 0, Color(0.5f, 1, 1, 1)}}},
        {"turned", {{{0.30f, 0.02f, 0}, 1.5f, 30, Color()}, {{0.32f, 0.06f, 0}, 1.2f, -50, Color()},
                    {{0.28f, 0.10f, 0}, 1, 123, Color(1, 1, 1, 0.8f)}, {{0.25f, 0.04f, 0}, 2, 10, Color()}}},
        // Turned pieces over each other with their opaque middles overlapping
        // widely, as the cover of a turned piece's round middle sees them.
        {"turned-round", {{{0.31f, 0.01f, 0}, 2.1f, 45, Color()}, {{0.33f, 0.03f, 0}, 1.9f, 17, Color()},
                          {{0.29f, 0.02f, 0}, 2.2f, 80, Color(1, 0.7f, 0.7f, 1)}, {{0.32f, 0.015f, 0}, 2, 33, Color()},
                          {{0.30f, 0.025f, 0}, 1.8f, -61, Color()}}},
        {"turned-round-point-filtered", {{{0.31f, 0.01f, 0}, 2.1f, 45, Color(), Engine::FilterMode::Point},
                                         {{0.33f, 0.03f, 0}, 1.9f, 17, Color(), Engine::FilterMode::Point},
                                         {{0.30f, 0.02f, 0}, 2, 70, Color(), Engine::FilterMode::Point}}},
        {"point-filtered", {{{0.101f, 0.0525f, 0}, 1.37f, 0, Color(), Engine::FilterMode::Point},
                            {{0.13f, 0.07f, 0}, 1.9f, 20, Color(), Engine::FilterMode::Point},
                            {{0.15f, 0.06f, 0}, 1, 0, Color(), Engine::FilterMode::Point}}},
    };
    auto pixels = [this] {
        RenderTexture::setActive(target);
        auto texture = Texture2D::Create(target->width(), target->height());
        texture->ReadPixels(Rect(0, 0, 64, 48), 0, 0);
        RenderTexture::setActive(nullptr);
        return texture->GetPixels32();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& go : objects) Engine::DestroyImmediate(go);
        objects.clear();
        std::vector<std::shared_ptr<SpriteRenderer>> pile;
        for (const Layer& layer : c.layers) {
            auto texture = Texture2D::Create(24, 20);
            texture->SetPixels32(piece->GetPixels32());
            texture->setFilterMode(layer.filter);
            auto renderer = sprite(c.name, {0, 0, 16, 16}, {0, 0}, layer.position, {layer.scale, layer.scale, 1},
                                   {0, 0, layer.degrees});
            renderer->setSprite(Sprite::Create(texture, {0, 0, 24, 20}, {0, 0}));
            renderer->setColor(layer.tint);
            renderer->setSortingOrder(static_cast<int>(pile.size()));
            pile.push_back(renderer);
        }
        Rendering::Clear(target, Color(20 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1));
        Rendering::DrawSprites(target, flatView());
        const auto together = pixels();

        Rendering::Clear(target, Color(20 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1));
        for (const auto& shown : pile) {
            for (const auto& renderer : pile) renderer->setEnabled(renderer == shown);
            Rendering::DrawSprites(target, flatView());
            EXPECT_EQ(Rendering::lastStats().spritesDrawn, 1);
        }
        const auto oneByOne = pixels();
        int differing = 0;
        for (size_t i = 0; i < together.size(); ++i) differing += together[i] == oneByOne[i] ? 0 : 1;
        EXPECT_EQ(differing, 0);
        EXPECT_NE(oneByOne, ReferenceImage(64, 48, kBackground).pixels);  // the pile is in the picture
    }
}

// A scaled quad cut short at either end draws the pixels it keeps exactly
// as drawn whole, and reads nothing outside its texels: the quad shows the
// texture's last row and column, so a read past them leaves the texture
// (address-sanitised builds catch it), and a cut that keeps only pixels
// mapping past the last texel centre reads the rectangle's edge alone.
TEST(RasterTest, ClippedScaledQuadsKeepTheirPixelsAndReadOnlyTheirTexels) {
    namespace raster = Engine::detail;
    auto texture = Texture2D::Create(9, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x) texture->SetPixel(x, y, {uint8_t(x * 25), uint8_t(y * 80), 90, 128});
    constexpr int kWide = 40, kHigh = 6;
    const Color32 background{20, 30, 40, 255};
    raster::QuadDraw quad;
    quad.source = raster::TexelsOf(*texture);
    quad.rectWidth = 9;
    quad.rectHeight = 3;
    quad.toTexel.m[0][0] = 9.0 / kWide;
    quad.toTexel.m[1][1] = 3.0 / kHigh;
    auto draw = [&](raster::PixelBounds bounds, raster::BlendMode blend) {
        std::vector<Color32> pixels(size_t(kWide) * kHigh, background);
        quad.bounds = bounds;
        quad.blend = blend;
        raster::DrawQuad({pixels.data(), kWide, kHigh}, quad);
        return pixels;
    };
    for (auto blend : {raster::BlendMode::Alpha, raster::BlendMode::Replace}) {
        const auto whole = draw({0, 0, kWide, kHigh}, blend);
        ASSERT_NE(whole[0], background);
        for (int cut = 1; cut < kWide; ++cut) {
            SCOPED_TRACE(cut);
            const auto left = draw({cut, 0, kWide, kHigh}, blend), right = draw({0, 0, cut, kHigh}, blend);
            for (int y = 0; y < kHigh; ++y)
                for (int x = 0; x < kWide; ++x) {
                    const size_t i = size_t(y) * kWide + x;
                    ASSERT_EQ(left[i], x >= cut ? whole[i] : background) << x << "," << y;
                    ASSERT_EQ(right[i], x < cut ? whole[i] : background) << x << "," << y;
                }
        }
    }
}

// A turned quad skips what surely reads clear texels and stores what
// surely reads opaque ones without blending, from what its texture is
// like. Drawn again from the bare texels, which blends every pixel, the
// picture must be the same to the last bit: the piece's soft edge, where a
// pixel stored unblended or skipped shows, is two texels wide, and the
// pixels under it all differ.
TEST(RasterTest, TurnedQuadsDrawTheSamePixelsAsFromBareTexels) {
    namespace raster = Engine::detail;
    auto texture = Texture2D::Create(30, 26);
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 30; ++x) {
            const double d = std::hypot(x - 12.5, y - 11.5);  // the piece lies off the middle
            const uint8_t a = d < 7.5 ? 255 : d < 8.5 ? 200 : d < 9.5 ? 90 : 0;
            texture->SetPixel(x, y, {uint8_t(x * 8), uint8_t(y * 9), uint8_t(200 - x * 3), a});
        }
    struct Case {
        const char* name;
        double degrees;
        double scale;
        Color32 tint;
        int rectX, rectY, rectWidth, rectHeight;  // the texels shown
    } cases[] = {
        {"turned", 30, 2.5, {255, 255, 255, 255}, 0, 0, 30, 26},
        {"turned-back", -61, 2.2, {255, 255, 255, 255}, 0, 0, 30, 26},
        {"nearly-upright", 0.7, 2.5, {255, 255, 255, 255}, 0, 0, 30, 26},
        {"upside-down-shrunk", 183, 0.8, {255, 255, 255, 255}, 0, 0, 30, 26},
        {"tinted", 45, 2.5, {255, 160, 90, 255}, 0, 0, 30, 26},
        {"tinted-see-through", 100, 2.5, {255, 255, 255, 140}, 0, 0, 30, 26},
        {"part-of-the-texture", 20, 3.0, {255, 255, 255, 255}, 4, 3, 17, 16},
    };
    constexpr int kSize = 72;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raster::QuadDraw quad;
        quad.source = raster::TexelsOf(*texture);
        quad.rectX = c.rectX, quad.rectY = c.rectY, quad.rectWidth = c.rectWidth, quad.rectHeight = c.rectHeight;
        // Target pixel -> texel point: turned and scaled about the target's middle.
        const double turn = c.degrees * std::numbers::pi / 180, cosT = std::cos(turn) / c.scale,
                     sinT = std::sin(turn) / c.scale;
        quad.toTexel.m[0][0] = cosT, quad.toTexel.m[0][1] = sinT;
        quad.toTexel.m[1][0] = -sinT, quad.toTexel.m[1][1] = cosT;
        quad.toTexel.m[0][2] = c.rectX + c.rectWidth / 2.0 - (cosT + sinT) * kSize / 2;
        quad.toTexel.m[1][2] = c.rectY + c.rectHeight / 2.0 - (cosT - sinT) * kSize / 2;
        quad.bounds = {0, 0, kSize, kSize};
        quad.tint = c.tint;
        auto draw = [&](const raster::TexelSource& source) {
            std::vector<Color32> pixels(size_t(kSize) * kSize);
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = {uint8_t(i * 7), uint8_t(i * 13), uint8_t(i / 5), uint8_t(100 + i % 150)};
            raster::QuadDraw q = quad;
            q.source = source;
            raster::DrawQuad({pixels.data(), kSize, kSize}, q);
            return pixels;
        };
        raster::TexelSource bare = quad.source;
        ASSERT_NE(bare.runs, nullptr);
        bare.runs = nullptr;
        const auto known = draw(quad.source), plain = draw(bare);
        int differing = 0;
        for (size_t i = 0; i < known.size(); ++i) differing += known[i] == plain[i] ? 0 : 1;
        EXPECT_EQ(differing, 0);
        EXPECT_NE(plain, draw({}));  // the piece is in the picture
    }
}

// A turned quad's rows take the part of each row inside its polygons from
// whichever sides bound them, which changes with the angle. At every
// angle, at two sizes, the picture must be the same to the last bit as
// from the bare texels (a row skipped too early or stored unblended too
// wide shows), and a turned piece over another must hide exactly what it
// hides when drawn one by one.
TEST(RasterTest, TurnedQuadsAtEveryAngleDrawTheSamePixelsAsFromBareTexels) {
    namespace raster = Engine::detail;
    auto texture = RingedPiece(30, 26, 14.5, 12.0, 8.5, {170, 60});
    constexpr int kSize = 80;
    auto turned = [&](double degrees, double scale, double shift) {
        raster::QuadDraw quad;
        quad.source = raster::TexelsOf(*texture);
        quad.rectWidth = 30, quad.rectHeight = 26;
        const double turn = degrees * std::numbers::pi / 180, cosT = std::cos(turn) / scale,
                     sinT = std::sin(turn) / scale, middle = kSize / 2.0 + shift;
        quad.toTexel.m[0][0] = cosT, quad.toTexel.m[0][1] = sinT;
        quad.toTexel.m[1][0] = -sinT, quad.toTexel.m[1][1] = cosT;
        quad.toTexel.m[0][2] = 15 - (cosT + sinT) * middle;
        quad.toTexel.m[1][2] = 13 - (cosT - sinT) * middle;
        quad.bounds = {0, 0, kSize, kSize};
        return quad;
    };
    auto background = [] {
        std::vector<Color32> pixels(size_t(kSize) * kSize);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = {uint8_t(i * 7), uint8_t(i * 13), uint8_t(i / 5), uint8_t(100 + i % 150)};
        return pixels;
    };
    auto differing = [](const std::vector<Color32>& a, const std::vector<Color32>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] == b[i] ? 0 : 1;
        return n;
    };
    int drawn = 0;
    for (const double scale : {0.9, 2.5})
        for (int degrees = 1; degrees < 360; degrees += 7) {
            SCOPED_TRACE(std::to_string(degrees) + " degrees, scale " + std::to_string(scale));
            const raster::QuadDraw quad = turned(degrees, scale, 0);
            raster::QuadDraw bare = quad;
            bare.source.runs = nullptr;
            auto known = background(), plain = known;
            raster::DrawQuad({known.data(), kSize, kSize}, quad);
            raster::DrawQuad({plain.data(), kSize, kSize}, bare);
            ASSERT_EQ(differing(known, plain), 0);
            drawn += known == background() ? 0 : 1;

            const raster::QuadDraw pile[] = {turned(degrees + 40, scale * 1.1, -3), quad};
            auto together = background(), oneByOne = together;
            raster::DrawQuads({together.data(), kSize, kSize}, pile);
            for (const auto& q : pile) raster::DrawQuad({oneByOne.data(), kSize, kSize}, q);
            ASSERT_EQ(differing(together, oneByOne), 0);
        }
    EXPECT_EQ(drawn, 2 * 52);  // the piece is in every picture
}

// A batch keeps, per target row, the columns that later quads cover
// opaquely. Rows split into many pieces (more than a row first has room
// for), and pieces that a later cover joins into one, must leave every
// pixel as the quads drawn one by one give it: a piece lost or misplaced
// would leave a hole in a lower quad, or draw it over an upper one.
TEST(RasterTest, QuadsDrawnAtOnceMatchThemOneByOneOnRowsOfManyPieces) {
    namespace raster = Engine::detail;
    auto texture = Texture2D::Create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, {uint8_t(60 * x + 10), uint8_t(60 * y + 20), 200, 255});
    constexpr int kWide = 240, kHigh = 12;
    struct Box {
        int x0, y0, width, height;
    };
    auto quadAt = [&](Box b, Color32 tint) {
        raster::QuadDraw q;
        q.source = raster::TexelsOf(*texture);
        q.rectWidth = q.rectHeight = 4;
        q.toTexel.m[0][0] = 4.0 / b.width, q.toTexel.m[0][2] = -4.0 * b.x0 / b.width;
        q.toTexel.m[1][1] = 4.0 / b.height, q.toTexel.m[1][2] = -4.0 * b.y0 / b.height;
        q.bounds = {b.x0, b.y0, b.x0 + b.width, b.y0 + b.height};
        q.filter = Engine::FilterMode::Point;
        q.tint = tint;
        return q;
    };
    // Bottom first: a floor under everything, then narrow posts with gaps
    // between them, 90 on one row band.
    auto pile = [&](std::vector<Box> above) {
        std::vector<raster::QuadDraw> quads{quadAt({0, 0, kWide, kHigh}, {255, 255, 255, 255})};
        for (int i = 0; i < 90; ++i)
            quads.push_back(quadAt({i * 8 / 3, 2 + i % 3, 2, 6}, {uint8_t(i * 2), 255, uint8_t(255 - i), 255}));
        for (const Box& b : above) quads.push_back(quadAt(b, {255, 90, 90, 255}));
        return quads;
    };
    struct Case {
        const char* name;
        std::vector<Box> above;  // drawn last, over the posts
        bool postShows;          // the first post, beside a gap of floor
    } cases[] = {
        {"posts-only", {}, true},
        {"a-bar-joining-posts", {{35, 3, 120, 2}}, true},
        {"bars-between-posts", {{1, 1, 1, 10}, {100, 0, 1, 12}, {177, 4, 3, 3}}, true},
        {"a-cover-of-all", {{0, 0, kWide, kHigh}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto quads = pile(c.above);
        std::vector<Color32> together(size_t(kWide) * kHigh, kBackground), oneByOne = together;
        raster::DrawQuads({together.data(), kWide, kHigh}, quads);
        for (const auto& q : quads) raster::DrawQuad({oneByOne.data(), kWide, kHigh}, q);
        int differing = 0;
        for (size_t i = 0; i < together.size(); ++i) differing += together[i] == oneByOne[i] ? 0 : 1;
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(oneByOne[size_t(3) * kWide + 3] != oneByOne[size_t(3) * kWide + 4], c.postShows);
    }
}

// Every filtered pixel of a scaled or turned quad is the documented mix of
// its four texels in 1/256 steps, down the rows first, then across, each
// rounded, whatever run of the row it falls in: the quad is cut at every
// offset on both sides, so each pixel is drawn early, late and alone in a
// run of every length. The maps are in sixteenths and every pixel centre
// maps a 64th of a texel off the texel lines, so the reference's points
// are exact and no centre lies on the rectangle's edge. Texels around the
// rectangle differ from its edge, which a read outside it would show.
TEST(RasterTest, FilteredQuadsMixEveryPixelInFixedPointSteps) {
    namespace raster = Engine::detail;
    auto texture = Texture2D::Create(13, 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
            const uint8_t alpha = (x + y) % 5 == 0 ? 0 : (x * y) % 4 == 0 ? 255 : uint8_t(40 + x * 13 + y * 7);
            texture->SetPixel(x, y, {uint8_t(x * 19 + y), uint8_t(y * 23 + x * 3), uint8_t(250 - x * 11 - y * 5), alpha});
        }
    constexpr int kWide = 40, kHigh = 34;
    struct Map {
        const char* name;
        double ub, uc, vb, vc;  // texel point (ub * x + uc * y, vb * x + vc * y) + offset, in sixteenths (or 256ths)
        int rectX, rectY, rectWidth, rectHeight;
    } maps[] = {
        {"turned", 5 / 16.0, -3 / 16.0, 3 / 16.0, 5 / 16.0, 2, 1, 9, 8},
        {"turned-back-mirrored", -7 / 16.0, 2 / 16.0, 2 / 16.0, 7 / 16.0, 2, 1, 9, 8},
        {"turned-about-one-to-one", 15 / 16.0, 6 / 16.0, -6 / 16.0, 15 / 16.0, 1, 2, 11, 8},
        {"scaled", 10 / 16.0, 0, 0, 12 / 16.0, 2, 1, 9, 8},
        // Rows 181/256 of a texel apart weigh their two texel rows by odd
        // weights too.
        {"scaled-rows-apart-unevenly", 10 / 16.0, 0, 0, 181 / 256.0, 2, 1, 9, 8},
        {"moved-a-fraction", 1, 0, 0, 1, 1, 2, 11, 8},
        {"turned-narrowest", 3 / 16.0, -1 / 16.0, 1 / 16.0, 3 / 16.0, 5, 4, 2, 2},
    };
    const Color32 tints[] = {{255, 255, 255, 255}, {200, 130, 255, 170}};
    auto background = [](int x, int y) {
        return Color32{uint8_t(x * 6 + y), uint8_t(y * 7), uint8_t(x * 5 + 40), uint8_t(60 + (x * 3 + y * 5) % 190)};
    };
    auto channel = [](Color32 c, int k) { return k == 0 ? c.r : k == 1 ? c.g : k == 2 ? c.b : c.a; };
    for (const Map& map : maps)
        for (const Color32 tint : tints)
            for (const auto blend : {raster::BlendMode::Alpha, raster::BlendMode::Replace}) {
                SCOPED_TRACE(std::string(map.name) + (tint.r == 255 ? "" : " tinted") +
                             (blend == raster::BlendMode::Alpha ? " alpha" : " replace"));
                raster::QuadDraw quad;
                quad.source = raster::TexelsOf(*texture);
                quad.rectX = map.rectX, quad.rectY = map.rectY;
                quad.rectWidth = map.rectWidth, quad.rectHeight = map.rectHeight;
                quad.tint = tint;
                quad.blend = blend;
                // The target's middle onto the rectangle's, to a 32nd, then a 64th off.
                const double midU = map.rectX + map.rectWidth / 2.0 - map.ub * kWide / 2 - map.uc * kHigh / 2;
                const double midV = map.rectY + map.rectHeight / 2.0 - map.vb * kWide / 2 - map.vc * kHigh / 2;
                auto& m = quad.toTexel.m;
                m[0][0] = map.ub, m[0][1] = map.uc, m[0][2] = std::round(midU * 32) / 32 + 1 / 64.0;
                m[1][0] = map.vb, m[1][1] = map.vc, m[1][2] = std::round(midV * 32) / 32 + 1 / 64.0;
                auto texel = [&](int i, int j) {
                    return texture->GetPixel(std::clamp(i, map.rectX, map.rectX + map.rectWidth - 1),
                                             std::clamp(j, map.rectY, map.rectY + map.rectHeight - 1));
                };
                // The quad's pixels as the rules give them, and which they are.
                ReferenceImage expected(kWide, kHigh);
                std::vector<bool> covered(size_t(kWide) * kHigh, false);
                int drawn = 0;
                for (int y = 0; y < kHigh; ++y)
                    for (int x = 0; x < kWide; ++x) {
                        const double u = m[0][0] * (x + 0.5) + m[0][1] * (y + 0.5) + m[0][2];
                        const double v = m[1][0] * (x + 0.5) + m[1][1] * (y + 0.5) + m[1][2];
                        if (u < map.rectX || u >= map.rectX + map.rectWidth || v < map.rectY ||
                            v >= map.rectY + map.rectHeight)
                            continue;
                        const int s8 = int(std::lround((u - 0.5) * 256)), t8 = int(std::lround((v - 0.5) * 256));
                        const int i = s8 >> 8, j = t8 >> 8, wx = s8 & 255, wy = t8 & 255;
                        uint8_t mixed[4];
                        for (int k = 0; k < 4; ++k) {
                            auto down = [&](int column) {
                                return (channel(texel(column, j), k) * (256 - wy) + channel(texel(column, j + 1), k) * wy + 128) >> 8;
                            };
                            mixed[k] = uint8_t((down(i) * (256 - wx) + down(i + 1) * wx + 128) >> 8);
                        }
                        expected.at(x, y) = ReferenceImage::Tinted({mixed[0], mixed[1], mixed[2], mixed[3]}, tint);
                        covered[size_t(y) * kWide + x] = true;
                        ++drawn;
                    }
                ASSERT_GT(drawn, 40);
                // Rows cut to start and end at every offset of an eight-pixel step.
                for (int cutLeft = 0; cutLeft < 9; ++cutLeft)
                    for (int cutRight = 0; cutRight < 9; ++cutRight) {
                        SCOPED_TRACE(std::to_string(cutLeft) + " cut on the left, " + std::to_string(cutRight) +
                                     " on the right");
                        std::vector<Color32> pixels(size_t(kWide) * kHigh);
                        for (int y = 0; y < kHigh; ++y)
                            for (int x = 0; x < kWide; ++x) pixels[size_t(y) * kWide + x] = background(x, y);
                        // The cuts move with the row so that every row's run is cut differently.
                        auto leftEnd = [&](int y) { return (cutLeft * 5 + y) % 17; };
                        auto rightEnd = [&](int y) { return kWide - (cutRight * 3 + y) % 13; };
                        for (int y = 0; y < kHigh; ++y) {
                            quad.bounds = {leftEnd(y), y, rightEnd(y), y + 1};
                            raster::DrawQuad({pixels.data(), kWide, kHigh}, quad);
                        }
                        int differing = 0;
                        for (int y = 0; y < kHigh && differing < 5; ++y) {
                            const int left = leftEnd(y), right = rightEnd(y);
                            for (int x = 0; x < kWide; ++x) {
                                const Color32 want = expected.at(x, y);
                                Color32 below = background(x, y);
                                const bool inside = x >= left && x < right && covered[size_t(y) * kWide + x];
                                if (inside && blend == raster::BlendMode::Replace) below = want;
                                else if (inside) {
                                    ReferenceImage one(1, 1, below);
                                    one.Blend(0, 0, want);
                                    below = one.at(0, 0);
                                }
                                const Color32 got = pixels[size_t(y) * kWide + x];
                                if (got != below && differing++ < 5)
                                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(got.r) << " " << int(got.g)
                                                  << " " << int(got.b) << " " << int(got.a) << ", expected "
                                                  << int(below.r) << " " << int(below.g) << " " << int(below.b) << " "
                                                  << int(below.a);
                            }
                        }
                        ASSERT_EQ(differing, 0);
                    }
            }
}

TEST_F(RenderingTest, PerspectiveViewsShrinkDistantSpritesAndSkipThoseBehindTheEye) {
    // An eye at the origin looking along +z, focal length 200 pixels, the
    // centre of the view at pixel (32, 24): pixel = 200 * (x, y) / z + centre.
    PixelProjection view;
    view.m[0][0] = 200, view.m[0][2] = 32, view.m[0][3] = 0;
    view.m[1][1] = 200, view.m[1][2] = 24;
    view.m[2][2] = 1;  // distance
    view.m[3][2] = 1, view.m[3][3] = 0;  // W = z
    atlas->setFilterMode(Engine::FilterMode::Point);
    // 16 texels = 0.16 units; at z = 2 that is 16 pixels wide.
    sprite("near", {0, 0, 16, 16}, {0, 0}, {-0.16f, -0.08f, 2.0f});
    // At z = 6 each pixel spans three texels, its centre on the middle one's
    // centre; five pixel centres fall inside the 16 texels.
    sprite("far", {0, 0, 16, 16}, {0, 0}, {0.12f, 0.0f, 6.0f});
    sprite("behind", {0, 0, 16, 16}, {0, 0}, {0, 0, -1.0f});
    ReferenceImage expected(64, 48, kBackground);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) expected.Blend(36 + x, 24 + y, atlas->GetPixel(3 * x + 1, 3 * y + 1));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) expected.Blend(16 + x, 16 + y, atlas->GetPixel(x, y));
    auto diff = ComparePng(render(view), expected.Png(), "sprites-perspective");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ, see " << diff.where;
    EXPECT_EQ(Rendering::lastStats().spritesDrawn, 2);
    EXPECT_EQ(Rendering::lastStats().spritesSkipped, 1) << "the one behind the eye";
}

TEST_F(RenderingTest, DestroyedSpritesAndTexturesDrawNothing) {
    auto a = sprite("a", {0, 0, 16, 16}, {0, 0}, {0.1f, 0.1f, 0});
    auto b = sprite("b", {0, 0, 16, 16}, {0, 0}, {0.3f, 0.1f, 0});
    Engine::DestroyImmediate(a->sprite());
    auto other = Texture2D::Create(4, 4);
    b->setSprite(Sprite::Create(other, {0, 0, 4, 4}));
    Engine::DestroyImmediate(other);
    auto diff = ComparePng(render(flatView()), ReferenceImage(64, 48, kBackground).Png(), "sprites-destroyed");
    EXPECT_TRUE(diff.Within()) << "see " << diff.where;
    EXPECT_EQ(Rendering::lastStats().spritesDrawn, 0);
}

} // namespace
} // namespace EngineTests
