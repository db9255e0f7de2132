// UI texts drawn with a TrueType font from the system's font folders.

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "UIFixture.h"
#include "common/ReferenceImage.h"
#include "common/TestFonts.h"
#include "engine/Rendering.h"
#include "engine/Text.h"

namespace EngineTests {
namespace {

using Engine::Color;
using Engine::Color32;
using Engine::TextAnchor;
using Engine::Vector2;
using Tech::Vesk::Testing::ComparePng;
using Tech::Vesk::Testing::ReferenceImage;

// When this font isn't found, SetUp fails the test instead of skipping it.
constexpr const char* kFontFile = "DejaVuSans.ttf";

// Where ink fell on the screen: pixels not of the background.
struct Ink {
    // The box starts inside out, so the first ink pixel sets all four sides through min and max.
    // Without ink it stays so and its centres mean nothing; check empty() first.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive box, y from the bottom
    int pixels = 0;
    bool empty() const { return pixels == 0; }
    // The + 1 turns the inclusive last pixel into its far edge: x0 = 90 and x1 = 109 give (90 +
    // 109 + 1) / 2 = 100, the middle of a 200 pixel wide screen.
    double centreX() const { return (x0 + x1 + 1) / 2.0; }
    double centreY() const { return (y0 + y1 + 1) / 2.0; }
};

class TextRenderTest : public UIFixture {
protected:
    void Configure(Engine::PlayerConfig& config) override {
        // The pixel numbers in the tests rest on this size, whose centre is (100, 50).
        config.screenWidth = 200;
        config.screenHeight = 100;
    }
    void SetUp() override {
        UIFixture::SetUp();
        fontBytes = Tech::Vesk::Testing::ReadFont(kFontFile);
        // GTEST_FAIL returns from SetUp with font, camera and canvas still null; gtest then
        // doesn't run the test body.
        if (fontBytes.empty()) GTEST_FAIL() << Tech::Vesk::Testing::MissingFontText(kFontFile);
        font = Engine::Font::Create("DejaVuSans", fontBytes);
        camera = MakeCamera("camera");
        // inkOf() counts as ink whatever differs from exactly this opaque black.
        camera->setBackgroundColor(Color(0, 0, 0, 1));
        canvas = MakeCanvas("hud");
    }

    // A text centred on the screen in a width x height rectangle.
    std::shared_ptr<Engine::Text> text(const std::string& content, Vector2 size, int fontSize = 20,
                                       TextAnchor anchor = TextAnchor::UpperLeft) {
        // The last argument keeps MakeRect from adding a plain Graphic beside the Text.
        auto go = MakeRect(canvas->gameObject(), "text", {0, 0}, size, false);
        auto t = Require(go->AddComponent<Engine::Text>());
        t->setFont(font);
        t->setText(content);
        t->setFontSize(fontSize);
        t->setAlignment(anchor);
        return t;
    }

    std::shared_ptr<Engine::Texture2D> shot() { return Engine::ScreenCapture::CaptureScreenshotAsTexture(); }

    // A pixel that differs in any channel counts, so faint antialiased edges widen the box too.
    static Ink inkOf(const Engine::Texture2D& image) {
        Ink ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!(image.GetPixel(x, y) == Color32(0, 0, 0, 255))) {
                    ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
                    ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
                    ++ink.pixels;
                }
        return ink;
    }

