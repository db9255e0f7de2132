/*
 * Turns UTF-8 text into a white image whose alpha is glyph coverage, and finds font files on the
 * system. A font's bytes are checked and parsed once by FontFace::Of, which leaves the result on
 * the Font for later calls. Render then decodes the text, lays it out into lines with kerning and
 * wrapping, aligns the block and merges cached glyph bitmaps into the image. Layout counts y
 * downwards from the top, while the finished image stores its bottom row first, so rows are
 * flipped at the last step.
 */
#include "engine/internal/TextRaster.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/Debug.h"

namespace Engine::detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Glyph images of one face kept at most; a long run of sizes starts again.
constexpr size_t kGlyphCacheLimit = 4096;

struct PlacedGlyph {
    int glyph;
    int penX;      // whole pixels from the line's start
    int subpixel;  // quarter pixels added to penX
};

struct Line {
    std::vector<PlacedGlyph> glyphs;
    int width = 0;
};

} // namespace

// Each broken sequence gives one U+FFFD and decoding goes on, so no input makes it fail. For E2 82
// AC the lead byte leaves 0x02, and two shifts by six bits give 0x82 and then 0x20AC.
std::u32string DecodeCodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = s[i];
        int extra;
        char32_t cp;
        if (c < 0x80) { out.push_back(c); ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07;
        else { out.push_back(kReplacement); ++i; continue; }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (s[j] & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (s[j] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are broken too.
        if (ok && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        // j stands at the byte that broke the sequence, so that byte is read afresh: E2 41 gives
        // U+FFFD and then 'A'. A complete but forbidden sequence is skipped whole.
        if (!ok) {
            out.push_back(kReplacement);
            i = std::max(j, i + 1);
            continue;
        }
        out.push_back(cp);
        i = j;
    }
    return out;
}

// stb_truetype keeps a pointer into the bytes rather than a copy, so they must outlive the face
// and stay in place. A null info_ afterwards tells Of that parsing failed.
FontFace::FontFace(const std::vector<uint8_t>& bytes) : info_(std::make_unique<stbtt_fontinfo>()) {
    std::memset(info_.get(), 0, sizeof(stbtt_fontinfo));
    const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(info_.get(), bytes.data(), offset)) info_.reset();
}

FontFace::~FontFace() = default;

// faceTried_ is set before any work, so a failure is remembered too: later calls return null
// without parsing or logging again.
FontFace* FontFace::Of(const Font& font) {
    if (font.faceTried_) return font.face_.get();
    font.faceTried_ = true;
    const auto& bytes = font.data_;
    // stb_truetype trusts the table offsets of the file; check the header's
    // table directory against the size before letting it in.
    bool plausible = bytes.size() >= 12 && std::memcmp(bytes.data(), "ttcf", 4) != 0;  // no collections
    if (plausible) {
        // The table count is big-endian, after which come 16-byte records behind the 12-byte
        // header; 10 tables need at least 172 bytes.
        const unsigned tables = (unsigned(bytes[4]) << 8) | bytes[5];
        plausible = tables > 0 && 12 + 16 * size_t(tables) <= bytes.size();
        for (unsigned t = 0; plausible && t < tables; ++t) {
            const uint8_t* e = bytes.data() + 12 + 16 * t;
            // Widened to 64 bits so that off + len cannot wrap round and pass the size check with
            // a small sum.
            const uint64_t off = (uint64_t(e[8]) << 24) | (uint64_t(e[9]) << 16) | (uint64_t(e[10]) << 8) | e[11];
            const uint64_t len = (uint64_t(e[12]) << 24) | (uint64_t(e[13]) << 16) | (uint64_t(e[14]) << 8) | e[15];
            plausible = off + len <= bytes.size();
        }
    }
    std::shared_ptr<FontFace> face;
    if (plausible) {
        face.reset(new FontFace(bytes));
        if (!face->info_) face.reset();
    }
    if (!face) {
        Debug::LogError("Font '" + font.name() + "' is not a TrueType or OpenType font the rasteriser can read; " +
                        "its text is not drawn");
        return nullptr;
    }
    font.face_ = std::move(face);
    return font.face_.get();
}

// Gives 0 when the font has no glyph for the code point; Render and HasCharacter rely on that.
int FontFace::GlyphIndex(char32_t codePoint) const {
    return stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codePoint));
}

// The shift by two leaves the low bits to subpixel, which is 0 to 3. The scale is hashed by its
// bit pattern, so each distinct size has its own entries.
size_t FontFace::GlyphKeyHash::operator()(const GlyphKey& k) const noexcept {
    uint32_t bits;
    std::memcpy(&bits, &k.scale, 4);
    return std::hash<uint64_t>{}((uint64_t(uint32_t(k.glyph)) << 32) ^ (uint64_t(bits) << 2) ^ uint64_t(k.subpixel));
}

