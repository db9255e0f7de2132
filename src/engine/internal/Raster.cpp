#include "engine/internal/Raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace Engine::detail {
namespace {

// Colours in 16-bit lanes of one 64-bit word (r in the lowest lane), so
// that the four channels of a blend or a filter step are one multiply.
constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
constexpr uint64_t kHalf = 0x0080008000800080ull;
constexpr uint64_t kAlphaLane = 0x00FF000000000000ull;

inline uint64_t spread(Color32 c) {
    uint64_t x = std::bit_cast<uint32_t>(c);
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    return (x | (x << 8)) & kLanes;
}

inline Color32 gather(uint64_t x) {
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    return std::bit_cast<Color32>(static_cast<uint32_t>(x | (x >> 16)));
}

// round(lane / 255) for lanes up to 255 * 255: exact for every such value.
inline uint64_t div255(uint64_t lanes) {
    const uint64_t t = lanes + kHalf;
    return ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
}

inline uint8_t div255(unsigned v) { return static_cast<uint8_t>((v + 128 + ((v + 128) >> 8)) >> 8); }

inline Color32 tinted(Color32 c, Color32 t) {
    return {div255(unsigned(c.r) * t.r), div255(unsigned(c.g) * t.g), div255(unsigned(c.b) * t.b),
            div255(unsigned(c.a) * t.a)};
}

inline void blendOver(Color32& dst, Color32 src) {
    const unsigned a = src.a;
    if (a == 255) {
        dst = src;
    } else if (a != 0) {
        const uint64_t s = (spread(src) & ~kAlphaLane) | kAlphaLane;
        dst = gather(div255(s * a + spread(dst) * (255 - a)));
    }
}

// Weighted mean of two colours, weight w of b in 1/256 steps.
inline uint64_t lerpLanes(uint64_t a, uint64_t b, unsigned w) {
    return ((a * (256 - w) + b * w + kHalf) >> 8) & kLanes;
}

struct Clamp {
    int lo;
    int hi;  // inclusive
    int operator()(int i) const { return i < lo ? lo : (i > hi ? hi : i); }
};

// Samples in 8.8 fixed point: the texel point minus half a texel (texel
// centres at whole numbers), rounded to 1/256.
inline Color32 bilinear(const TexelSource& src, int s8, int t8, Clamp cx, Clamp cy) {
    const int i0 = s8 >> 8, j0 = t8 >> 8;
    const unsigned wx = static_cast<unsigned>(s8 & 255), wy = static_cast<unsigned>(t8 & 255);
    const int x0 = cx(i0), x1 = cx(i0 + 1), y0 = cy(j0), y1 = cy(j0 + 1);
    const Color32* row0 = src.texels + static_cast<ptrdiff_t>(y0) * src.width;
    const Color32* row1 = src.texels + static_cast<ptrdiff_t>(y1) * src.width;
    if (wx == 0 && wy == 0) return row0[x0];
    const uint64_t bottom = lerpLanes(spread(row0[x0]), spread(row0[x1]), wx);
    const uint64_t top = lerpLanes(spread(row1[x0]), spread(row1[x1]), wx);
    return gather(lerpLanes(bottom, top, wy));
}

inline int floorToInt(double v) { return static_cast<int>(std::floor(v)); }

// Fixed-point values stay well inside int32 for textures up to 16384 texels.
inline int toFixed(double v, double scale) {
    const double limit = 1.0e9;
    return static_cast<int>(std::lround(std::clamp(v * scale, -limit, limit)));
}

// The columns [lo, hi) of one row whose centres satisfy a + b * xc >= 0
// (lower bounds inclusive, upper bounds exclusive, as Rect counts them).
struct Span {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();

