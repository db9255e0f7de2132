// Render targets from the pool, the active target, blits, reading pixels
// back into a texture, and PNG encoding.

#include <gtest/gtest.h>

#include <cmath>

#include "common/ReferenceImage.h"
#include "engine/Application.h"
#include "engine/Graphics.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"
#include "engine/PlayerFixture.h"

namespace EngineTests {
namespace {

using Engine::Color32;
using Engine::FilterMode;
using Engine::Graphics;
using Engine::Rect;
using Engine::RenderTexture;
using Engine::Texture2D;
using Tech::Vesk::Testing::ComparePng;
using Tech::Vesk::Testing::ReferenceImage;

class RenderTargetTest : public PlayerFixture {
protected:
    // What a target holds, read back the documented way.
    static std::shared_ptr<Texture2D> readBack(const std::shared_ptr<RenderTexture>& target) {
        // Reading goes through the active target, so the current one is remembered and put back. A
        // test can call this anywhere without changing what its next ReadPixels reads.
        auto previous = RenderTexture::active();
        RenderTexture::setActive(target);
        auto texture = Texture2D::Create(target->width(), target->height());
        texture->ReadPixels(Rect(0, 0, float(target->width()), float(target->height())), 0, 0);
        RenderTexture::setActive(previous);
        return texture;
    }

    // A w x h texture whose pixel (x, y) is `f(x, y)`.
    template <class F>
    static std::shared_ptr<Texture2D> pattern(int w, int h, F f) {
        // Row y = 0 is the bottom row, as the PNG test at the end shows.
        auto t = Texture2D::Create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t->SetPixel(x, y, f(x, y));
        return t;
    }
};

TEST_F(RenderTargetTest, ThePoolHandsBackFreeTargetsOfTheSameKind) {
    auto a = RenderTexture::GetTemporary(64, 32, 24);
    EXPECT_EQ(a->width(), 64);
    EXPECT_EQ(a->depth(), 24);
    EXPECT_EQ(a->format(), Engine::RenderTextureFormat::ARGB32) << "Default is ARGB32 here";
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::pooledCount(), 1);

    // This target is not given back, so the one released above should still be waiting in the
    // pool. The next request, equal in size and depth, takes it and brings the count to 0.
    EXPECT_NE(RenderTexture::GetTemporary(64, 32, 0), a) << "another depth is another kind";
    auto again = RenderTexture::GetTemporary(64, 32, 24);
    EXPECT_EQ(again, a);
    EXPECT_EQ(RenderTexture::pooledCount(), 0);

    RenderTexture::ReleaseTemporary(again);
    // A second release is logged instead of thrown, and the target must not enter the pool twice,
    // or two later callers would share it.
    RenderTexture::ReleaseTemporary(again);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error,
                                     "RenderTexture::ReleaseTemporary: the target was not taken with GetTemporary, "
                                     "or was given back already"));
    // A target from Create does not belong to the pool, so the count stays at 1.
    RenderTexture::ReleaseTemporary(RenderTexture::Create(8, 8));
    EXPECT_EQ(RenderTexture::pooledCount(), 1);
    RenderTexture::ReleaseTemporary(nullptr);
}

TEST_F(RenderTargetTest, ThePoolKeepsABoundedNumberOfFreeTargets) {
    std::vector<std::shared_ptr<RenderTexture>> taken;
    // Each width is different, so the bound holds for the pool as a whole and not for each kind of
    // target. With three more than fit, the first three released are pushed out.
    for (int i = 0; i < RenderTexture::kPoolSize + 3; ++i) taken.push_back(RenderTexture::GetTemporary(4 + i, 4));
    for (auto& t : taken) RenderTexture::ReleaseTemporary(t);
    EXPECT_EQ(RenderTexture::pooledCount(), RenderTexture::kPoolSize);
    // The vector still holds a pointer to each target, which is what allows asking a destroyed
    // one.
    EXPECT_TRUE(taken.front()->isDestroyed()) << "the oldest free targets go first";
    EXPECT_FALSE(taken.back()->isDestroyed());
}

TEST_F(RenderTargetTest, SizesAndDepthsOutsideTheRangeAreRefused) {
    EXPECT_THROW(RenderTexture::GetTemporary(0, 10), std::invalid_argument);
    EXPECT_THROW(RenderTexture::Create(10, 16385), std::invalid_argument);
    EXPECT_THROW(RenderTexture::Create(10, 10, 8), std::invalid_argument);
}