    // Kept so that a test can give stb_truetype the same bytes the engine's font was made from.
    std::vector<uint8_t> fontBytes;
    std::shared_ptr<Engine::Font> font;
    std::shared_ptr<Engine::Camera> camera;
    std::shared_ptr<Engine::Canvas> canvas;
};

TEST_F(TextRenderTest, AGlyphSitsOnTheFirstBaselineAtItsBearing) {
    text("H", {40, 30});  // the rectangle spans x [80, 120), y [35, 65) of the screen
    // The reference: stb_truetype's own bitmap of "H", its box placed from
    // the pen at the rectangle's left edge on the baseline one ascent down.
    stbtt_fontinfo info;
    // The info keeps a pointer into fontBytes, not a copy, so the bytes must stay alive and
    // unchanged while it is used.
    ASSERT_TRUE(stbtt_InitFont(&info, fontBytes.data(), stbtt_GetFontOffsetForIndex(fontBytes.data(), 0)));
    // Size 20 is the default of text() and is taken as pixels per em, not as the height from
    // ascent to descent.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, 20);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const int baseline = int(std::lround(ascent * scale));
    int w, h, xoff, yoff;
    unsigned char* glyph = stbtt_GetCodepointBitmap(&info, scale, scale, 'H', &w, &h, &xoff, &yoff);
    ReferenceImage expected(200, 100, {0, 0, 0, 255});
    // The bitmap's rows run down while y runs up. The rectangle's top row is y = 64, so a row
    // lands at 64 - (baseline + yoff + row): with a baseline of 19 and a yoff of -15, row 0 lands
    // at y = 60. The bitmap's coverage serves as the alpha of white.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            expected.Blend(80 + xoff + col, 65 - 1 - (baseline + yoff + row), {255, 255, 255, glyph[row * w + col]});
    stbtt_FreeBitmap(glyph, nullptr);
    auto diff = ComparePng(shot()->EncodeToPNG(), expected.Png(), "text-glyph");
    EXPECT_TRUE(diff.Within()) << diff.pixelsOver << " pixels differ by up to " << diff.largest << ", see " << diff.where;
}

TEST_F(TextRenderTest, AlignmentPlacesTheLinesInTheRectangle) {
    // The rectangle: x [50, 150), y [20, 80). Ink lies a few pixels inside
    // the edges it is aligned to (the font's bearings and line gap).
    struct Case {
        TextAnchor anchor;
        int horizontal;  // -1 left, 0 centre, 1 right
        int vertical;    // 1 upper, 0 middle, -1 lower
    } cases[] = {
        {TextAnchor::UpperLeft, -1, 1},  {TextAnchor::UpperCenter, 0, 1},  {TextAnchor::UpperRight, 1, 1},
        {TextAnchor::MiddleLeft, -1, 0}, {TextAnchor::MiddleCenter, 0, 0}, {TextAnchor::MiddleRight, 1, 0},
        {TextAnchor::LowerLeft, -1, -1}, {TextAnchor::LowerCenter, 0, -1}, {TextAnchor::LowerRight, 1, -1},
    };
    // H rises above the baseline and g hangs below it, so the ink comes near both ends of the
    // line's height.
    auto t = text("Hg", {100, 60});
    // One text is reused, so a new alignment must also take effect on a text already drawn.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        t->setAlignment(c.anchor);
        const Ink ink = inkOf(*shot());
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.x0, 50);
        EXPECT_LT(ink.x1, 150);
        if (c.horizontal < 0) { EXPECT_LE(ink.x0, 53); }
        // The last column inside is 149, so up to three clear columns are allowed, as on the left
        // with 50 to 53.
        if (c.horizontal > 0) { EXPECT_GE(ink.x1, 146); }
        if (c.horizontal == 0) { EXPECT_NEAR(ink.centreX(), 100, 2); }
        // The top row inside is 79, so six clear rows are allowed here but three at the bottom.
        if (c.vertical > 0) { EXPECT_GE(ink.y1, 80 - 7); }
        if (c.vertical < 0) { EXPECT_LE(ink.y0, 20 + 3); }
        if (c.vertical == 0) { EXPECT_NEAR(ink.centreY(), 50, 4); }
    }
}

TEST_F(TextRenderTest, LongLinesWrapAtSpacesOrAreCutWhenTheyOverflow) {
    // Centred on the screen, the rectangle spans x [65, 135), so 134 is the last column that may
    // hold ink.
    auto t = text("one two three four", {70, 80});
    const Ink wrapped = inkOf(*shot());
    t->setHorizontalOverflow(Engine::HorizontalWrapMode::Overflow);
    const Ink cut = inkOf(*shot());
    // Ink height stands in for a line count, as the tests have no access to the lines themselves.
    EXPECT_GT(wrapped.y1 - wrapped.y0, 2 * 20) << "at least three lines";
    EXPECT_LT(cut.y1 - cut.y0, 20) << "one line";
    EXPECT_LE(cut.x1, 134) << "what leaves the rectangle is cut off";
    EXPECT_GE(cut.x1, 130) << "the line runs on to the rectangle's edge";

    // Overflow mode is still set, so the break comes from the newline and not from wrapping.
    t->setText("one\ntwo");
    const Ink broken = inkOf(*shot());
    EXPECT_GT(broken.y1 - broken.y0, 20) << "a newline starts a line";
}

