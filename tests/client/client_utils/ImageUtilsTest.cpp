/*
 * Exercises decoding, cropping, scaling, camera capture and sprite creation on small generated
 * pictures whose pixels can be computed by hand. The fixture's pattern and gradient build source
 * textures, and the results are compared pixel by pixel, with some slack where JPEG or filtering
 * changes values. Failures must come back as null, with an error in the captured log when real
 * input was rejected. The tests that use render targets also check that the active target and the
 * camera's own one are left as they were.
 */
#include "client/client_utils/ImageUtils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/EngineFixture.h"
#include "common/LogCapture.h"
#include "common/ReferenceImage.h"
#include "common/TestMedia.h"
#include "engine/GameObject.h"
#include "engine/RenderTexture.h"
#include "engine/SpriteRenderer.h"

namespace Tech::Vesk::Client::Utils {
namespace {

using Engine::Color32;
using Engine::Rect;
using Engine::Texture2D;
using Logger::VeskLogType;

class ImageUtilsTest : public Testing::EngineFixture {
protected:
    // A w x h texture whose pixel (x, y) from the bottom left is `f(x, y)`.
    template <class F>
    static std::shared_ptr<Texture2D> pattern(int w, int h, F f, Engine::TextureFormat format = Engine::TextureFormat::RGBA32) {
        // Coordinates start at the bottom left, the same as for GetPixel, so an expected colour
        // can be had by calling f with the pixel's own position.
        auto t = Texture2D::Create(w, h, format);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t->SetPixel(x, y, f(x, y));
        return t;
    }
    // Each pixel of a small picture gets its own colour, so shifted or flipped copies show up. At
    // x = 7 red is 280, which wraps to 24 in a byte; the expected picture calls the same function
    // and wraps alike.
    static Color32 gradient(int x, int y) { return {uint8_t(x * 40), uint8_t(y * 30), uint8_t(200 - x * 10), 255}; }

    Testing::LogCapture log;
};

TEST_F(ImageUtilsTest, LoadImageDecodesPngAndJpeg) {
    // MakePng counts rows from the top; textures count them from the bottom.
    const auto png = Testing::MakePng(3, 2, [](int x, int y) { return Color32(uint8_t(x * 100), uint8_t(y * 200), 7, 255); });
    auto texture = ImageUtils::LoadImage(png);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->format(), Engine::TextureFormat::ARGB32);
    // Row 0 of the file has green 0 and becomes y = 1 here, because the two-row picture is turned
    // over when it is read.
    EXPECT_EQ(texture->GetPixel(2, 1), Color32(200, 0, 7, 255)) << "the top row of the file";
    EXPECT_EQ(texture->GetPixel(0, 0), Color32(0, 200, 7, 255));

    auto jpeg = ImageUtils::LoadImage(Testing::MakeJpeg(16, 8, {40, 120, 200, 255}));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width(), 16);
    // JPEG is lossy, so even a single-coloured picture may come back a few steps off; hence the
    // margin of 4.
    const Color32 c = jpeg->GetPixel(8, 4);
    EXPECT_NEAR(c.r, 40, 4);
    EXPECT_NEAR(c.g, 120, 4);
    EXPECT_NEAR(c.b, 200, 4);

    // What was decoded crops and scales like any texture.
    auto corner = ImageUtils::CutAndResizeImg(texture, Rect(1, 1, 2, 1), 0, 0);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->GetPixel(0, 0), Color32(100, 0, 7, 255));
    EXPECT_EQ(corner->GetPixel(1, 0), Color32(200, 0, 7, 255));
    auto small = ImageUtils::Resize(jpeg, 4, 2);
    ASSERT_TRUE(small);
    EXPECT_NEAR(small->GetPixel(3, 1).g, 120, 4);
    EXPECT_EQ(log.Count(VeskLogType::Error), 0);
}