TEST_F(RenderTargetTest, TheActiveTargetIsWhatReadPixelsReads) {
    EXPECT_EQ(RenderTexture::active(), nullptr) << "the screen";
    auto target = RenderTexture::Create(4, 4);
    // Gives the target known contents before the red blit.
    Graphics::Blit(Texture2D::Create(4, 4), target);  // transparent black
    auto red = pattern(4, 4, [](int, int) { return Color32{255, 0, 0, 255}; });
    Graphics::Blit(red, target);
    EXPECT_EQ(RenderTexture::active(), nullptr) << "a blit leaves the active target alone";

    RenderTexture::setActive(target);
    auto texture = Texture2D::Create(6, 6);
    // Copies a block 2 wide and 3 high, starting at (1, 1) in the target, to (4, 3) in the
    // texture. It fills x 4 to 5 and y 3 to 5, so the two red checks are its opposite corners and
    // (3, 3) lies just outside.
    texture->ReadPixels(Rect(1, 1, 2, 3), 4, 3);
    EXPECT_EQ(texture->GetPixel(4, 3), Color32(255, 0, 0, 255));
    EXPECT_EQ(texture->GetPixel(5, 5), Color32(255, 0, 0, 255));
    EXPECT_EQ(texture->GetPixel(3, 3), Color32()) << "outside the block nothing changed";
    // Columns 2 to 4 are asked of a target whose last column is 3. In the next check the source
    // fits, but the block would reach column 6 of a texture that ends at 5.
    EXPECT_THROW(texture->ReadPixels(Rect(2, 2, 3, 3), 0, 0), std::out_of_range) << "leaves the target";
    EXPECT_THROW(texture->ReadPixels(Rect(0, 0, 4, 4), 3, 3), std::out_of_range) << "leaves the texture";

    // Destroyed while it is the active target, so reads must fall back to the screen.
    Engine::DestroyImmediate(target);
    EXPECT_EQ(RenderTexture::active(), nullptr) << "a destroyed target is not active";
}

TEST_F(RenderTargetTest, TheScreenFollowsItsSize) {
    Engine::Screen::SetResolution(8, 4);
    auto blue = pattern(2, 2, [](int, int) { return Color32{0, 0, 255, 255}; });
    // A null target means the screen, and with no active target ReadPixels reads from there too.
    Graphics::Blit(blue, nullptr);
    auto texture = Texture2D::Create(8, 4);
    texture->ReadPixels(Rect(0, 0, 8, 4), 0, 0);
    EXPECT_EQ(texture->GetPixel(7, 3), Color32(0, 0, 255, 255));
    // One row more than the screen now has, which shows that the limit follows the resolution set
    // above.
    EXPECT_THROW(texture->ReadPixels(Rect(0, 0, 8, 5), 0, 0), std::out_of_range);
}

TEST_F(RenderTargetTest, BlitOfTheSameSizeCopiesExactly) {
    // Alpha runs from 0 to 240, so equality also shows that the blit replaces pixels instead of
    // blending them: colours under zero alpha must survive. The largest products, 200 and 240,
    // still fit a byte.
    auto source = pattern(5, 3, [](int x, int y) { return Color32(uint8_t(x * 50), uint8_t(y * 100), 7, uint8_t(x * 60)); });
    auto target = RenderTexture::Create(5, 3);
    Graphics::Blit(source, target);
    EXPECT_EQ(readBack(target)->GetPixels32(), source->GetPixels32());
}