TEST_F(TextRenderTest, CharactersWithoutGlyphsTakeNoRoomAndBrokenUtf8ShowsAsReplacement) {
    // The test rests on these two facts: a font with the Chinese character would draw it and push
    // B to the right.
    ASSERT_FALSE(font->HasCharacter(U'\u4E2D'));
    ASSERT_TRUE(font->HasCharacter(U'\uFFFD'));
    auto t = text("AB", {120, 40});
    const auto plain = shot()->EncodeToPNG();
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // \xAD escape.
    t->setText("A\xE4\xB8\xAD" "B");  // A, a Chinese character the font lacks, B
    auto diff = ComparePng(shot()->EncodeToPNG(), plain, "text-missing-glyph");
    EXPECT_TRUE(diff.Within()) << "see " << diff.where;

    t->setText("\xEF\xBF\xBD");
    const auto replacement = shot()->EncodeToPNG();
    // A byte that can't start a sequence, a lead byte with no follower, and an encoded surrogate.
    // The reference holds one replacement sign, so the surrogate's three bytes must show as one
    // sign, not three.
    for (const char* broken : {"\xff", "\xC3", "\xED\xA0\x80" /* a surrogate */}) {
        t->setText(broken);
        diff = ComparePng(shot()->EncodeToPNG(), replacement, "text-broken-utf8");
        EXPECT_TRUE(diff.Within()) << "see " << diff.where;
    }
    // In UTF-8 ë takes two bytes and € three, so valid sequences of several lengths are mixed
    // here.
    t->setText("Zoë €5");
    EXPECT_GT(inkOf(*shot()).pixels, 0);
}

TEST_F(TextRenderTest, TextIsDrawnInItsColour) {
    auto t = text("I", {40, 40}, 30);
    t->setColor(Color(1, 0, 0, 1));
    const auto image = shot();
    int solid = 0;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            const Color32 c = image->GetPixel(x, y);
            // Edge pixels blend red with the black background, so green and blue stay 0 there too.
            EXPECT_EQ(c.g, 0);
            EXPECT_EQ(c.b, 0);
            solid += c == Color32(255, 0, 0, 255);
        }
    EXPECT_GT(solid, 30) << "the stem of the I is solid red";
}

TEST_F(TextRenderTest, AFileThatIsNoFontDrawsNothingAndSaysSoOnce) {
    auto t = text("text", {100, 40});
    t->setFont(Engine::Font::Create("broken", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', 0, 0, 0, 0}));
    EXPECT_TRUE(inkOf(*shot()).empty());
    // A second capture draws the text again, so the count of 1 below shows that the message isn't
    // repeated with each drawing.
    EXPECT_TRUE(inkOf(*shot()).empty());
    EXPECT_EQ(engineLog().Count("Font 'broken' is not a TrueType or OpenType font the rasteriser can read"), 1);
    EXPECT_FALSE(t->font()->isReadable());
}

} // namespace
} // namespace EngineTests

namespace EngineTests {
namespace {

TEST(OSFontsTest, TheFolderOfTheSettingComesFirstInNameOrder) {
    // The process id keeps runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("vesk-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "inner");
    // b is made before a, so the order expected below can't be that of creation. The upper-case
    // suffix must count as a font file too, and c.ttf is found only by going into subfolders.
    for (const char* name : {"b.ttf", "a.OTF", "notes.txt", "inner/c.ttf"}) std::ofstream(folder / name) << "x";
    ::setenv("VESK_FONT_DIR", folder.c_str(), 1);
    const auto paths = Engine::Font::GetPathsToOSFonts();
    const auto found = Engine::Font::FindOSFont("c.ttf");
    ::unsetenv("VESK_FONT_DIR");
    // Removed before the first assertion, since a failed ASSERT_GE returns at once and would leave
    // the folder behind.
    std::filesystem::remove_all(folder);
    // Fonts of the system may follow, so the test looks at the first three paths and leaves the
    // total open.
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths[0], folder / "a.OTF");
    EXPECT_EQ(paths[1], folder / "b.ttf");
    EXPECT_EQ(paths[2], folder / "inner/c.ttf");
    EXPECT_EQ(found, folder / "inner/c.ttf");
    // A font that isn't found gives an empty path, not an exception.
    EXPECT_EQ(Engine::Font::FindOSFont("no such font.ttf"), std::filesystem::path());
}

} // namespace
} // namespace EngineTests
