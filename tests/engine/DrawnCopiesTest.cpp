// Copies of drawn quads: a quad that comes again looking the same is drawn
// from the copy made of it, with exactly the pixels a fresh draw gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TestPieces.h"
#include "common/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/SpriteRenderer.h"
#include "engine/internal/DrawnCopies.h"
#include "engine/internal/Raster.h"

namespace EngineTests {
namespace {

namespace raster = Engine::detail;
using Engine::Color32;
using Engine::Texture2D;

constexpr int kSize = 72;

// A piece off the middle of its texture: clear corners, a soft edge two
// texels wide and an opaque middle, every texel different.
std::shared_ptr<Texture2D> piece() { return RingedPiece(30, 26, 12.5, 11.5, 7.5, {200, 90}); }

// Pixels that all differ, so that a pixel drawn or skipped wrongly shows.
std::vector<Color32> background() {
    std::vector<Color32> pixels(size_t(kSize) * kSize);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {uint8_t(i * 7), uint8_t(i * 13), uint8_t(i / 5), uint8_t(100 + i % 150)};
    return pixels;
}

// The quad turned by `degrees` and scaled by `scale` about the target's
// middle, moved by (dx, dy) pixels.
raster::QuadDraw turned(const Texture2D& texture, double degrees, double scale, double dx = 0, double dy = 0) {
    raster::QuadDraw quad;
    quad.source = raster::TexelsOf(texture);
    quad.rectWidth = texture.width(), quad.rectHeight = texture.height();
    const double turn = degrees * 3.14159265358979323846 / 180, c = std::cos(turn) / scale, s = std::sin(turn) / scale;
    const double mx = kSize / 2.0 + dx, my = kSize / 2.0 + dy;
    quad.toTexel.m[0][0] = c, quad.toTexel.m[0][1] = s;
    quad.toTexel.m[1][0] = -s, quad.toTexel.m[1][1] = c;
    quad.toTexel.m[0][2] = quad.rectWidth / 2.0 - (c * mx + s * my);
    quad.toTexel.m[1][2] = quad.rectHeight / 2.0 - (-s * mx + c * my);
    // Its box: the pixels around the texel rectangle's corners, as sprites have.
    raster::Matrix3 toPixel;
    EXPECT_TRUE(quad.toTexel.Invert(toPixel));
    double x0 = kSize, y0 = kSize, x1 = 0, y1 = 0;
    for (double u : {0.0, double(quad.rectWidth)})
        for (double v : {0.0, double(quad.rectHeight)}) {
            const double x = toPixel.m[0][0] * u + toPixel.m[0][1] * v + toPixel.m[0][2];
            const double y = toPixel.m[1][0] * u + toPixel.m[1][1] * v + toPixel.m[1][2];
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    quad.bounds = {int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))};
    return quad;
}

std::vector<Color32> draw(const raster::QuadDraw& quad) {
    auto pixels = background();
    raster::DrawQuad({pixels.data(), kSize, kSize}, quad);
    return pixels;
}

int differing(const std::vector<Color32>& a, const std::vector<Color32>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] == b[i] ? 0 : 1;
    return n;
}

class DrawnCopiesTest : public Tech::Vesk::Testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        copies().Clear();
    }
    void TearDown() override {
        copies().Clear();
        copies().SetBudget(raster::DrawnCopies::kDefaultBudget);
        EngineFixture::TearDown();
    }
    static raster::DrawnCopies& copies() { return raster::DrawnCopiesOfThread(); }
};

