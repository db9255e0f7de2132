// What a texture learns of its alpha once, until its pixels change: runs
// per row, its largest opaque rectangle, and the polygons inside its opaque
// middle and around its ink that turned draws and the cover between quads
// rely on.
#include "engine/internal/Raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace Engine::detail {

namespace {

// The largest rectangle of opaque texels: for each row, the heights of the
// opaque columns ending there are a histogram whose largest rectangle a
// stack of rising heights finds in one pass.
AlphaRuns::Core opaqueCore(const Color32* texels, int width, int height) {
    AlphaRuns::Core best;
    std::vector<int> heights(static_cast<size_t>(width) + 1, 0);  // a last 0 empties the stack
    std::vector<int> rising;
    for (int y = 0; y < height; ++y) {
        const Color32* row = texels + static_cast<ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            int& h = heights[static_cast<size_t>(x)];
            h = row[x].a == 255 ? h + 1 : 0;
        }
        rising.clear();
        for (int x = 0; x <= width; ++x) {
            while (!rising.empty() && heights[static_cast<size_t>(rising.back())] >= heights[static_cast<size_t>(x)]) {
                const int h = heights[static_cast<size_t>(rising.back())];
                rising.pop_back();
                const int x0 = rising.empty() ? 0 : rising.back() + 1;
                if (int64_t(h) * (x - x0) > int64_t(best.y1 - best.y0) * (best.x1 - best.x0))
                    best = {x0, y + 1 - h, x, y + 1};
            }
            rising.push_back(x);
        }
    }
    return best;
}

// A convex polygon inside the opaque middle of a texture (see
// AlphaRuns::opaqueHull): rays from the middle of its largest opaque
// rectangle go out as far as the samples stay opaque, the polygon of their
// ends is cut down to the half-planes of its edges (which keeps it convex
// and inside), and every block of texels it comes near is checked; where
// an edge cuts across a dent the rays are drawn in and it is tried again.
std::vector<AlphaRuns::HalfPlane> findOpaqueHull(const Color32* texels, int width, int height,
                                                 const AlphaRuns::Core& core) {
    constexpr int kRays = 16;
    if (core.x1 - core.x0 < 3 || core.y1 - core.y0 < 3) return {};
    // Block (i, j): texels {i, i + 1} x {j, j + 1}, all opaque; a sample at
    // point p reads block floor(p - 0.5).
    std::vector<uint8_t> solid(size_t(width) * size_t(height), 0);
    auto opaque = [&](int x, int y) { return texels[ptrdiff_t(y) * width + x].a == 255; };
    for (int j = 0; j + 1 < height; ++j)
        for (int i = 0; i + 1 < width; ++i)
            solid[size_t(j) * size_t(width) + size_t(i)] =
                opaque(i, j) && opaque(i + 1, j) && opaque(i, j + 1) && opaque(i + 1, j + 1);
    auto solidBlock = [&](int i, int j) {
        return i >= 0 && j >= 0 && i + 1 < width && j + 1 < height && solid[size_t(j) * size_t(width) + size_t(i)];
    };
    // Samples within kCoverMargin of p (a square smaller than a block) read the
    // blocks of its corners.
    auto safe = [&](double u, double v) {
        const int i0 = floorToInt(u - 0.5 - kCoverMargin), i1 = floorToInt(u - 0.5 + kCoverMargin);
        const int j0 = floorToInt(v - 0.5 - kCoverMargin), j1 = floorToInt(v - 0.5 + kCoverMargin);
        return solidBlock(i0, j0) && solidBlock(i1, j0) && solidBlock(i0, j1) && solidBlock(i1, j1);
    };
    const double cu = (core.x0 + core.x1) / 2.0, cv = (core.y0 + core.y1) / 2.0;
    if (!safe(cu, cv)) return {};
    // The point at distance r along ray m.
    auto along = [&](int m, double r) {
        const double angle = 2 * std::numbers::pi * m / kRays;
        return std::pair{cu + r * std::cos(angle), cv + r * std::sin(angle)};
    };
    double reach[kRays];
    for (int m = 0; m < kRays; ++m) {
        double r = 0;
        while (r < width + height && std::apply(safe, along(m, r + 0.25))) r += 0.25;
        if (r < 1) return {};  // a thin or dented middle: the rectangle covers it well enough
        reach[m] = r;
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::vector<AlphaRuns::HalfPlane> hull;
        double lo[2] = {cu, cv}, hi[2] = {cu, cv};
        for (int m = 0; m < kRays; ++m) {
            const int n = (m + 1) % kRays;
            const auto [u0, v0] = along(m, reach[m]);
            const auto [u1, v1] = along(n, reach[n]);
            // The edge's inner side, the one facing the middle (rays run anticlockwise).
            const double a = v0 - v1, b = u1 - u0;
            hull.push_back({a, b, a * u0 + b * v0});
            lo[0] = std::min(lo[0], u0), lo[1] = std::min(lo[1], v0), hi[0] = std::max(hi[0], u0), hi[1] = std::max(hi[1], v0);
        }
        // Every block whose square of samples, widened by the margin, is not
        // wholly outside one of the half-planes must be opaque.
        bool inside = true;
        for (int j = floorToInt(lo[1] - 2); inside && j <= ceilToInt(hi[1] + 1); ++j)
            for (int i = floorToInt(lo[0] - 2); inside && i <= ceilToInt(hi[0] + 1); ++i) {
                if (solidBlock(i, j)) continue;  // most of them: no need to look at the sides
                const double u0 = i + 0.5 - kCoverMargin, u1 = i + 1.5 + kCoverMargin;
                const double v0 = j + 0.5 - kCoverMargin, v1 = j + 1.5 + kCoverMargin;
                bool apart = false;
                for (const auto& h : hull)
                    apart = apart || std::max(h.a * u0, h.a * u1) + std::max(h.b * v0, h.b * v1) < h.c;
                inside = apart;
            }
        if (inside) return hull;
        for (double& r : reach) {
            r -= 1.0;
            if (r < 1) return {};
        }
    }
    return {};
}