    void Require(double a, double b) {
        if (b > 0) lo = std::max(lo, -a / b);
        else if (b < 0) hi = std::min(hi, -a / b);
        else if (a < 0) hi = lo = 0;  // never true on this row
    }
    void Require(double a, double b, bool) {  // strict: a + b * xc > 0
        if (b == 0 && a <= 0) { hi = lo = 0; return; }
        Require(a, b);
    }
};

template <BlendMode Blend, bool Tinted>
inline void put(Color32& dst, Color32 src, Color32 tint) {
    if constexpr (Tinted) src = tinted(src, tint);
    if constexpr (Blend == BlendMode::Replace) dst = src;
    else blendOver(dst, src);
}

template <BlendMode Blend, bool Tinted>
void drawRows(const Surface& target, const QuadDraw& q, const PixelBounds& box) {
    const auto& m = q.toTexel.m;
    const TexelSource& src = q.source;
    const Clamp cx{q.rectX, q.rectX + q.rectWidth - 1};
    const Clamp cy{q.rectY, q.rectY + q.rectHeight - 1};
    const double rx0 = q.rectX, rx1 = q.rectX + q.rectWidth;
    const double ry0 = q.rectY, ry1 = q.rectY + q.rectHeight;
    const bool affine = m[2][0] == 0.0 && m[2][1] == 0.0;
    const bool point = q.filter == FilterMode::Point;

    for (int y = box.y0; y < box.y1; ++y) {
        const double yc = y + 0.5;
        // U, V and Q along the row: value(xc) = a + b * xc.
        const double ua = m[0][1] * yc + m[0][2], ub = m[0][0];
        const double va = m[1][1] * yc + m[1][2], vb = m[1][0];
        const double qa = m[2][1] * yc + m[2][2], qb = m[2][0];
        Span span;
        span.Require(qa, qb, true);
        span.Require(ua - rx0 * qa, ub - rx0 * qb);
        span.Require(rx1 * qa - ua, rx1 * qb - ub, true);
        span.Require(va - ry0 * qa, vb - ry0 * qb);
        span.Require(ry1 * qa - va, ry1 * qb - vb, true);
        // Centre xc = x + 0.5 lies in [lo, hi) for x in [ceil(lo - 0.5), ceil(hi - 0.5)).
        const double lo = std::max(span.lo - 0.5, static_cast<double>(box.x0));
        const double hi = std::min(span.hi - 0.5, static_cast<double>(box.x1));
        if (!(lo < hi)) continue;
        const int x0 = static_cast<int>(std::ceil(lo));
        const int x1 = static_cast<int>(std::ceil(hi));
        if (x0 >= x1) continue;
        Color32* out = target.pixels + static_cast<ptrdiff_t>(y) * target.width;

        if (affine) {
            const double xc0 = x0 + 0.5;
            const double u0 = ua + ub * xc0, v0 = va + vb * xc0;
            if (point) {
                int u = toFixed(u0, 65536.0), v = toFixed(v0, 65536.0);
                const int du = toFixed(ub, 65536.0), dv = toFixed(vb, 65536.0);
                for (int x = x0; x < x1; ++x, u += du, v += dv)
                    put<Blend, Tinted>(out[x], src.texels[static_cast<ptrdiff_t>(cy(v >> 16)) * src.width + cx(u >> 16)],
                                       q.tint);
                continue;
            }
            int s = toFixed(u0 - 0.5, 256.0), t = toFixed(v0 - 0.5, 256.0);
            const int ds = toFixed(ub, 256.0), dt = toFixed(vb, 256.0);
            if (ds == 256 && dt == 0 && (s & 255) == 0 && (t & 255) == 0) {
                // One texel per pixel on texel centres: a straight run of the texture row.
                const Color32* run = src.texels + static_cast<ptrdiff_t>(cy(t >> 8)) * src.width;
                int i = s >> 8;
                for (int x = x0; x < x1; ++x, ++i) put<Blend, Tinted>(out[x], run[cx(i)], q.tint);
                continue;
            }
            // Steps in 16.16 keep the error of a long row below 1/256 of a texel.
            int s16 = toFixed(u0 - 0.5, 65536.0), t16 = toFixed(v0 - 0.5, 65536.0);
            const int ds16 = toFixed(ub, 65536.0), dt16 = toFixed(vb, 65536.0);
            for (int x = x0; x < x1; ++x, s16 += ds16, t16 += dt16)
                put<Blend, Tinted>(out[x], bilinear(src, (s16 + 128) >> 8, (t16 + 128) >> 8, cx, cy), q.tint);
            continue;
        }

        for (int x = x0; x < x1; ++x) {
            const double xc = x + 0.5;
            const double qv = qa + qb * xc;
            const double u = (ua + ub * xc) / qv, v = (va + vb * xc) / qv;
            Color32 texel;
            if (point) texel = src.texels[static_cast<ptrdiff_t>(cy(floorToInt(v))) * src.width + cx(floorToInt(u))];
            else texel = bilinear(src, toFixed(u - 0.5, 256.0), toFixed(v - 0.5, 256.0), cx, cy);
            put<Blend, Tinted>(out[x], texel, q.tint);
        }
    }
}

} // namespace