TEST_F(DrawnCopiesTest, QuadsDrawnFromTheirCopyGetThePixelsOfAFreshDraw) {
    auto texture = piece();
    struct Case {
        const char* name;
        double degrees, scale, dx, dy;
        Color32 tint = {255, 255, 255, 255};
        Engine::FilterMode filter = Engine::FilterMode::Bilinear;
        raster::BlendMode blend = raster::BlendMode::Alpha;
        int rectX = 0, rectY = 0, rectWidth = 30, rectHeight = 26;
    } cases[] = {
        {"scaled", 0, 1.37, 0, 0},
        {"scaled-and-moved-a-fraction", 0, 1.2, 0.3, 0.55},
        {"turned", 30, 2.2, 0, 0},
        {"turned-back-and-shrunk", -61, 0.8, 0.25, 0},
        {"tinted", 45, 1.6, 0, 0, {255, 160, 90, 255}},
        {"tinted-see-through", 100, 1.6, 0, 0, {255, 255, 255, 140}},
        {"point-scaled", 0, 1.5, 0, 0, {255, 255, 255, 255}, Engine::FilterMode::Point},
        {"point-turned", 20, 1.5, 0, 0, {255, 255, 255, 255}, Engine::FilterMode::Point},
        {"replacing", 15, 1.8, 0, 0, {255, 255, 255, 255}, Engine::FilterMode::Bilinear, raster::BlendMode::Replace},
        {"part-of-the-texture", 20, 3.0, 0, 0, {255, 255, 255, 255}, Engine::FilterMode::Bilinear,
         raster::BlendMode::Alpha, 4, 3, 17, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copies().Clear();
        raster::QuadDraw quad = turned(*texture, c.degrees, c.scale, c.dx, c.dy);
        quad.tint = c.tint, quad.filter = c.filter, quad.blend = c.blend;
        quad.rectX = c.rectX, quad.rectY = c.rectY, quad.rectWidth = c.rectWidth, quad.rectHeight = c.rectHeight;
        const auto fresh = draw(quad);
        EXPECT_EQ(copies().stats().made, 0u);  // seen once: drawn afresh
        for (int time = 2; time <= 4; ++time) EXPECT_EQ(differing(draw(quad), fresh), 0) << "drawn time " << time;
        EXPECT_EQ(copies().stats().made, 1u);
        EXPECT_GE(copies().stats().reused, 1u);
        EXPECT_NE(fresh, background());  // the piece is in the picture
    }
}

// A copy serves the quad moved by whole pixels too, and only with the
// pixels a fresh draw of the moved quad has.
TEST_F(DrawnCopiesTest, AQuadMovedByWholePixelsIsDrawnFromTheSameCopy) {
    auto texture = piece();
    const raster::QuadDraw quad = turned(*texture, 33, 1.7);
    for (int time = 0; time < 3; ++time) draw(quad);
    ASSERT_EQ(copies().stats().made, 1u);
    const raster::QuadDraw moved = turned(*texture, 33, 1.7, -2, 2);
    const uint64_t reused = copies().stats().reused;
    const auto fromCopy = draw(moved);
    EXPECT_EQ(copies().stats().reused, reused + 1);
    EXPECT_EQ(copies().stats().made, 1u);
    copies().Clear();
    EXPECT_EQ(differing(fromCopy, draw(moved)), 0);
}

TEST_F(DrawnCopiesTest, ChangedTexelsAreNeverDrawnFromTheOldCopy) {
    auto texture = piece();
    for (int time = 0; time < 4; ++time) draw(turned(*texture, 25, 1.9));
    ASSERT_EQ(copies().stats().made, 1u);
    for (int y = 0; y < texture->height(); ++y)
        for (int x = 0; x < texture->width(); ++x) texture->SetPixel(x, y, {200, uint8_t(x * 5), 10, uint8_t(y * 9)});
    const raster::QuadDraw changed = turned(*texture, 25, 1.9);
    raster::QuadDraw bare = changed;  // drawn from the texels alone, never from a copy
    bare.source.runs = nullptr;
    const auto expected = draw(bare);
    for (int time = 0; time < 4; ++time) EXPECT_EQ(differing(draw(changed), expected), 0) << "drawn time " << time;
    EXPECT_EQ(copies().stats().made, 2u);
}

// Quads of one texel per pixel draw as fast afresh: at whole pixels they
// are a run of texels, moved by a fraction one set of filter weights.
TEST_F(DrawnCopiesTest, QuadsOfOneTexelPerPixelAreNeverCopied) {
    auto texture = piece();
    raster::QuadDraw point = turned(*texture, 0, 1, 0.25, 0.75);
    point.filter = Engine::FilterMode::Point;
    for (int time = 0; time < 4; ++time) {
        draw(turned(*texture, 0, 1));  // texel centres on pixel centres
        draw(turned(*texture, 0, 1, 0.3, 0.55));
        draw(point);
    }
    EXPECT_EQ(copies().stats().made, 0u);
}

// The budget: a copy that does not fit is not made, stale copies make room,
// and copies drawn lately are kept, rather than each look in turn
// throwing out the copy the next one needs.
TEST_F(DrawnCopiesTest, CopiesKeepWithinTheBudgetAndRecentOnesStay) {
    auto texture = piece();
    const raster::QuadDraw looks[] = {turned(*texture, 10, 1.5), turned(*texture, 20, 1.5), turned(*texture, 30, 1.5)};
    std::vector<std::vector<Color32>> fresh;
    for (const auto& quad : looks) fresh.push_back(draw(quad));

    copies().Clear();
    copies().SetBudget(0);
    for (int time = 0; time < 4; ++time) EXPECT_EQ(differing(draw(looks[0]), fresh[0]), 0);
    EXPECT_EQ(copies().stats().made, 0u);
    EXPECT_EQ(copies().stats().bytes, 0u);

    copies().SetBudget(raster::DrawnCopies::kDefaultBudget);
    for (int time = 0; time < 3; ++time) draw(looks[0]);
    ASSERT_EQ(copies().stats().made, 1u);
    const size_t one = copies().stats().bytes;
    copies().Clear();
    copies().SetBudget(2 * one + one / 2);  // room for two
    for (int round = 0; round < 6; ++round)
        for (size_t i = 0; i < std::size(looks); ++i)
            EXPECT_EQ(differing(draw(looks[i]), fresh[i]), 0) << "round " << round << ", look " << i;
    EXPECT_EQ(copies().stats().made, 2u);
    EXPECT_LE(copies().stats().bytes, 2 * one + one / 2);

    // Once the first two are no longer drawn, they go to make room.
    for (int time = 0; time < 40; ++time) EXPECT_EQ(differing(draw(looks[2]), fresh[2]), 0);
    EXPECT_EQ(copies().stats().made, 3u);
    EXPECT_LE(copies().stats().bytes, 2 * one + one / 2);
    // What was remembered of a copy that went leads nowhere.
    for (int time = 0; time < 4; ++time) EXPECT_EQ(differing(draw(looks[0]), fresh[0]), 0) << "drawn time " << time;
}

// Sprites placed in world units land on whole pixels exactly however their
// float positions round, so pieces turned alike share one copy.
TEST_F(DrawnCopiesTest, SpritesTurnedAlikeWholePixelsApartShareOneCopy) {
    auto texture = piece();
    auto sprite = Engine::Sprite::Create(texture, {0, 0, 30, 26});
    std::vector<std::shared_ptr<Engine::GameObject>> objects;
    for (const Engine::Vector3 at : {Engine::Vector3{0.37f, 0.41f, 0}, {1.13f, 0.29f, 0}, {0.71f, 1.09f, 0}}) {
        auto go = Engine::GameObject::Create("piece");
        go->transform().setLocalPosition(at);
        go->transform().setLocalEulerAngles({0, 0, 37});
        go->AddComponent<Engine::SpriteRenderer>()->setSprite(sprite);
        objects.push_back(go);
    }
    auto target = Engine::RenderTexture::Create(180, 160);
    Engine::PixelProjection view;
    view.m[0][0] = view.m[1][1] = 100;
    auto frame = [&] {
        Engine::Rendering::Clear(target, {0.1f, 0.2f, 0.3f, 1});
        Engine::Rendering::DrawSprites(target, view);
        Engine::RenderTexture::setActive(target);
        auto picture = Texture2D::Create(target->width(), target->height());
        picture->ReadPixels(Engine::Rect(0, 0, float(target->width()), float(target->height())), 0, 0);
        Engine::RenderTexture::setActive(nullptr);
        return picture->GetPixels32();
    };
    const auto first = frame();
    for (int time = 0; time < 3; ++time) EXPECT_EQ(frame(), first);
    EXPECT_EQ(copies().stats().made, 1u);
    EXPECT_GE(copies().stats().reused, 6u);
    for (auto& go : objects) Engine::DestroyImmediate(go);
}

} // namespace
} // namespace EngineTests
