#pragma once
// The software rasteriser's core: textured quads drawn into a surface of
// Color32 pixels. Not part of the public interface; the renderer, blits and
// text drawing all come through here.
//
// Surfaces and textures keep their rows bottom first, so pixel (x, y)
// counts from the bottom-left corner, and the centre of pixel (x, y) is the
// point (x + 0.5, y + 0.5).
//
// A quad is given by the map from target pixels to texel coordinates:
// (U, V, Q) = toTexel · (x, y, 1) and the texel point is (U / Q, V / Q). A
// pixel is drawn when its centre maps inside the quad's texel rectangle
// (minimum included, maximum excluded) with Q > 0, so every pixel is
// covered at most once by one quad and neighbouring quads never overlap.
//
// Colour arithmetic, exact and the same everywhere (tests redo it by hand):
//   tint byte     t = round(channel * 255), clamped to 0..255
//   tinted texel  c = round(texel * t / 255), per channel
//   Alpha blend   out.rgb = round((c.rgb * c.a + dst.rgb * (255 - c.a)) / 255)
//                 out.a   = round((255 * c.a + dst.a * (255 - c.a)) / 255)
//   Replace       out = c
// Point filtering reads the texel the point lies in. Bilinear filtering
// weighs the four nearest texel centres in steps of 1/256 (texels outside
// the rectangle repeat its edge), so a point on a texel centre reads that
// texel exactly.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Color.h"
#include "engine/Texture2D.h"

namespace Engine::detail {

/// A writable block of pixels, rows bottom first.
struct Surface {
    Color32* pixels = nullptr;
    int width = 0;
    int height = 0;
};

/// The alpha of a texture as runs per row: clear, partly transparent or
/// opaque texels, so that draws skip clear runs and copy opaque ones.
struct AlphaRuns {
    enum class Kind : uint8_t { Clear, Partial, Opaque };
    struct Run {
        int32_t end;  ///< one past the run's last column; it starts where the previous ended
        Kind kind;
    };
    /// Per row: the columns [inkBegin, inkEnd) outside which all is clear,
    /// and the longest opaque run [solidBegin, solidEnd) (empty: none).
    struct Row {
        int32_t inkBegin, inkEnd, solidBegin, solidEnd;
    };
    /// The largest rectangle of opaque texels [x0, x1) x [y0, y1) (empty: none).
    struct Core {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    /// The texel points p with a * p.x + b * p.y >= c.
    struct HalfPlane {
        double a, b, c;
    };
    std::vector<uint32_t> rowBegin;  ///< height + 1 offsets into runs
    std::vector<Run> runs;
    std::vector<Row> rows;
    Core core;
    /// A convex polygon of texel points, as the half-planes that bound it
    /// (none: no polygon), where a bilinear sample, and one a quarter texel
    /// away in any direction, reads opaque texels only: for the opaque
    /// middle of a round piece turned, which its largest rectangle covers
    /// only in part.
    std::vector<HalfPlane> opaqueHull;
    /// A convex polygon of texel points outside which a bilinear sample,
    /// and one a quarter texel away, reads clear texels only (none: no
    /// polygon), so turned rows skip a piece's clear corners.
    std::vector<HalfPlane> inkHull;
    /// A number that no other texels' contents share (0: none given), so
    /// that copies of what was drawn from them can be found again.
    uint64_t contents = 0;

    static AlphaRuns Of(const Color32* texels, int width, int height);
    /// The runs and rows only, without the rectangle and polygons.
    static AlphaRuns RowsOf(const Color32* texels, int width, int height);
};

/// Readable texels of a texture, rows bottom first.
struct TexelSource {
    const Color32* texels = nullptr;
    int width = 0;
    int height = 0;
    const AlphaRuns* runs = nullptr;  ///< optional
};

/// A texture's texels with its alpha runs (made on the first call after a change).
TexelSource TexelsOf(const Texture2D& texture);

// How far inside the opaque texels a pixel centre must map to count as
// covered: half a texel for the bilinear neighbours, and a margin well
// beyond the fixed-point error of a row's texel steps. The polygons a
// texture learns keep the same margin.
constexpr double kCoverMargin = 0.25;

// Rounding without calls into the maths library, for values well inside
// int32 (clamped first where they might not be).
inline int floorToInt(double v) {
    const int i = static_cast<int>(v);
    return i - (v < i);
}
inline int ceilToInt(double v) {
    const int i = static_cast<int>(v);
    return i + (v > i);
}

enum class BlendMode { Alpha, Replace };

/// A 3x3 matrix of doubles, rows first.
struct Matrix3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Matrix3 operator*(const Matrix3& o) const;
    /// The inverse; false when the matrix is (nearly) singular.
    bool Invert(Matrix3& out) const;
};

/// Integer pixel bounds [x0, x1) x [y0, y1).
struct PixelBounds {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool empty() const noexcept { return x0 >= x1 || y0 >= y1; }
};

/// One quad to draw.
struct QuadDraw {
    TexelSource source;
    int rectX = 0;  ///< texel rectangle the quad shows, inside the source
    int rectY = 0;
    int rectWidth = 0;
    int rectHeight = 0;
    Matrix3 toTexel;          ///< target pixel -> texel point (see the file comment)
    PixelBounds bounds;       ///< pixels that may be covered (the quad's box); clipped to the target
    Color32 tint{255, 255, 255, 255};
    FilterMode filter = FilterMode::Bilinear;
    BlendMode blend = BlendMode::Alpha;
};

/// Converts a float colour to tint bytes (see the file comment).
Color32 TintBytes(const Color& color);

/// Fills the surface with one colour.
void Clear(const Surface& target, Color32 color);

/// Draws one quad.
void DrawQuad(const Surface& target, const QuadDraw& quad);

/// Draws quads in order, each over the ones before, with exactly the
/// pixels DrawQuad gives one by one; pixels that a later quad draws from
/// opaque texels are left out of the earlier ones.
void DrawQuads(const Surface& target, std::span<const QuadDraw> quads);

/// Copies `source` onto the whole of `target`, scaled (the blit of Graphics).
void Blit(const TexelSource& source, const Surface& target, FilterMode filter);

} // namespace Engine::detail