// Rasterises on a miss and keeps the result. A later call may empty the full cache, so a caller
// must be done with the returned reference before asking for another glyph.
const FontFace::GlyphImage& FontFace::glyph(int index, float scale, int subpixel) {
    const GlyphKey key{index, scale, subpixel};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    if (glyphs_.size() >= kGlyphCacheLimit) glyphs_.clear();
    GlyphImage image;
    const float shift = static_cast<float>(subpixel) / 4.0f;
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBoxSubpixel(info_.get(), index, scale, scale, shift, 0.0f, &x0, &y0, &x1, &y1);
    // A glyph without ink, such as a space, has an empty box; its image is cached without coverage
    // and Render passes over it.
    if (x1 > x0 && y1 > y0) {
        image.x0 = x0;
        image.y0 = y0;
        image.width = x1 - x0;
        image.height = y1 - y0;
        image.coverage.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
        stbtt_MakeGlyphBitmapSubpixel(info_.get(), image.coverage.data(), image.width, image.height, image.width,
                                      scale, scale, shift, 0.0f, index);
    }
    return glyphs_.emplace(key, std::move(image)).first->second;
}

TextImage FontFace::Render(std::string_view text, const TextStyle& style, int width, int height) {
    TextImage out;
    out.width = std::max(width, 0);
    out.height = std::max(height, 0);
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), Color32{255, 255, 255, 0});
    // The negated comparison also turns away a NaN size, which a plain <= 0 test would let
    // through.
    if (out.pixels.empty() || !(style.fontSize > 0.0f) || !std::isfinite(style.fontSize)) return out;

    const float scale = stbtt_ScaleForMappingEmToPixels(info_.get(), style.fontSize);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(info_.get(), &ascent, &descent, &gap);
    // Descent is negative in font units, so subtracting it adds its depth. With ascent 800,
    // descent -200, gap 100, scale 0.02 and spacing 1, lines are 22 pixels apart.
    const float lineHeight = static_cast<float>(ascent - descent + gap) * scale * style.lineSpacing;

    // Lay out, in quarter pixels, then snap each line's pens to whole pixels.
    std::vector<Line> lines(1);
    struct Pending {
        int glyph;
        char32_t cp;
        float x;  // pen position before the glyph, pixels
    };
    std::vector<Pending> current;
    float pen = 0.0f;
    int previous = 0;
    // Moves the first count pending glyphs into the last line and opens a new one behind it, so
    // lines.back() is ready for the next call. The rest stay pending for the caller to shift.
    auto finishLine = [&](size_t count) {
        Line& line = lines.back();
        float right = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            const auto& p = current[i];
            const int quarter = static_cast<int>(std::lround(p.x * 4.0f));
            // A pen at 10.6 rounds to 42 quarters, which is pixel 10 plus 2 quarters. The shift
            // and mask also agree below zero, where kerning can lead: -1 becomes pixel -1 plus 3
            // quarters.
            line.glyphs.push_back({p.glyph, quarter >> 2, quarter & 3});
            int advance, bearing;
            stbtt_GetGlyphHMetrics(info_.get(), p.glyph, &advance, &bearing);
            // Spaces don't move the right edge, so trailing ones have no effect on centred or
            // right-aligned lines.
            if (p.cp != U' ') right = p.x + static_cast<float>(advance) * scale;
        }
        line.width = static_cast<int>(std::ceil(right));
        current.erase(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(count));
        lines.emplace_back();
    };
    auto restartPen = [&]() {
        // What is left of the current line starts the next one at x = 0.
        const float start = current.empty() ? 0.0f : current.front().x;
        for (auto& p : current) p.x -= start;
        pen -= start;
    };

    const std::u32string cps = DecodeCodePoints(text);
    for (size_t i = 0; i < cps.size(); ++i) {
        const char32_t cp = cps[i];
        // Skipping the CR of a CR LF pair leaves the LF to end the line, so the pair makes one
        // break and not two.
        if (cp == U'\r' && i + 1 < cps.size() && cps[i + 1] == U'\n') continue;
        if (cp == U'\n' || cp == U'\r') {
            finishLine(current.size());
            pen = 0.0f;
            previous = 0;
            continue;
        }
        const int g = GlyphIndex(cp);
        if (g == 0) continue;
        if (previous) pen += static_cast<float>(stbtt_GetGlyphKernAdvance(info_.get(), previous, g)) * scale;
        int advance, bearing;
        stbtt_GetGlyphHMetrics(info_.get(), g, &advance, &bearing);
        const float right = pen + static_cast<float>(advance) * scale;
        // Spaces may hang over the edge, and a glyph wider than the image still goes on an empty
        // line, so every glyph gets placed.
        if (style.wrap && cp != U' ' && right > static_cast<float>(out.width) && !current.empty()) {
            // Break after the last space of the line, else before this glyph.
            size_t breakAt = current.size();
            // If "d" overflows after "ab c", the search stops at the space and breakAt is 3: "ab "
            // ends the line and "c" moves down to stand before "d".
            for (size_t k = current.size(); k-- > 0;)
                if (current[k].cp == U' ') { breakAt = k + 1; break; }
            finishLine(breakAt);
            while (!current.empty() && current.front().cp == U' ') current.erase(current.begin());
            restartPen();
            previous = 0;
            // The pen must be worked out again from the last glyph carried over, including its
            // kerning with g; with none carried over, g starts the line at 0.
            if (!current.empty()) {
                int a2, b2;
                stbtt_GetGlyphHMetrics(info_.get(), current.back().glyph, &a2, &b2);
                pen = current.back().x + static_cast<float>(a2) * scale;
                previous = current.back().glyph;
                pen += static_cast<float>(stbtt_GetGlyphKernAdvance(info_.get(), previous, g)) * scale;
            } else {
                pen = 0.0f;
            }
        }
        current.push_back({g, cp, pen});
        pen += static_cast<float>(advance) * scale;
        previous = g;
    }
    finishLine(current.size());
    // Drops the spare line that finishLine always opens. Empty text still leaves one line, and
    // text ending in a newline keeps its empty last one.
    lines.pop_back();

    const int lineCount = static_cast<int>(lines.size());
    const float block = lineHeight * static_cast<float>(lineCount - 1) + static_cast<float>(ascent - descent) * scale;
    // Relies on the alignment values running row by row from upper left: 5 gives 1 and 2, middle
    // right.
    const int vertical = static_cast<int>(style.alignment) / 3;    // 0 upper, 1 middle, 2 lower
    const int horizontal = static_cast<int>(style.alignment) % 3;  // 0 left, 1 centre, 2 right
    float top = 0.0f;
    if (vertical == 1) top = (static_cast<float>(out.height) - block) / 2.0f;
    else if (vertical == 2) top = static_cast<float>(out.height) - block;

    // Coverage is combined by maximum, so glyphs that overlap keep each other's ink.
    for (int l = 0; l < lineCount; ++l) {
        const Line& line = lines[static_cast<size_t>(l)];
        const int baseline = static_cast<int>(std::lround(top + static_cast<float>(ascent) * scale + lineHeight * static_cast<float>(l)));
        int left = 0;
        if (horizontal == 1) left = (out.width - line.width) / 2;
        else if (horizontal == 2) left = out.width - line.width;
        for (const PlacedGlyph& placed : line.glyphs) {
            const GlyphImage& image = glyph(placed.glyph, scale, placed.subpixel);
            if (image.width == 0) continue;
            ++out.glyphsDrawn;
            const int gx = left + placed.penX + image.x0;
            const int gy = baseline + image.y0;  // rows from the top
            for (int row = 0; row < image.height; ++row) {
                const int y = gy + row;
                if (y < 0 || y >= out.height) continue;
                Color32* dst = out.pixels.data() + static_cast<ptrdiff_t>(out.height - 1 - y) * out.width;
                const uint8_t* src = image.coverage.data() + static_cast<ptrdiff_t>(row) * image.width;
                // Clips the columns to the image: at gx = 6, an 8-wide glyph in a 10-wide image
                // draws columns 0 to 3. A glyph wholly outside gives an empty range.
                const int from = std::max(0, -gx), to = std::min(image.width, out.width - gx);
                for (int col = from; col < to; ++col) dst[gx + col].a = std::max(dst[gx + col].a, src[col]);
            }
        }
    }
    return out;
}

} // namespace Engine::detail