TEST_F(RenderTargetTest, ScaledBlitsFilterBilinearlyOrByPoint) {
    // A 4x2 texture stretched to 12x6: each output pixel centre maps to
    // u = (x + 0.5) / 3, and the reference weighs the texel centres around it.
    auto source = pattern(4, 2, [](int x, int y) {
        return Color32(uint8_t(x * 80), uint8_t(y * 255), uint8_t(255 - x * 60), 255);
    });
    auto target = RenderTexture::Create(12, 6);
    Graphics::Blit(source, target);
    ReferenceImage expected(12, 6);
    // Clamping repeats the edge texels, so that neighbours outside the source, such as column -1,
    // read as the nearest one inside.
    auto texel = [&](int x, int y) { return source->GetPixel(std::clamp(x, 0, 3), std::clamp(y, 0, 1)); };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            // Subtracting 0.5 puts texel centres on whole numbers. For x = 2, u is 2.5 / 3 - 0.5 =
            // 0.333, so texel 0 weighs two thirds and texel 1 one third, and red is about 26.7 of
            // 80.
            const double u = (x + 0.5) / 3 - 0.5, v = (y + 0.5) / 3 - 0.5;
            // Must be floor and not a plain cast: at x = 0, u is -0.333, and a cast would give 0
            // and a negative weight where floor gives -1 and 0.667.
            const int i = int(std::floor(u)), j = int(std::floor(v));
            const double fx = u - i, fy = v - j;
            // Mixes along x in both rows and then along y, for whichever channel the given
            // function picks. It rounds once at the end, so no error builds up between the steps.
            auto mix = [&](auto channel) {
                return ReferenceImage::Round((channel(texel(i, j)) * (1 - fx) + channel(texel(i + 1, j)) * fx) * (1 - fy) +
                                             (channel(texel(i, j + 1)) * (1 - fx) + channel(texel(i + 1, j + 1)) * fx) * fy);
            };
            expected.at(x, y) = {mix([](Color32 c) { return double(c.r); }), mix([](Color32 c) { return double(c.g); }),
                                 mix([](Color32 c) { return double(c.b); }), mix([](Color32 c) { return double(c.a); })};
        }
    auto diff = ComparePng(readBack(target)->EncodeToPNG(), expected.Png(), "blit-bilinear", 2);
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels off by up to " << diff.largest << ", see " << diff.where;

    // The filter is a setting of the source texture, so the same blit call now samples
    // differently.
    source->setFilterMode(FilterMode::Point);
    Graphics::Blit(source, target);
    ReferenceImage nearest(12, 6);
    // Whole-number division picks the texel: output columns 0 to 2 read column 0, and 9 to 11 read
    // column 3.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) nearest.at(x, y) = source->GetPixel(x / 3, y / 3);
    diff = ComparePng(readBack(target)->EncodeToPNG(), nearest.Png(), "blit-point");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ, see " << diff.where;
}

TEST_F(RenderTargetTest, BlitBetweenTargetsAndFromNothing) {
    auto a = RenderTexture::Create(2, 2);
    // One texel fills the whole target. Its four channels all differ, so a swapped channel would
    // show up after the second blit.
    Graphics::Blit(pattern(1, 1, [](int, int) { return Color32{9, 8, 7, 6}; }), a);
    auto b = RenderTexture::Create(4, 4);
    Graphics::Blit(a, b);
    EXPECT_EQ(readBack(b)->GetPixel(3, 3), Color32(9, 8, 7, 6));
    // A missing source is reported in the log and does not throw.
    Graphics::Blit(std::shared_ptr<Texture2D>(), b);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error, "Graphics::Blit: the source texture is null or destroyed"));
}

TEST_F(RenderTargetTest, PngEncodingRoundTripsTheTopRowFirst) {
    auto texture = pattern(3, 2, [](int x, int y) { return Color32(uint8_t(10 * x), uint8_t(100 * y), 1, uint8_t(200 + x)); });
    const auto png = texture->EncodeToPNG();
    auto decoded = Texture2D::Decode(png, "back");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->GetPixels32(), texture->GetPixels32());
    // Read with a second decoder, because a flip made by both EncodeToPNG and Decode would cancel
    // out in the round trip above. Byte 1 is the green of the first pixel, and green is 100 * y.
    const auto raw = Tech::Vesk::Testing::DecodePng(png);
    EXPECT_EQ(raw.rgba[1], 100) << "PNG rows run from the top: the first is y = 1";

    auto rgb = Texture2D::Create(2, 2, Engine::TextureFormat::RGB24);
    // The alpha of 4 has nowhere to go in this format, so the pixel comes back opaque.
    rgb->SetPixel(0, 0, {1, 2, 3, 4});
    auto back = Texture2D::Decode(rgb->EncodeToPNG(), "rgb");
    EXPECT_EQ(back->GetPixel(0, 0), Color32(1, 2, 3, 255)) << "RGB24 keeps no alpha";
}

} // namespace
} // namespace EngineTests