Matrix3 Matrix3::operator*(const Matrix3& o) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    return r;
}

bool Matrix3::Invert(Matrix3& out) const {
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    double scale = 0;
    for (const auto& row : m)
        for (double v : row) scale = std::max(scale, std::fabs(v));
    if (!std::isfinite(det) || std::fabs(det) <= 1e-12 * scale * scale * scale) return false;
    const double inv = 1.0 / det;
    out.m[0][0] = c00 * inv;
    out.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    out.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    out.m[1][0] = c01 * inv;
    out.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    out.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    out.m[2][0] = c02 * inv;
    out.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    out.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    return true;
}

Color32 TintBytes(const Color& color) {
    auto byte = [](float v) {
        if (!(v > 0.0f)) return uint8_t{0};
        return static_cast<uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
    };
    return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

void Clear(const Surface& target, Color32 color) {
    std::fill_n(target.pixels, static_cast<size_t>(target.width) * static_cast<size_t>(target.height), color);
}

void DrawQuad(const Surface& target, const QuadDraw& quad) {
    if (!target.pixels || !quad.source.texels || quad.rectWidth <= 0 || quad.rectHeight <= 0) return;
    const PixelBounds box{std::max(quad.bounds.x0, 0), std::max(quad.bounds.y0, 0),
                          std::min(quad.bounds.x1, target.width), std::min(quad.bounds.y1, target.height)};
    if (box.empty()) return;
    QuadDraw q = quad;
    // A quad that faces the view: Q is the same everywhere, so texel steps are constant.
    auto& m = q.toTexel.m;
    const double spanQ = std::fabs(m[2][0]) * target.width + std::fabs(m[2][1]) * target.height;
    if (m[2][2] != 0.0 && spanQ <= 1e-12 * std::fabs(m[2][2])) {
        const double inv = 1.0 / m[2][2];
        for (auto& row : m)
            for (double& v : row) v *= inv;
        m[2][0] = m[2][1] = 0.0;
        m[2][2] = 1.0;
    }
    const bool tinted = !(q.tint == Color32{255, 255, 255, 255});
    if (q.blend == BlendMode::Replace) {
        if (tinted) drawRows<BlendMode::Replace, true>(target, q, box);
        else drawRows<BlendMode::Replace, false>(target, q, box);
    } else {
        if (tinted) drawRows<BlendMode::Alpha, true>(target, q, box);
        else drawRows<BlendMode::Alpha, false>(target, q, box);
    }
}

void Blit(const TexelSource& source, const Surface& target, FilterMode filter) {
    if (!target.pixels || !source.texels) return;
    if (source.width == target.width && source.height == target.height) {
        std::memcpy(target.pixels, source.texels,
                    static_cast<size_t>(target.width) * static_cast<size_t>(target.height) * sizeof(Color32));
        return;
    }
    QuadDraw q;
    q.source = source;
    q.rectWidth = source.width;
    q.rectHeight = source.height;
    q.toTexel.m[0][0] = static_cast<double>(source.width) / target.width;
    q.toTexel.m[1][1] = static_cast<double>(source.height) / target.height;
    q.bounds = {0, 0, target.width, target.height};
    q.filter = filter;
    q.blend = BlendMode::Replace;
    DrawQuad(target, q);
}

} // namespace Engine::detail