// A convex polygon around the texel points near ink (see
// AlphaRuns::inkHull): a sample at p reads the texels whose centres lie
// less than a texel from p across and up, so each row's first and last
// texel that is not clear give the corners of a square that many texels
// and the margin wide; the polygon has a side in each of 16 directions,
// pushed out as far as the outermost corner.
std::vector<AlphaRuns::HalfPlane> findInkHull(const std::vector<AlphaRuns::Row>& rows) {
    constexpr double kReach = 1.0 + kCoverMargin;  // a texel, and the margin of the row's steps
    constexpr int kSides = 16;
    std::vector<AlphaRuns::HalfPlane> planes;
    for (int m = 0; m < kSides; ++m) {
        const double a = std::cos(2 * std::numbers::pi * m / kSides);
        const double b = std::sin(2 * std::numbers::pi * m / kSides);
        double least = std::numeric_limits<double>::infinity();
        for (size_t y = 0; y < rows.size(); ++y) {
            const AlphaRuns::Row& row = rows[y];
            if (row.inkBegin >= row.inkEnd) continue;
            const double v0 = double(y) + 0.5 - kReach, v1 = double(y) + 0.5 + kReach;
            const double u0 = row.inkBegin + 0.5 - kReach, u1 = row.inkEnd - 0.5 + kReach;
            least = std::min({least, a * u0 + b * v0, a * u0 + b * v1, a * u1 + b * v0, a * u1 + b * v1});
        }
        if (!std::isfinite(least)) return {};  // no ink at all
        planes.push_back({a, b, least});
    }
    return planes;
}

} // namespace

AlphaRuns AlphaRuns::RowsOf(const Color32* texels, int width, int height) {
    AlphaRuns out;
    out.rowBegin.reserve(static_cast<size_t>(height) + 1);
    auto kindOf = [](uint8_t a) { return a == 0 ? Kind::Clear : a == 255 ? Kind::Opaque : Kind::Partial; };
    out.rows.reserve(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        out.rowBegin.push_back(static_cast<uint32_t>(out.runs.size()));
        const Color32* row = texels + static_cast<ptrdiff_t>(y) * width;
        Row summary{width, 0, 0, 0};
        for (int x = 0; x < width;) {
            const Kind kind = kindOf(row[x].a);
            int end = x + 1;
            while (end < width && kindOf(row[end].a) == kind) ++end;
            out.runs.push_back({end, kind});
            if (kind != Kind::Clear) summary.inkBegin = std::min(summary.inkBegin, x), summary.inkEnd = end;
            if (kind == Kind::Opaque && end - x > summary.solidEnd - summary.solidBegin)
                summary.solidBegin = x, summary.solidEnd = end;
            x = end;
        }
        out.rows.push_back(summary);
    }
    out.rowBegin.push_back(static_cast<uint32_t>(out.runs.size()));
    return out;
}

AlphaRuns AlphaRuns::Of(const Color32* texels, int width, int height) {
    AlphaRuns out = RowsOf(texels, width, height);
    out.core = opaqueCore(texels, width, height);
    out.opaqueHull = findOpaqueHull(texels, width, height, out.core);
    out.inkHull = findInkHull(out.rows);
    return out;
}

struct TextureAccess {
    static TexelSource Of(const Texture2D& texture) {
        static std::atomic<uint64_t> lastContents{0};
        if (!texture.alphaRuns_) {
            AlphaRuns runs = AlphaRuns::Of(texture.pixels_.data(), texture.width_, texture.height_);
            runs.contents = ++lastContents;
            texture.alphaRuns_ = std::make_shared<const AlphaRuns>(std::move(runs));
        }
        return {texture.pixels_.data(), texture.width_, texture.height_, texture.alphaRuns_.get()};
    }
};

TexelSource TexelsOf(const Texture2D& texture) { return TextureAccess::Of(texture); }

} // namespace Engine::detail