namespace Engine {

// The first call on a font may parse it and log the error.
bool Font::isReadable() const { return detail::FontFace::Of(*this) != nullptr; }

bool Font::HasCharacter(char32_t codePoint) const {
    auto* face = detail::FontFace::Of(*this);
    return face && face->GlyphIndex(codePoint) != 0;
}

} // namespace Engine

namespace Engine {
namespace {

// The order is the search order: FindOSFont takes the first match, so the folder from the
// environment variable wins over the system's and the user's.
std::vector<std::filesystem::path> fontFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* dir = std::getenv("VESK_FONT_DIR"); dir && *dir) folders.emplace_back(dir);
    folders.emplace_back("/usr/share/fonts");
    folders.emplace_back("/usr/local/share/fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        folders.push_back(std::filesystem::path(home) / ".local/share/fonts");
        folders.push_back(std::filesystem::path(home) / ".fonts");
    }
    return folders;
}

bool isFontFile(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ttf" || ext == ".otf";
}

} // namespace

std::vector<std::filesystem::path> Font::GetPathsToOSFonts() {
    std::vector<std::filesystem::path> found;
    for (const auto& folder : fontFolders()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) continue;
        std::vector<std::filesystem::path> here;
        // The error_code overloads keep an unreadable folder from throwing; an error while walking
        // ends that folder's search, and what was found so far is kept.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && isFontFile(it->path())) here.push_back(it->path());
        // Directory order is unspecified, so sorting within each folder makes the result
        // repeatable without disturbing the folders' precedence.
        std::sort(here.begin(), here.end());
        found.insert(found.end(), here.begin(), here.end());
    }
    return found;
}

// Compares the whole file name, extension and case included, and gives an empty path when nothing
// matches. Each call walks the folders again.
std::filesystem::path Font::FindOSFont(const std::string& fileName) {
    for (const auto& path : GetPathsToOSFonts())
        if (path.filename() == fileName) return path;
    return {};
}

} // namespace Engine