TEST_F(ImageUtilsTest, DataThatIsNoImageGivesNoneAndAnError) {
    auto png = Testing::MakePng(8, 8, Color32{1, 2, 3, 255});
    // Half of a PNG still starts with a valid signature but breaks off, while the text has no
    // image signature at all, so the two fail at different depths.
    const std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    const std::vector<uint8_t> text{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    for (const auto* data : {&truncated, &text}) {
        // Clearing for each input keeps the count of exactly one error tied to that input.
        log.Clear();
        EXPECT_EQ(ImageUtils::LoadImage(*data), nullptr);
        ASSERT_EQ(log.Count(VeskLogType::Error), 1);
        // rfind with position 0 can match only at the start, which makes this a test for the
        // prefix; the rest of the message is left open.
        EXPECT_EQ(log.messages(VeskLogType::Error)[0].rfind("Load image error : ", 0), 0u) << log.messages()[0];
    }
    log.Clear();
    EXPECT_EQ(ImageUtils::LoadImage({}), nullptr);
    EXPECT_EQ(log.Count(), 0) << "no data is no error";
}

TEST_F(ImageUtilsTest, CutAndResizeCopiesTheBlockAndScalesIt) {
    auto source = pattern(6, 5, gradient, Engine::TextureFormat::BGRA32);
    // Width and height 0: the rectangle's own size, an exact copy of the block.
    auto cut = ImageUtils::CutAndResizeImg(source, Rect(1.7f, 2, 3.9f, 2), 0, 0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width(), 3) << "fractions are cut off";
    EXPECT_EQ(cut->height(), 2);
    EXPECT_EQ(cut->GetPixels32(), source->GetPixels32(1, 2, 3, 2));

    auto larger = ImageUtils::CutAndResizeImg(source, Rect(0, 0, 2, 2), 4, 4);
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->width(), 4);
    // Doubled: pixel 1 of 4 lies a quarter texel right of texel 0's centre.
    const Color32 mixed = larger->GetPixel(1, 0);
    EXPECT_NEAR(mixed.r, std::lround(0 * 0.75 + 40 * 0.25), 1);
    EXPECT_EQ(larger->GetPixel(0, 0), source->GetPixel(0, 0)) << "the edge repeats";

    // The block would reach x = 8 and y = 8 in a 6 x 5 texture, and it is refused as a whole
    // instead of being clipped.
    EXPECT_EQ(ImageUtils::CutAndResizeImg(source, Rect(4, 4, 4, 4), 0, 0), nullptr);
    EXPECT_TRUE(log.ContainsPart(VeskLogType::Error, "Cut and resize image error : "));
    EXPECT_EQ(ImageUtils::CutAndResizeImg(nullptr, Rect(0, 0, 1, 1), 0, 0), nullptr);
}

TEST_F(ImageUtilsTest, ResizeBlitsThroughAPooledTargetAndLeavesTheActiveOne) {
    auto source = pattern(4, 2, gradient);
    auto mine = Engine::RenderTexture::Create(2, 2);
    // A target of the test's own is made active first, so that a Resize which forgot to restore it
    // would be noticed.
    Engine::RenderTexture::setActive(mine);
    auto resized = ImageUtils::Resize(source, 8, 4);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->format(), Engine::TextureFormat::RGBA32);
    EXPECT_EQ(Engine::RenderTexture::active(), mine);
    EXPECT_EQ(Engine::RenderTexture::pooledCount(), 1) << "the temporary target went back";
    ImageUtils::Resize(source, 8, 4);
    // A count still at 1 after a second call of the same size shows that the pooled target was
    // taken out and returned, not joined by another.
    EXPECT_EQ(Engine::RenderTexture::pooledCount(), 1) << "and was used again";
    // Texel centres of a doubled image fall between output pixels: pixel 1
    // is a quarter texel right of texel 0.
    EXPECT_NEAR(resized->GetPixel(1, 0).r, 10, 1);
    // Output pixel (7, 3) samples at (3.25, 1.25), past the last texel centre, so the edge texel
    // comes back unmixed.
    EXPECT_EQ(resized->GetPixel(7, 3), source->GetPixel(3, 1));

    EXPECT_EQ(ImageUtils::Resize(source, 0, 4), nullptr);
    EXPECT_TRUE(log.ContainsPart(VeskLogType::Error, "Resize image error : "));
    EXPECT_EQ(ImageUtils::Resize(nullptr, 4, 4), nullptr);
}

