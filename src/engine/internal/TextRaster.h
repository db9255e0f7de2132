#pragma once
// Text laid out in a rectangle and rasterised into a coverage image, with
// stb_truetype. Not part of the public interface: the UI text component
// draws through it.
//
// Layout: the text is UTF-8 (a broken sequence shows as U+FFFD); "\n" (or
// "\r\n") starts a line; characters the font has no glyph for take no
// room. A line is as high as the font's ascent, descent and line gap at the
// size, times the line spacing. With wrapping, a line breaks at the last
// space before it would grow wider than the rectangle, or inside a word
// that is wider on its own. Lines are aligned by the anchor; text beyond
// the rectangle is cut off. Pen positions are whole pixels, glyphs are
// rasterised at their fractional advance.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Color.h"
#include "engine/Font.h"
#include "engine/TextAnchor.h"

struct stbtt_fontinfo;

namespace Engine::detail {

/// How text is set.
struct TextStyle {
    float fontSize = 14.0f;  ///< em size in pixels
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
};

/// A rasterised text: coverage per pixel of a width x height rectangle,
/// rows bottom first, as white pixels whose alpha is the coverage.
struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
    int glyphsDrawn = 0;
};

/// The parsed font file behind a Font, with its glyph images cached.
class FontFace {
public:
    /// The face of `font`, null when its bytes are not a readable font (the
    /// engine log says why, once per font).
    static FontFace* Of(const Font& font);
    ~FontFace();

    /// The glyph index of a code point, 0 when the font has none.
    int GlyphIndex(char32_t codePoint) const;
    /// Lays out and rasterises `text` (see the file comment).
    TextImage Render(std::string_view text, const TextStyle& style, int width, int height);

private:
    struct GlyphKey {
        int glyph;
        float scale;
        int subpixel;  // shift in 1/4 pixel
        bool operator==(const GlyphKey&) const = default;
    };
    struct GlyphKeyHash {
        size_t operator()(const GlyphKey& k) const noexcept;
    };
    struct GlyphImage {
        int x0 = 0, y0 = 0, width = 0, height = 0;  // box relative to the pen, y down
        std::vector<uint8_t> coverage;                // rows top first
    };

    explicit FontFace(const std::vector<uint8_t>& bytes);
    const GlyphImage& glyph(int index, float scale, int subpixel);

    std::unique_ptr<stbtt_fontinfo> info_;
    std::unordered_map<GlyphKey, GlyphImage, GlyphKeyHash> glyphs_;
};

/// Decodes UTF-8 into code points; each broken sequence becomes U+FFFD.
std::u32string DecodeCodePoints(std::string_view text);

} // namespace Engine::detail