TEST_F(ImageUtilsTest, CameraPictureShowsWhatTheCameraSees) {
    auto eye = Engine::GameObject::Create("eye");
    eye->transform().setLocalPosition({0.16f, 0.08f, -10});
    auto camera = eye->AddComponent<Engine::Camera>();
    camera->setOrthographic(true);
    // The size is half the height: 16 pixels cover 0.16 units. With the camera at (0.16, 0.08) the
    // picture's lower left corner is world (0, 0), so the piece at (0.04, 0.02) starts at pixel
    // (4, 2).
    camera->setOrthographicSize(0.08f);  // 100 pixels a unit on a 16-pixel-high picture
    camera->setBackgroundColor(Engine::Color(0, 0, 0, 1));
    auto piece = Engine::GameObject::Create("piece");
    piece->transform().setLocalPosition({0.04f, 0.02f, 0});
    auto renderer = piece->AddComponent<Engine::SpriteRenderer>();
    renderer->setSprite(Engine::Sprite::Create(pattern(8, 4, gradient), Rect(0, 0, 8, 4), {0, 0}));
    auto own = Engine::RenderTexture::Create(4, 4);
    // The camera already has a target, so the picture must be taken through another one and this
    // one put back.
    camera->setTargetTexture(own);

    auto picture = ImageUtils::CameraPicture(camera, 32, 16);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format(), Engine::TextureFormat::ARGB32);
    Testing::ReferenceImage expected(32, 16, {0, 0, 0, 255});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) expected.Blend(4 + x, 2 + y, gradient(x, y));
    auto diff = Testing::ComparePng(picture->EncodeToPNG(), expected.Png(), "camera-picture");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ, see " << diff.where;
    EXPECT_EQ(camera->targetTexture(), own) << "the camera keeps its own target";
    EXPECT_EQ(Engine::RenderTexture::active(), nullptr);

    EXPECT_EQ(ImageUtils::CameraPicture(camera, -1, 16), nullptr);
    EXPECT_TRUE(log.ContainsPart(VeskLogType::Error, "Camera picture error : "));
    // The camera's target must also survive a failed call, not only a successful one.
    EXPECT_EQ(camera->targetTexture(), own);
    EXPECT_EQ(ImageUtils::CameraPicture(nullptr, 4, 4), nullptr);
}

TEST_F(ImageUtilsTest, CropRectanglesAndSprites) {
    // The expected rectangle is the largest centred one with the given width-to-height ratio. For
    // 200 x 100 and ratio 1 the height limits it to 100 x 100, and x is (200 - 100) / 2 = 50; for
    // 100 x 200 the width limits it and y is 50.
    struct {
        float w, h, ratio;
        Rect expected;
    } cases[] = {{200, 100, 1, {50, 0, 100, 100}}, {100, 200, 1, {0, 50, 100, 100}}, {300, 100, 2, {50, 0, 200, 100}},
                 {100, 100, 0.5f, {25, 0, 50, 100}}, {160, 90, 16.0f / 9.0f, {0, 0, 160, 90}}};
    for (const auto& c : cases) EXPECT_EQ(ImageUtils::MakeImageCropRect(c.w, c.h, c.ratio), c.expected) << c.w << "x" << c.h;

    auto texture = Texture2D::Create(6, 4);
    auto sprite = ImageUtils::TextureToSprite(texture);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect(), Rect(0, 0, 6, 4));
    EXPECT_EQ(sprite->pivot(), Engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(ImageUtils::TextureToSprite(nullptr), nullptr);
}

} // namespace
} // namespace Tech::Vesk::Client::Utils
