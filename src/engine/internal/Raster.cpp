#include "engine/internal/Raster.h"

#include "engine/internal/DrawnCopies.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

// The eight-pixel filter needs GCC's per-function targets (see putFilteredRunWide).
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define VESK_RASTER_WIDE 1
#include <immintrin.h>
#else
#define VESK_RASTER_WIDE 0
#endif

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

// Fixed-point values stay well inside int32 for textures up to 16384 texels.
[[gnu::always_inline]] inline int toFixed(double v, double scale) {
    return floorToInt(std::clamp(v * scale, -1.0e9, 1.0e9) + 0.5);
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

// Two pixels in eight 16-bit lanes: GCC and clang turn these into the
// machine's vector instructions (SSE2 on any x86-64, NEON on ARM).
typedef uint8_t u8x8 __attribute__((vector_size(8)));
typedef uint8_t u8x16 __attribute__((vector_size(16)));
typedef uint16_t u16x8 __attribute__((vector_size(16)));
typedef uint64_t u64x2 __attribute__((vector_size(16)));

// Interleaving with zeros widens the bytes in one instruction (punpcklbw).
inline u16x8 load2(const Color32* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    const u8x16 bytes = reinterpret_cast<u8x16>(u64x2{word, 0});
    const u8x16 zero = {};
    return reinterpret_cast<u16x8>(
        __builtin_shufflevector(bytes, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}

// One texel in the low four lanes, zeros above.
inline u16x8 load1(const Color32* p) {
    const Color32 c = *p;
    return u16x8{c.r, c.g, c.b, c.a, 0, 0, 0, 0};
}

inline void store2(Color32* p, u16x8 lanes) {
    const u8x8 bytes = __builtin_convertvector(lanes, u8x8);
    std::memcpy(static_cast<void*>(p), &bytes, 8);
}

inline u16x8 div255(u16x8 v) {
    const u16x8 t = v + 128;
    return (t + (t >> 8)) >> 8;
}

inline u16x8 tinted2(u16x8 s, u16x8 tint) { return div255(s * tint); }

inline u16x8 blend2(u16x8 s, u16x8 d) {
    const u16x8 a = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7);
    const u16x8 rgb = {0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0};
    const u16x8 opaque = {0, 0, 0, 255, 0, 0, 0, 255};
    s = (s & rgb) | opaque;  // the alpha lane becomes 255 * a + d.a * (255 - a)
    return div255(s * a + d * (255 - a));
}

// The horizontal weights of one filter step, 256 − w for the left texel's
// four lanes and w for the right one's, for every w in 0..256: one load
// instead of building the vector pixel by pixel.
struct WeightTable {
    alignas(16) uint16_t lanes[257][8];
    constexpr WeightTable() : lanes{} {
        for (int w = 0; w <= 256; ++w)
            for (int k = 0; k < 8; ++k) lanes[w][k] = static_cast<uint16_t>(k < 4 ? 256 - w : w);
    }
};
constexpr WeightTable kWeights;

inline u16x8 weightsOf(unsigned w) {
    u16x8 v;
    std::memcpy(&v, kWeights.lanes[w], sizeof v);
    return v;
}

// Alpha of a Color32 read as one little-endian word.
inline uint32_t alphaBits(const Color32* p, int n) {
    uint32_t all = 0xFFFFFFFFu, any = 0;
    for (int k = 0; k < n; ++k) {
        const uint32_t v = std::bit_cast<uint32_t>(p[k]);
        all &= v;
        any |= v;
    }
    return ((all >> 24) == 255 ? 1u : 0u) | ((any >> 24) == 0 ? 2u : 0u);
}

// A run of texels onto a run of pixels, one to one. Blocks of four that
// are wholly opaque or wholly clear (most of a typical sprite) skip the
// arithmetic.
template <BlendMode Blend, bool Tinted>
[[gnu::always_inline]] inline void putRun(Color32* out, const Color32* in, int n, Color32 tint) {
    if constexpr (Blend == BlendMode::Replace && !Tinted) {
        std::memcpy(out, in, static_cast<size_t>(n) * sizeof(Color32));
        return;
    }
    const u16x8 t = {tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b, tint.a};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        if constexpr (Blend == BlendMode::Alpha) {
            const uint32_t kind = alphaBits(in + i, 4);
            if (kind & 2u) continue;  // clear
            if ((kind & 1u) && (!Tinted || tint.a == 255)) {
                if constexpr (Tinted) {
                    store2(out + i, tinted2(load2(in + i), t));
                    store2(out + i + 2, tinted2(load2(in + i + 2), t));
                } else {
                    std::memcpy(out + i, in + i, 4 * sizeof(Color32));
                }
                continue;
            }
        }
        for (int k = i; k < i + 4; k += 2) {
            u16x8 s = load2(in + k);
            if constexpr (Tinted) s = tinted2(s, t);
            if constexpr (Blend == BlendMode::Replace) store2(out + k, s);
            else store2(out + k, blend2(s, load2(out + k)));
        }
    }
    for (; i < n; ++i) put<Blend, Tinted>(out[i], in[i], tint);
}

// A run of texels known to be partly transparent: blended two at a time.
template <bool Tinted>
[[gnu::always_inline]] inline void blendRun(Color32* out, const Color32* in, int n, Color32 tint) {
    const u16x8 t = {tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b, tint.a};
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        u16x8 s = load2(in + i);
        if constexpr (Tinted) s = tinted2(s, t);
        store2(out + i, blend2(s, load2(out + i)));
    }
    if (i < n) put<BlendMode::Alpha, Tinted>(out[i], in[i], tint);
}

// As putRun, over texels whose alpha runs are known: clear runs are
// skipped and opaque runs copied without arithmetic.
template <BlendMode Blend, bool Tinted>
[[gnu::always_inline]] inline void putRunByAlpha(Color32* out, const Color32* rowTexels, const AlphaRuns& alpha, int row, int first, int n,
                   Color32 tint) {
    if constexpr (Blend == BlendMode::Replace) {
        putRun<Blend, Tinted>(out, rowTexels + first, n, tint);
    } else {
        const AlphaRuns::Run* run = alpha.runs.data() + alpha.rowBegin[static_cast<size_t>(row)];
        const AlphaRuns::Run* last = alpha.runs.data() + alpha.rowBegin[static_cast<size_t>(row) + 1];
        const int end = first + n;
        int start = 0;
        for (; run != last && start < end; start = run->end, ++run) {
            const int a = std::max(start, first), b = std::min(run->end, end);
            if (a >= b || run->kind == AlphaRuns::Kind::Clear) continue;
            Color32* to = out + (a - first);
            const Color32* from = rowTexels + a;
            if (run->kind == AlphaRuns::Kind::Opaque && !Tinted)
                std::memcpy(static_cast<void*>(to), from, static_cast<size_t>(b - a) * sizeof(Color32));
            else if (run->kind == AlphaRuns::Kind::Opaque && tint.a == 255)
                putRun<BlendMode::Replace, Tinted>(to, from, b - a, tint);
            else
                blendRun<Tinted>(to, from, b - a, tint);
        }
    }
}

// Bilinear sample in 8.8 fixed point for rectangles at least 2 x 2: the
// pair of texels on each of two rows is one load, clamping moves the pair
// inside the rectangle and the weight to its edge texel.
// The sample is in the low four lanes of the result.
inline u16x8 bilinearLanes(const TexelSource& src, int s8, int t8, int xLo, int xHi, int yLo, int yHi) {
    int i = s8 >> 8, j = t8 >> 8;
    unsigned wx = static_cast<unsigned>(s8 & 255), wy = static_cast<unsigned>(t8 & 255);
    if (i < xLo) i = xLo, wx = 0;
    else if (i >= xHi) i = xHi - 1, wx = 256;
    if (j < yLo) j = yLo, wy = 0;
    else if (j >= yHi) j = yHi - 1, wy = 256;
    const Color32* p = src.texels + static_cast<ptrdiff_t>(j) * src.width + i;
    const u16x8 low = load2(p), high = load2(p + src.width);
    const u16x8 column = (low * static_cast<uint16_t>(256 - wy) + high * static_cast<uint16_t>(wy) + 128) >> 8;
    const u16x8 w = column * weightsOf(wx);
    return (w + __builtin_shufflevector(w, w, 4, 5, 6, 7, 0, 1, 2, 3) + 128) >> 8;
}

#if VESK_RASTER_WIDE
// Whether the machine has AVX2, asked once when the program starts.
const bool kWideFilter = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// Lanes of eight pixels for putFilteredRunWide; a pixel's channels as two
// 16-bit halves of a 32-bit lane: red and blue ("even"), green and alpha.
#define VESK_WIDE [[gnu::always_inline]] __attribute__((target("avx2"))) inline
VESK_WIDE __m256i evenOf(__m256i p) { return _mm256_and_si256(p, _mm256_set1_epi32(0x00FF00FF)); }
VESK_WIDE __m256i oddOf(__m256i p) { return evenOf(_mm256_srli_epi32(p, 8)); }
// Both 16-bit halves of each lane get the lane's weight.
VESK_WIDE __m256i twice(__m256i w) { return _mm256_or_si256(w, _mm256_slli_epi32(w, 16)); }
// (a * wa + b * wb + 128) >> 8 in 16-bit lanes, wa + wb = 256.
VESK_WIDE __m256i mixWide(__m256i a, __m256i b, __m256i wa, __m256i wb) {
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}
VESK_WIDE __m256i div255Wide(__m256i v) {
    const __m256i r = _mm256_add_epi16(v, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(r, _mm256_srli_epi16(r, 8)), 8);
}
// The texel pairs at row[offsets[a]], ..., row[offsets[d]], two by two in
// the halves: a, b in the low one.
VESK_WIDE __m256 fourPairs(const Color32* row, const int* offsets, int a, int b, int c, int d) {
    auto two = [](const Color32* p, const Color32* q) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)));
    };
    const __m128i low = two(row + offsets[a], row + offsets[b]), high = two(row + offsets[c], row + offsets[d]);
    return _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1));
}
// Four pixels from p on, a channel to each 16-bit lane.
VESK_WIDE __m256i fourTexels(const Color32* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
#undef VESK_WIDE

// Filtered pixels along a row as putFilteredRun gives them, eight a step:
// the texel indices and weights of eight pixels are integer lanes, the
// four texels of each are loaded, and every pixel is mixed in the same
// 16-bit steps (down the rows, then across, rounding each time), with its
// red and blue in one register and green and alpha in another. Called
// only where kWideFilter holds.
template <BlendMode Blend, bool Tinted>
__attribute__((target("avx2"), noinline)) void putFilteredRunWide(Color32* out, int n, const TexelSource& src,
                                                                  int s16, int t16, int du16, int dv16,
                                                                  const Clamp& cx, const Clamp& cy, Color32 tint) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i s = _mm256_add_epi32(_mm256_set1_epi32(s16), _mm256_mullo_epi32(lane, _mm256_set1_epi32(du16)));
    __m256i t = _mm256_add_epi32(_mm256_set1_epi32(t16), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dv16)));
    const __m256i ds = _mm256_set1_epi32(static_cast<int>(static_cast<unsigned>(du16) * 8u));
    const __m256i dt = _mm256_set1_epi32(static_cast<int>(static_cast<unsigned>(dv16) * 8u));
    const __m256i half = _mm256_set1_epi32(128), low8 = _mm256_set1_epi32(255), full = _mm256_set1_epi32(256);
    const __m256i xLo = _mm256_set1_epi32(cx.lo), xLast = _mm256_set1_epi32(cx.hi - 1);
    const __m256i yLo = _mm256_set1_epi32(cy.lo), yLast = _mm256_set1_epi32(cy.hi - 1);
    const __m256i width = _mm256_set1_epi32(src.width);
    const __m256i tintEven = _mm256_set1_epi32(tint.r | (tint.b << 16)), tintOdd = _mm256_set1_epi32(tint.g | (tint.a << 16));
    int k = 0;
    for (; k < n; k += 8, s = _mm256_add_epi32(s, ds), t = _mm256_add_epi32(t, dt)) {
        // The last step may hold fewer than eight pixels: the lanes past the
        // run still read texels inside the rectangle (their points are
        // clamped as any), but only the run's pixels are loaded and stored.
        const bool whole = k + 8 <= n;
        const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - k), lane);
        const __m256i s8 = _mm256_srai_epi32(_mm256_add_epi32(s, half), 8);
        const __m256i t8 = _mm256_srai_epi32(_mm256_add_epi32(t, half), 8);
        __m256i i = _mm256_srai_epi32(s8, 8), wx = _mm256_and_si256(s8, low8);
        __m256i j = _mm256_srai_epi32(t8, 8), wy = _mm256_and_si256(t8, low8);
        // Outside the rectangle the pair moves inside and the weight to its edge texel.
        const __m256i left = _mm256_cmpgt_epi32(xLo, i), right = _mm256_cmpgt_epi32(i, xLast);
        i = _mm256_blendv_epi8(_mm256_blendv_epi8(i, xLo, left), xLast, right);
        wx = _mm256_blendv_epi8(_mm256_andnot_si256(left, wx), full, right);
        const __m256i below = _mm256_cmpgt_epi32(yLo, j), above = _mm256_cmpgt_epi32(j, yLast);
        j = _mm256_blendv_epi8(_mm256_blendv_epi8(j, yLo, below), yLast, above);
        wy = _mm256_blendv_epi8(_mm256_andnot_si256(below, wy), full, above);
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(j, width), i);
        // Each pixel's pair of texels on each row is one load, as in
        // bilinearLanes (gathers are slower on some machines); the pairs of
        // pixels 0, 1, 4, 5 and 2, 3, 6, 7 part into left and right texels
        // in pixel order.
        alignas(32) int offsets[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at);
        const Color32* up = src.texels + src.width;
        const __m256 a0 = fourPairs(src.texels, offsets, 0, 1, 4, 5), b0 = fourPairs(src.texels, offsets, 2, 3, 6, 7);
        const __m256 a1 = fourPairs(up, offsets, 0, 1, 4, 5), b1 = fourPairs(up, offsets, 2, 3, 6, 7);
        const __m256i p00 = _mm256_castps_si256(_mm256_shuffle_ps(a0, b0, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i p01 = _mm256_castps_si256(_mm256_shuffle_ps(a0, b0, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256i p10 = _mm256_castps_si256(_mm256_shuffle_ps(a1, b1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i p11 = _mm256_castps_si256(_mm256_shuffle_ps(a1, b1, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256i ay = twice(_mm256_sub_epi32(full, wy)), by = twice(wy);
        const __m256i ax = twice(_mm256_sub_epi32(full, wx)), bx = twice(wx);
        __m256i e = mixWide(mixWide(evenOf(p00), evenOf(p10), ay, by), mixWide(evenOf(p01), evenOf(p11), ay, by), ax, bx);
        __m256i o = mixWide(mixWide(oddOf(p00), oddOf(p10), ay, by), mixWide(oddOf(p01), oddOf(p11), ay, by), ax, bx);
        if constexpr (Tinted) {
            e = div255Wide(_mm256_mullo_epi16(e, tintEven));
            o = div255Wide(_mm256_mullo_epi16(o, tintOdd));
        }
        Color32* to = out + k;
        if constexpr (Blend == BlendMode::Alpha) {
            const __m256i d = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to))
                                    : _mm256_maskload_epi32(reinterpret_cast<const int*>(to), keep);
            const __m256i a = twice(_mm256_srli_epi32(o, 16));
            const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
            // The alpha lane becomes 255 * a + d.a * (255 - a).
            const __m256i o255 = _mm256_or_si256(_mm256_and_si256(o, _mm256_set1_epi32(0xFFFF)), _mm256_set1_epi32(0x00FF0000));
            e = div255Wide(_mm256_add_epi16(_mm256_mullo_epi16(e, a), _mm256_mullo_epi16(evenOf(d), rest)));
            o = div255Wide(_mm256_add_epi16(_mm256_mullo_epi16(o255, a), _mm256_mullo_epi16(oddOf(d), rest)));
        }
        const __m256i pixels = _mm256_or_si256(e, _mm256_slli_epi16(o, 8));
        if (whole) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), pixels);
        else _mm256_maskstore_epi32(reinterpret_cast<int*>(to), keep, pixels);
    }
}

// Pixels [k0, k) of putShiftedRun four a step, its 16-bit lanes four
// pixels to a register: the same steps (down the rows, then across,
// rounding each time), tint and blend. Reads only the texels the run's
// pixels read (pixel k reads columns k and k + 1) and returns k, where
// fewer than four pixels are left. Called only where kWideFilter holds.
template <BlendMode Blend, bool Tinted>
__attribute__((target("avx2"), noinline)) int putShiftedRunWide(Color32* out, const Color32* r0, const Color32* r1,
                                                                int k0, int k1, unsigned wx, unsigned wy, Color32 tint) {
    const __m256i ax = _mm256_set1_epi16(static_cast<short>(256 - wx)), bx = _mm256_set1_epi16(static_cast<short>(wx));
    const __m256i ay = _mm256_set1_epi16(static_cast<short>(256 - wy)), by = _mm256_set1_epi16(static_cast<short>(wy));
    const __m256i tintLanes = _mm256_set1_epi64x(static_cast<long long>(
        uint64_t(tint.r) | uint64_t(tint.g) << 16 | uint64_t(tint.b) << 32 | uint64_t(tint.a) << 48));
    const __m256i rgb = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll), opaque = _mm256_set1_epi64x(0x00FF000000000000ll);
    int k = k0;
    for (; k + 4 <= k1; k += 4) {
        const __m256i left = mixWide(fourTexels(r0 + k), fourTexels(r1 + k), ay, by);
        const __m256i right = mixWide(fourTexels(r0 + k + 1), fourTexels(r1 + k + 1), ay, by);
        __m256i px = mixWide(left, right, ax, bx);
        if constexpr (Tinted) px = div255Wide(_mm256_mullo_epi16(px, tintLanes));
        if constexpr (Blend == BlendMode::Alpha) {
            const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, 0xFF), 0xFF);
            const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
            // The alpha lane becomes 255 * a + d.a * (255 - a).
            const __m256i s255 = _mm256_or_si256(_mm256_and_si256(px, rgb), opaque);
            px = div255Wide(_mm256_add_epi16(_mm256_mullo_epi16(s255, alpha), _mm256_mullo_epi16(fourTexels(out + k), rest)));
        }
        // packus keeps each half's four pixels twice: the first and third quarters hold them in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(px, px), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm256_castsi256_si128(packed));
    }
    return k;
}

// Pixel p of putScaledColumnsWide: its pair of mixed columns weighed.
__attribute__((target("avx2"), always_inline)) inline __m128i weighedPair(const uint16_t* mixed, int pair, int w) {
    const __m128i columns = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + static_cast<ptrdiff_t>(pair) * 4));
    return _mm_mullo_epi16(columns, _mm_load_si128(reinterpret_cast<const __m128i*>(kWeights.lanes[w])));
}

__attribute__((target("avx2"), always_inline)) inline __m256i halves(__m128i low, __m128i high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Four pixels of putScaledColumnsWide in pixel order, tinted and blended over `to`.
template <BlendMode Blend, bool Tinted>
__attribute__((target("avx2"), always_inline)) inline __m256i scaledFour(const uint16_t* mixed, const int* pairs,
                                                                         const int* ws, const Color32* to,
                                                                         __m256i tintLanes) {
    const __m256i v = halves(weighedPair(mixed, pairs[0], ws[0]), weighedPair(mixed, pairs[2], ws[2]));
    const __m256i u = halves(weighedPair(mixed, pairs[1], ws[1]), weighedPair(mixed, pairs[3], ws[3]));
    // Each pixel's left column weighed plus its right one, as `sample` adds them.
    const __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(v, u), _mm256_unpackhi_epi64(v, u));
    __m256i px = _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
    if constexpr (Tinted) px = div255Wide(_mm256_mullo_epi16(px, tintLanes));
    if constexpr (Blend == BlendMode::Alpha) {
        const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, 0xFF), 0xFF);
        const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
        // The alpha lane becomes 255 * a + d.a * (255 - a).
        const __m256i s255 = _mm256_or_si256(_mm256_and_si256(px, _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll)),
                                             _mm256_set1_epi64x(0x00FF000000000000ll));
        px = div255Wide(_mm256_add_epi16(_mm256_mullo_epi16(s255, alpha), _mm256_mullo_epi16(fourTexels(to), rest)));
    }
    return px;
}

// The pixels of putScaledRow eight a step: each pixel's column pair (from
// `mixed`, whose first column is iMin) weighed by its own 256 - w and w in
// the same 16-bit steps and rounding, then tinted and blended, four pixels
// to a register. Reads only the pairs `sample` reads. Returns how many
// pixels it put (a multiple of eight, at most n). Called only where
// kWideFilter holds.
template <BlendMode Blend, bool Tinted>
__attribute__((target("avx2"), noinline)) int putScaledColumnsWide(Color32* out, int n, const uint16_t* mixed, int iMin,
                                                                   int s16, int du16, int lo, int hi, Color32 tint) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i s = _mm256_add_epi32(_mm256_set1_epi32(s16), _mm256_mullo_epi32(lane, _mm256_set1_epi32(du16)));
    const __m256i ds = _mm256_set1_epi32(static_cast<int>(static_cast<unsigned>(du16) * 8u));
    const __m256i half = _mm256_set1_epi32(128), low8 = _mm256_set1_epi32(255), full = _mm256_set1_epi32(256);
    const __m256i xLo = _mm256_set1_epi32(lo), xLast = _mm256_set1_epi32(hi - 1), first = _mm256_set1_epi32(iMin);
    const __m256i tintLanes = _mm256_set1_epi64x(static_cast<long long>(
        uint64_t(tint.r) | uint64_t(tint.g) << 16 | uint64_t(tint.b) << 32 | uint64_t(tint.a) << 48));
    int k = 0;
    for (; k + 8 <= n; k += 8, s = _mm256_add_epi32(s, ds)) {
        const __m256i s8 = _mm256_srai_epi32(_mm256_add_epi32(s, half), 8);
        __m256i i = _mm256_srai_epi32(s8, 8), wx = _mm256_and_si256(s8, low8);
        // Outside the rectangle the pair moves inside and the weight to its edge column.
        const __m256i left = _mm256_cmpgt_epi32(xLo, i), right = _mm256_cmpgt_epi32(i, xLast);
        i = _mm256_blendv_epi8(_mm256_blendv_epi8(i, xLo, left), xLast, right);
        wx = _mm256_blendv_epi8(_mm256_andnot_si256(left, wx), full, right);
        alignas(32) int pairs[8], ws[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(pairs), _mm256_sub_epi32(i, first));
        _mm256_store_si256(reinterpret_cast<__m256i*>(ws), wx);
        Color32* to = out + k;
        const __m256i low = scaledFour<Blend, Tinted>(mixed, pairs, ws, to, tintLanes);
        const __m256i high = scaledFour<Blend, Tinted>(mixed, pairs + 4, ws + 4, to + 4, tintLanes);
        // packus leaves the pixels as 0 1 4 5 | 2 3 6 7: put them back in order.
        const __m256i pixels = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), pixels);
    }
    return k;
}

// Columns [column, iMax] of putScaledRow mixed down its two texel rows,
// four a step, in the same 16-bit steps and rounding as its `mix`; returns
// the first column left, fewer than four before iMax + 1. Reads only those
// columns of the two rows. Called only where kWideFilter holds.
__attribute__((target("avx2"), noinline)) int mixColumnsWide(uint16_t* mixed, const Color32* r0, const Color32* r1,
                                                             int column, int iMin, int iMax, uint16_t ay, uint16_t by) {
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(ay)), wb = _mm256_set1_epi16(static_cast<short>(by));
    for (; column + 3 <= iMax; column += 4) {
        const __m256i down = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(fourTexels(r0 + column), wa),
                                              _mm256_mullo_epi16(fourTexels(r1 + column), wb)),
                             _mm256_set1_epi16(128)),
            8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + static_cast<size_t>(column - iMin) * 4), down);
    }
    return column;
}
#endif

// Filtered pixels along a row whose texel point steps by (du, dv) in 16.16,
// two at a time (eight where the machine has AVX2).
template <BlendMode Blend, bool Tinted>
[[gnu::always_inline]] inline void putFilteredRun(Color32* out, int n, const TexelSource& src, int s16, int t16, int du16, int dv16, const Clamp& cx,
                    const Clamp& cy, Color32 tint) {
#if VESK_RASTER_WIDE
    if (kWideFilter) {
        putFilteredRunWide<Blend, Tinted>(out, n, src, s16, t16, du16, dv16, cx, cy, tint);
        return;
    }
#endif
    const u16x8 t = {tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b, tint.a};
    // Locals, which the pixels' stores cannot be taken to change.
    const TexelSource texels = src;
    const int xLo = cx.lo, xHi = cx.hi, yLo = cy.lo, yHi = cy.hi;
    int k = 0;
    for (; k + 2 <= n; k += 2, s16 += 2 * du16, t16 += 2 * dv16) {
        const u16x8 a = bilinearLanes(texels, (s16 + 128) >> 8, (t16 + 128) >> 8, xLo, xHi, yLo, yHi);
        const u16x8 b = bilinearLanes(texels, (s16 + du16 + 128) >> 8, (t16 + dv16 + 128) >> 8, xLo, xHi, yLo, yHi);
        u16x8 pair = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
        if constexpr (Tinted) pair = tinted2(pair, t);
        if constexpr (Blend == BlendMode::Replace) store2(out + k, pair);
        else store2(out + k, blend2(pair, load2(out + k)));
    }
    if (k < n) {
        const u16x8 a = bilinearLanes(src, (s16 + 128) >> 8, (t16 + 128) >> 8, cx.lo, cx.hi, cy.lo, cy.hi);
        put<Blend, Tinted>(out[k], Color32{uint8_t(a[0]), uint8_t(a[1]), uint8_t(a[2]), uint8_t(a[3])}, tint);
    }
}

// A row of a quad that is scaled but not turned: every pixel reads the
// same two texel rows with the same weight, so each texel column is mixed
// down the rows once, and each pixel then mixes two neighbouring columns.
// The result is the same as bilinearLanes gives, in fewer steps.
template <BlendMode Blend, bool Tinted>
[[gnu::always_inline]] inline void putScaledRow(Color32* out, int n, const TexelSource& src, int s16, int t16, int du16,
                                                const Clamp& cx, const Clamp& cy, Color32 tint) {
    thread_local std::vector<uint16_t> mixed;  // 4 lanes per texel column
    int j = ((t16 + 128) >> 8) >> 8;
    unsigned wy = static_cast<unsigned>(((t16 + 128) >> 8) & 255);
    if (j < cy.lo) j = cy.lo, wy = 0;
    else if (j >= cy.hi) j = cy.hi - 1, wy = 256;
    const Color32* r0 = src.texels + static_cast<ptrdiff_t>(j) * src.width;
    const Color32* r1 = r0 + src.width;
    // The columns the row reads, and the one after each, as `sample` clamps
    // them: a pair starts at cx.lo .. cx.hi - 1 (the rectangle is at least
    // two texels wide), so [iMin, iMax] holds every column a pair touches
    // even when the whole row lies past one edge of the rectangle.
    const int first = ((s16 + 128) >> 8) >> 8, last = ((s16 + (n - 1) * du16 + 128) >> 8) >> 8;
    const int iMin = std::clamp(std::min(first, last), cx.lo, cx.hi - 1);
    const int iMax = std::clamp(std::max(first, last) + 1, iMin + 1, cx.hi);
    mixed.resize(static_cast<size_t>(iMax - iMin + 2) * 4);
    // Held apart from the vector: stores through it could otherwise be taken
    // to change the vector, and its data read again at every column.
    uint16_t* const firstMixed = mixed.data();
    const auto ay = static_cast<uint16_t>(256 - wy), by = static_cast<uint16_t>(wy);
    auto mix = [&](int at, u16x8 low, u16x8 high) {
        const u16x8 down = (low * ay + high * by + 128) >> 8;
        std::memcpy(firstMixed + static_cast<size_t>(at - iMin) * 4, &down, sizeof down);
    };
    int column = iMin;
#if VESK_RASTER_WIDE
    if (kWideFilter) column = mixColumnsWide(firstMixed, r0, r1, column, iMin, iMax, ay, by);
#endif
    for (; column + 1 <= iMax; column += 2) mix(column, load2(r0 + column), load2(r1 + column));
    if (column == iMax) {
        // The last column alone: a pair would read the texel after the
        // rectangle, which may lie past the texture's last row.
        mix(column, load1(r0 + column), load1(r1 + column));
    }
    const int lo = cx.lo, hi = cx.hi;  // locals, which the pixels' stores cannot be taken to change
    auto sample = [&](int s8) {
        int i = s8 >> 8;
        unsigned wx = static_cast<unsigned>(s8 & 255);
        if (i < lo) i = lo, wx = 0;
        else if (i >= hi) i = hi - 1, wx = 256;
        u16x8 pair;  // columns i and i + 1
        std::memcpy(&pair, firstMixed + static_cast<ptrdiff_t>(i - iMin) * 4, sizeof pair);
        const u16x8 w = pair * weightsOf(wx);
        return (w + __builtin_shufflevector(w, w, 4, 5, 6, 7, 0, 1, 2, 3) + 128) >> 8;
    };
    const u16x8 t = {tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b, tint.a};
    int k = 0;
#if VESK_RASTER_WIDE
    if (kWideFilter) {
        k = putScaledColumnsWide<Blend, Tinted>(out, n, firstMixed, iMin, s16, du16, lo, hi, tint);
        s16 += k * du16;
    }
#endif
    for (; k + 2 <= n; k += 2, s16 += 2 * du16) {
        u16x8 pair = __builtin_shufflevector(sample((s16 + 128) >> 8), sample((s16 + du16 + 128) >> 8), 0, 1, 2, 3, 8, 9,
                                             10, 11);
        if constexpr (Tinted) pair = tinted2(pair, t);
        if constexpr (Blend == BlendMode::Replace) store2(out + k, pair);
        else store2(out + k, blend2(pair, load2(out + k)));
    }
    if (k < n) {
        const u16x8 a = sample((s16 + 128) >> 8);
        put<Blend, Tinted>(out[k], Color32{uint8_t(a[0]), uint8_t(a[1]), uint8_t(a[2]), uint8_t(a[3])}, tint);
    }
}

// The pixels [x0, x1) of target row y that a quad is to draw; `solid`
// when each of them surely reads opaque texels only (see QuadRows), so
// that blending them would change nothing.
struct RowSpan {
    int y, x0, x1;
    bool solid = false;
};

// Whole pixels [x0, x1) of a row whose centres map inside the texel
// rectangle.
struct Columns {
    int x0 = 0;
    int x1 = 0;
};

// Centre xc = x + 0.5 lies in [lo, hi) for x in [ceil(lo - 0.5), ceil(hi - 0.5)).
[[gnu::always_inline]] inline Columns columns(double lo, double hi, const PixelBounds& box) {
    lo = std::max(lo - 0.5, static_cast<double>(box.x0));
    hi = std::min(hi - 0.5, static_cast<double>(box.x1));
    if (!(lo < hi)) return {};
    return {ceilToInt(lo), ceilToInt(hi)};
}

// The xc range where a + b * xc lies in [lo, hi).
[[gnu::always_inline]] inline void within(double a, double b, double invB, double lo, double hi, double& from,
                                          double& to) {
    if (b > 0) {
        from = std::max(from, (lo - a) * invB);
        to = std::min(to, (hi - a) * invB);
    } else if (b < 0) {
        from = std::max(from, (hi - a) * invB);
        to = std::min(to, (lo - a) * invB);
    } else if (a < lo || a >= hi) {
        to = from;
    }
}

// A row of a quad moved by a fraction of a texel but not scaled: the
// weights are the same for every pixel, so two pixels are filtered at once.
// Columns [k0, k1) of the run read texels i0 + k and i0 + k + 1 of rows r0
// and r1, all inside the rectangle.
template <BlendMode Blend, bool Tinted>
[[gnu::always_inline]] inline void putShiftedRun(Color32* out, const Color32* r0, const Color32* r1, int k0, int k1, unsigned wx, unsigned wy,
                   Color32 tint) {
    const auto ax = static_cast<uint16_t>(256 - wx), bx = static_cast<uint16_t>(wx);
    const auto ay = static_cast<uint16_t>(256 - wy), by = static_cast<uint16_t>(wy);
    const u16x8 t = {tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b, tint.a};
    // Down the rows first, then across, as every other filtered path mixes:
    // a pixel's value does not depend on where its run starts or ends.
    auto filtered = [&](int k) {
        const u16x8 left = (load2(r0 + k) * ay + load2(r1 + k) * by + 128) >> 8;
        const u16x8 right = (load2(r0 + k + 1) * ay + load2(r1 + k + 1) * by + 128) >> 8;
        u16x8 s = (left * ax + right * bx + 128) >> 8;
        if constexpr (Tinted) s = tinted2(s, t);
        return s;
    };
    int k = k0;
#if VESK_RASTER_WIDE
    if (kWideFilter) k = putShiftedRunWide<Blend, Tinted>(out, r0, r1, k0, k1, wx, wy, tint);
#endif
    if (k + 3 <= k1) {
        // Each texel column is mixed down the rows once and serves two
        // pixels: `cols` holds the mixed columns k and k + 1.
        u16x8 cols = (load2(r0 + k) * ay + load2(r1 + k) * by + 128) >> 8;
        for (; k + 3 <= k1; k += 2) {
            const u16x8 next = (load2(r0 + k + 2) * ay + load2(r1 + k + 2) * by + 128) >> 8;
            const u16x8 right = __builtin_shufflevector(cols, next, 4, 5, 6, 7, 8, 9, 10, 11);
            u16x8 s = (cols * ax + right * bx + 128) >> 8;
            if constexpr (Tinted) s = tinted2(s, t);
            if constexpr (Blend == BlendMode::Replace) store2(out + k, s);
            else store2(out + k, blend2(s, load2(out + k)));
            cols = next;
        }
    }
    for (; k + 2 <= k1; k += 2) {
        const u16x8 s = filtered(k);
        if constexpr (Blend == BlendMode::Replace) store2(out + k, s);
        else store2(out + k, blend2(s, load2(out + k)));
    }
    if (k < k1) {
        // The last odd pixel: its pair's second half would read past the run.
        const u16x8 column = (load2(r0 + k) * ay + load2(r1 + k) * by + 128) >> 8;
        const u16x8 w = column * u16x8{ax, ax, ax, ax, bx, bx, bx, bx};
        const u16x8 v = (w + __builtin_shufflevector(w, w, 4, 5, 6, 7, 0, 1, 2, 3) + 128) >> 8;
        put<Blend, Tinted>(out[k], Color32{uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(v[3])}, tint);
    }
}

// The pixels k of a row, first pixel's texel point s16 and step du16 (16.16,
// half a texel back as the filter counts; perStep = 1 / du16, du16 != 0),
// whose two texel columns both lie in [lo, hi), give or take one pixel at
// each end: `inner` says which. Inner ranges hold no pixel outside; outer
// ones miss none inside. Multiplying by the step's inverse instead of
// dividing may round either way, so the bounds move a further hair to the
// safe side: inner ones inwards, outer ones outwards.
inline Columns pixelsReading(int s16, double perStep, int lo, int hi, bool inner) {
    if (hi - 1 <= lo) return {};
    constexpr double kHair = 1e-7;
    const double margin = inner ? 1.0 + kHair : -1.0 - kHair;
    const double a = (lo * 65536.0 - s16) * perStep, b = ((hi - 1) * 65536.0 - s16) * perStep;
    const double from = std::min(a, b) + margin, to = std::max(a, b) - margin;
    const double limit = 1e9;
    return {ceilToInt(std::clamp(from, -limit, limit)), ceilToInt(std::clamp(to, -limit, limit))};
}

// A scaled row over texels whose alpha runs are known: the pixels that
// read only clear texels are skipped, and those reading only opaque ones
// are stored without blending (an opaque pixel replaces what lies under
// it), the rest blended. Pixels [ka, kb) of the row starting at `row`.
template <bool Tinted>
[[gnu::always_inline]] inline void putScaledRowByAlpha(Color32* row, int ka, int kb, const TexelSource& src, int s16,
                                                       int t16, int du16, const Clamp& cx, const Clamp& cy,
                                                       Color32 tint) {
    // The two texel rows this row reads, clamped as putScaledRow does.
    const int j = std::clamp(((t16 + 128) >> 8) >> 8, cy.lo, cy.hi);
    const auto& r0 = src.runs->rows[static_cast<size_t>(j)];
    const auto& r1 = src.runs->rows[static_cast<size_t>(std::min(j + 1, cy.hi))];
    // s16 is pixel ka's point; the ranges count from the row's start.
    const int s0 = s16 - ka * du16;
    const double perStep = 1.0 / du16;  // one division for both ranges
    const Columns ink = pixelsReading(s0, perStep, std::min(r0.inkBegin, r1.inkBegin) - 1,
                                      std::max(r0.inkEnd, r1.inkEnd) + 1, false);
    Columns solid = pixelsReading(s0, perStep, std::max(r0.solidBegin, r1.solidBegin),
                                  std::min(r0.solidEnd, r1.solidEnd), true);
    const int from = std::max(ka, ink.x0), to = std::min(kb, ink.x1);
    if (from >= to) return;
    if (Tinted && tint.a != 255) solid = {to, to};
    const int solidFrom = std::clamp(solid.x0, from, to), solidTo = std::clamp(solid.x1, solidFrom, to);
    auto part = [&]<BlendMode Blend>(int k0, int k1) {
        if (k0 < k1)
            putScaledRow<Blend, Tinted>(row + k0, k1 - k0, src, s0 + k0 * du16, t16, du16, cx, cy, tint);
    };
    part.template operator()<BlendMode::Alpha>(from, solidFrom);
    part.template operator()<BlendMode::Replace>(solidFrom, solidTo);
    part.template operator()<BlendMode::Alpha>(solidTo, to);
}

// The texel points (u, v) with u0 <= u <= u1 and v0 <= v <= v1, as the
// four sides of a polygon.
struct TexelBox {
    double u0, u1, v0, v1;
    std::array<AlphaRuns::HalfPlane, 4> Sides() const { return {{{1, 0, u0}, {-1, 0, -u1}, {0, 1, v0}, {0, -1, -v1}}}; }
};

// A convex polygon (at most 20 sides: a texture's polygon of 16 and the
// box of texels it is cut to) seen along the rows of one quad: where a row
// crosses each side moves by the same amount from row to row, so each
// side's bound is a line in the row's centre yc, and a row's part inside
// takes one multiply-add per side. The sides are split once by the end of
// the row they bound, so a row's bounds are two chains of maxima and minima.
class HullAlongRows {
public:
    HullAlongRows(const std::vector<AlphaRuns::HalfPlane>& hull, const Matrix3& toTexel,
                  const std::optional<TexelBox>& cut = std::nullopt) {
        for (const AlphaRuns::HalfPlane& h : hull) add(h, toTexel);
        if (cut)
            for (const AlphaRuns::HalfPlane& h : cut->Sides()) add(h, toTexel);
        // Padding that bounds nothing: far below any start, far above any end.
        starts_.Pad(-kFar);
        ends_.Pad(kFar);
        level_.Pad(-kFar);
    }
    bool empty() const { return taken_ == 0; }

    /// Narrows [from, to] to the pixel centres xc of row yc inside.
    void Narrow(double yc, double& from, double& to) const {
        Lanes lo = {from, from}, hi = {to, to};
        for (int i = 0; i < starts_.groups; ++i) {
            const Lanes v = starts_.base[i] + starts_.step[i] * yc;
            lo = lo < v ? v : lo;
        }
        for (int i = 0; i < ends_.groups; ++i) {
            const Lanes v = ends_.base[i] + ends_.step[i] * yc;
            hi = v < hi ? v : hi;
        }
        from = std::max(lo[0], lo[1]);
        to = std::min(hi[0], hi[1]);
        for (int i = 0; i < level_.groups; ++i) {
            const Lanes need = level_.base[i] + level_.step[i] * yc;
            for (int k = 0; k < kLanes; ++k)
                if (need[k] > 0) to = from - 1;
        }
    }

private:
    // Two lanes: what every x86-64 and ARM64 processor has in one register.
    static constexpr int kMost = 20, kLanes = 2;
    static constexpr double kFar = 1e300;
    typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));
    // Sides in groups of lanes: a side's bound (a level side's need) at row
    // centre yc is base + step * yc.
    struct Sides {
        Lanes base[kMost / kLanes], step[kMost / kLanes];
        int count = 0, groups = 0;
        void Add(double b, double s) {
            base[count / kLanes][count % kLanes] = b, step[count / kLanes][count % kLanes] = s;
            ++count;
            groups = (count + kLanes - 1) / kLanes;
        }
        // Fills the last group's unused lanes with `far` and no step.
        void Pad(double far) {
            for (int k = count; k < groups * kLanes; ++k) base[k / kLanes][k % kLanes] = far, step[k / kLanes][k % kLanes] = 0;
        }
    };

    void add(const AlphaRuns::HalfPlane& h, const Matrix3& toTexel) {
        if (taken_ == kMost) return;  // never: a texture's polygons have 16 sides, and a cut adds 4
        ++taken_;
        const auto& m = toTexel.m;
        // Point xc of row yc is inside where a * u + b * v >= c, that is
        // slope * xc >= need, need = base - drift * yc.
        const double slope = h.a * m[0][0] + h.b * m[1][0];
        const double base = h.c - h.a * m[0][2] - h.b * m[1][2], drift = h.a * m[0][1] + h.b * m[1][1];
        if (slope > 0) starts_.Add(base / slope, -drift / slope);
        else if (slope < 0) ends_.Add(base / slope, -drift / slope);
        else level_.Add(base, -drift);
    }

    Sides starts_, ends_, level_;  // sides with slope > 0, < 0, == 0
    int taken_ = 0;
};

// The rows of a quad whose texel point moves by the same step from pixel
// to pixel: where each row's run of pixels lies, and the texel point of the
// run's first pixel, from which every pixel of the run is stepped.
struct AffineRows {
    const QuadDraw& q;
    const PixelBounds& box;
    double ub, vb, invUb, invVb;
    // Steps in 16.16 keep the error of a long row below 1/256 of a texel.
    int du16, dv16;
    bool oneToOne;  // a texel per pixel, give or take what 1/256 hides

    AffineRows(const QuadDraw& quad, const PixelBounds& bounds)
        : q(quad), box(bounds), ub(quad.toTexel.m[0][0]), vb(quad.toTexel.m[1][0]), invUb(ub != 0 ? 1.0 / ub : 0.0),
          invVb(vb != 0 ? 1.0 / vb : 0.0), du16(toFixed(ub, 65536.0)), dv16(toFixed(vb, 65536.0)),
          oneToOne(toFixed(ub, 256.0) == 256 && toFixed(vb, 256.0) == 0) {}

    struct Row {
        Columns c;
        double u0, v0;  // the texel point of pixel c.x0's centre
    };
    // Out of line, so that drawing and the keys of copies run the very same
    // instructions whatever a build contracts or clones.
    [[gnu::noinline]] Row at(int y) const {
        const auto& m = q.toTexel.m;
        const double yc = y + 0.5;
        const double ua = m[0][1] * yc + m[0][2], va = m[1][1] * yc + m[1][2];
        double from = -1e18, to = 1e18;
        within(ua, ub, invUb, q.rectX, q.rectX + q.rectWidth, from, to);
        within(va, vb, invVb, q.rectY, q.rectY + q.rectHeight, from, to);
        const Columns c = columns(from, to, box);
        const double xc0 = c.x0 + 0.5;
        return {c, ua + ub * xc0, va + vb * xc0};
    }

    /// Every number row y's pixels are made from, besides the quad's
    /// steps: its run within the box, and the fixed-point start of its
    /// point (point filtering) or of its filter (8.8 and 16.16).
    void KeyOf(int y, int32_t* key) const {
        const Row r = at(y);
        if (r.c.x0 >= r.c.x1) {
            std::fill_n(key, DrawnCopies::kRowKey, 0);
            return;
        }
        key[0] = r.c.x0 - box.x0;
        key[1] = r.c.x1 - r.c.x0;
        if (q.filter == FilterMode::Point) {
            key[2] = toFixed(r.u0, 65536.0), key[3] = toFixed(r.v0, 65536.0), key[4] = key[5] = 0;
        } else {
            key[2] = toFixed(r.u0 - 0.5, 256.0), key[3] = toFixed(r.v0 - 0.5, 256.0);
            key[4] = toFixed(r.u0 - 0.5, 65536.0), key[5] = toFixed(r.v0 - 0.5, 65536.0);
        }
    }
};

// Where rows are written: the target, or a quad's copy whose first pixel is
// the box's corner (x0, y0).
struct RowsOut {
    Color32* pixels;
    int width;
    int x0 = 0, y0 = 0;
    Color32* at(int x, int y) const { return pixels + static_cast<ptrdiff_t>(y - y0) * width + (x - x0); }
};

// Quads whose texel point moves by the same step from pixel to pixel.
template <BlendMode Blend, bool Tinted>
[[gnu::always_inline]] inline void drawAffineRows(const RowsOut& out, const QuadDraw& q, const PixelBounds& box,
                                                  std::span<const RowSpan> spans) {
    const AffineRows rows(q, box);
    const TexelSource& src = q.source;
    const Clamp cx{q.rectX, q.rectX + q.rectWidth - 1};
    const Clamp cy{q.rectY, q.rectY + q.rectHeight - 1};
    const bool point = q.filter == FilterMode::Point;
    const bool wide = q.rectWidth >= 2 && q.rectHeight >= 2;
    const int du16 = rows.du16, dv16 = rows.dv16;
    const bool oneToOne = rows.oneToOne;
    const bool shifted = du16 == 65536 && dv16 == 0;  // exactly one texel per pixel along the row
    AffineRows::Row at{};  // of row atY: a row's spans come one after another
    int atY = -1;

    for (const RowSpan& span : spans) {
        const int y = span.y;
        if (y != atY) at = rows.at(y), atY = y;
        const auto [c, u0, v0] = at;
        // The span is pixels [ka, kb) of the row's run. Every texel point is
        // still stepped from the run's first pixel, so a row drawn in parts
        // gets the same pixels as drawn whole.
        const int ka = std::max(span.x0, c.x0) - c.x0, kb = std::min(span.x1, c.x1) - c.x0;
        if (ka >= kb) continue;
        Color32* row = out.at(c.x0, y);
        if (point) {
            int u = toFixed(u0, 65536.0) + ka * du16, v = toFixed(v0, 65536.0) + ka * dv16;
            for (int k = ka; k < kb; ++k, u += du16, v += dv16)
                put<Blend, Tinted>(row[k], src.texels[static_cast<ptrdiff_t>(cy(v >> 16)) * src.width + cx(u >> 16)],
                                   q.tint);
            continue;
        }
        const int s = toFixed(u0 - 0.5, 256.0), t = toFixed(v0 - 0.5, 256.0);
        if (oneToOne && (s & 255) == 0 && (t & 255) == 0 && (s >> 8) >= cx.lo && (s >> 8) + (c.x1 - c.x0) - 1 <= cx.hi) {
            // One texel per pixel on texel centres: a straight run of the texture row.
            const int texelRow = cy(t >> 8);
            const Color32* rowTexels = src.texels + static_cast<ptrdiff_t>(texelRow) * src.width;
            if (src.runs)
                putRunByAlpha<Blend, Tinted>(row + ka, rowTexels, *src.runs, texelRow, (s >> 8) + ka, kb - ka, q.tint);
            else putRun<Blend, Tinted>(row + ka, rowTexels + (s >> 8) + ka, kb - ka, q.tint);
            continue;
        }
        const int s16 = toFixed(u0 - 0.5, 65536.0) + ka * du16, t16 = toFixed(v0 - 0.5, 65536.0) + ka * dv16;
        if (shifted && wide) {
            // Columns whose two texels on each row lie inside the rectangle
            // go through the shared-weight kernel, the rest one by one.
            const int i0 = s >> 8, j = t >> 8, n = c.x1 - c.x0;
            const int k0 = std::clamp(cx.lo - i0, 0, n), k1 = std::clamp(cx.hi - i0, k0, n);
            const Color32* r0 = src.texels + static_cast<ptrdiff_t>(cy(j)) * src.width + i0;
            const Color32* r1 = src.texels + static_cast<ptrdiff_t>(cy(j + 1)) * src.width + i0;
            auto part = [ka, kb](int k) { return std::clamp(k, ka, kb); };
            for (int k = ka; k < part(k0); ++k)
                put<Blend, Tinted>(row[k], bilinear(src, s + 256 * k, t, cx, cy), q.tint);
            const auto wx = static_cast<unsigned>(s & 255), wy = static_cast<unsigned>(t & 255);
            if (Blend == BlendMode::Alpha && src.runs) {
                // Pixel k reads columns i0 + k and i0 + k + 1 of both rows:
                // skip it when they are all clear, copy it when all are opaque.
                const auto& a = src.runs->rows[static_cast<size_t>(cy(j))];
                const auto& b = src.runs->rows[static_cast<size_t>(cy(j + 1))];
                const int inkFrom = std::max(k0, std::min(a.inkBegin, b.inkBegin) - i0 - 1);
                const int inkTo = std::min(k1, std::max(a.inkEnd, b.inkEnd) - i0);
                int solidFrom = std::max(inkFrom, std::max(a.solidBegin, b.solidBegin) - i0);
                int solidTo = std::min(inkTo, std::min(a.solidEnd, b.solidEnd) - i0 - 1);
                if (solidFrom >= solidTo || (Tinted && q.tint.a != 255)) solidFrom = solidTo = inkTo;
                const int inkEnd = std::max(inkTo, solidTo);
                putShiftedRun<Blend, Tinted>(row, r0, r1, part(inkFrom), part(solidFrom), wx, wy, q.tint);
                putShiftedRun<BlendMode::Replace, Tinted>(row, r0, r1, part(solidFrom), part(solidTo), wx, wy, q.tint);
                putShiftedRun<Blend, Tinted>(row, r0, r1, part(solidTo), part(inkEnd), wx, wy, q.tint);
            } else {
                putShiftedRun<Blend, Tinted>(row, r0, r1, part(k0), part(k1), wx, wy, q.tint);
            }
            for (int k = part(k1); k < kb; ++k)
                put<Blend, Tinted>(row[k], bilinear(src, s + 256 * k, t, cx, cy), q.tint);
            continue;
        }
        if (wide && dv16 == 0 && du16 != 0 && Blend == BlendMode::Alpha && src.runs) {
            putScaledRowByAlpha<Tinted>(row, ka, kb, src, s16, t16, du16, cx, cy, q.tint);
        } else if (wide && dv16 == 0) {
            putScaledRow<Blend, Tinted>(row + ka, kb - ka, src, s16, t16, du16, cx, cy, q.tint);
        } else if (wide && Blend == BlendMode::Alpha && span.solid) {
            // Opaque texels only: stored, not blended.
            putFilteredRun<BlendMode::Replace, Tinted>(row + ka, kb - ka, src, s16, t16, du16, dv16, cx, cy, q.tint);
        } else if (wide) {
            putFilteredRun<Blend, Tinted>(row + ka, kb - ka, src, s16, t16, du16, dv16, cx, cy, q.tint);
        } else {
            int sk = s16, tk = t16;
            for (int k = ka; k < kb; ++k, sk += du16, tk += dv16)
                put<Blend, Tinted>(row[k], bilinear(src, (sk + 128) >> 8, (tk + 128) >> 8, cx, cy), q.tint);
        }
    }
}

// Quads seen in perspective: the texel point is (U / Q, V / Q) per pixel.
template <BlendMode Blend, bool Tinted>
[[gnu::always_inline]] inline void drawProjectiveRows(const Surface& target, const QuadDraw& q,
                                                      std::span<const RowSpan> spans) {
    const auto& m = q.toTexel.m;
    const TexelSource& src = q.source;
    const Clamp cx{q.rectX, q.rectX + q.rectWidth - 1};
    const Clamp cy{q.rectY, q.rectY + q.rectHeight - 1};
    const double rx0 = q.rectX, rx1 = q.rectX + q.rectWidth;
    const double ry0 = q.rectY, ry1 = q.rectY + q.rectHeight;
    const bool point = q.filter == FilterMode::Point;

    for (const RowSpan& row : spans) {
        const int y = row.y;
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
        const Columns c = columns(span.lo, span.hi, {row.x0, y, row.x1, y + 1});
        Color32* out = target.pixels + static_cast<ptrdiff_t>(y) * target.width;
        for (int x = c.x0; x < c.x1; ++x) {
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

// Each kind of quad is compiled for plain x86-64 and again for machines
// with AVX2, whose three-operand vector instructions save a copy in most
// steps; the loader picks one when the program starts. GCC only: clang 16
// leaves the inline helpers a clone calls undefined at link time.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define VESK_RASTER_CLONES __attribute__((target_clones("default", "avx2")))
#else
#define VESK_RASTER_CLONES
#endif

inline bool isAffine(const QuadDraw& q) { return q.toTexel.m[2][0] == 0.0 && q.toTexel.m[2][1] == 0.0; }

// Rows of a quad from its copy: each span is the copy's run of texels for
// that row, as a sprite at whole pixels is drawn from its texture's.
template <BlendMode Blend, bool Tinted>
[[gnu::always_inline]] inline void drawCopyRows(const Surface& target, const QuadDraw& q, const PixelBounds& box,
                                                const DrawnCopy& copy, std::span<const RowSpan> spans) {
    const int width = copy.header.width;
    for (const RowSpan& span : spans) {
        const int r = span.y - box.y0;
        const int32_t* key = copy.rows.data() + static_cast<size_t>(r) * DrawnCopies::kRowKey;
        const int x0 = box.x0 + key[0], x1 = x0 + key[1];
        const int a = std::max(span.x0, x0), b = std::min(span.x1, x1);
        if (a >= b) continue;
        Color32* out = target.pixels + static_cast<ptrdiff_t>(span.y) * target.width + a;
        const Color32* rowTexels = copy.pixels.data() + static_cast<ptrdiff_t>(r) * width;
        if constexpr (Blend == BlendMode::Alpha)
            putRunByAlpha<Blend, Tinted>(out, rowTexels, copy.runs, r, a - box.x0, b - a, q.tint);
        else
            putRun<Blend, Tinted>(out, rowTexels + (a - box.x0), b - a, q.tint);
    }
}

template <BlendMode Blend, bool Tinted>
[[gnu::always_inline]] inline void drawRows(const Surface& target, const QuadDraw& q, const PixelBounds& box,
                                            std::span<const RowSpan> spans) {
    if (isAffine(q)) drawAffineRows<Blend, Tinted>(RowsOut{target.pixels, target.width}, q, box, spans);
    else drawProjectiveRows<Blend, Tinted>(target, q, spans);
}

using Spans = std::span<const RowSpan>;
VESK_RASTER_CLONES void drawReplace(const Surface& t, const QuadDraw& q, const PixelBounds& b, Spans s) {
    drawRows<BlendMode::Replace, false>(t, q, b, s);
}
VESK_RASTER_CLONES void drawReplaceTinted(const Surface& t, const QuadDraw& q, const PixelBounds& b, Spans s) {
    drawRows<BlendMode::Replace, true>(t, q, b, s);
}
VESK_RASTER_CLONES void drawAlpha(const Surface& t, const QuadDraw& q, const PixelBounds& b, Spans s) {
    drawRows<BlendMode::Alpha, false>(t, q, b, s);
}
VESK_RASTER_CLONES void drawAlphaTinted(const Surface& t, const QuadDraw& q, const PixelBounds& b, Spans s) {
    drawRows<BlendMode::Alpha, true>(t, q, b, s);
}

// Apart from the filtering loops above, so as not to crowd their registers.
void drawFromCopy(const Surface& t, const QuadDraw& q, const PixelBounds& b, const DrawnCopy& c, Spans s) {
    const bool tinted = !(q.tint == Color32{255, 255, 255, 255});
    if (q.blend == BlendMode::Replace) {
        if (tinted) drawCopyRows<BlendMode::Replace, true>(t, q, b, c, s);
        else drawCopyRows<BlendMode::Replace, false>(t, q, b, c, s);
    } else {
        if (tinted) drawCopyRows<BlendMode::Alpha, true>(t, q, b, c, s);
        else drawCopyRows<BlendMode::Alpha, false>(t, q, b, c, s);
    }
}

// A copy's pixels: every row of the box drawn whole, filtered and untinted.
VESK_RASTER_CLONES void fillCopy(DrawnCopy& copy, const QuadDraw& q, const PixelBounds& box) {
    thread_local std::vector<RowSpan> rows;
    rows.clear();
    for (int y = box.y0; y < box.y1; ++y) rows.push_back({y, box.x0, box.x1});
    drawAffineRows<BlendMode::Replace, false>(RowsOut{copy.pixels.data(), copy.header.width, box.x0, box.y0}, q, box,
                                              rows);
}

// The copy to draw an affine quad from, made now if its look came by
// before; null to draw it afresh. Quads of one texel per pixel along their
// rows, at whole pixels or moved by a fraction, draw about as fast afresh
// (a run of texels, or one set of filter weights for the whole quad), so
// they are never copied.
const DrawnCopy* copyFor(const QuadDraw& q, const PixelBounds& box) {
    if (!isAffine(q) || !q.source.runs || q.source.runs->contents == 0) return nullptr;
    const int width = box.x1 - box.x0, height = box.y1 - box.y0;
    if (int64_t(width) * height > DrawnCopies::kMostPixels) return nullptr;
    const AffineRows rows(q, box);
    const bool point = q.filter == FilterMode::Point;
    if (point ? rows.du16 == 65536 && rows.dv16 == 0 : rows.oneToOne) return nullptr;
    const CopyHeader header{q.source.runs->contents, q.rectX, q.rectY, q.rectWidth, q.rectHeight, rows.du16,
                            rows.dv16, (point ? 1 : 0) | (rows.oneToOne ? 2 : 0), width, height};
    const int32_t headerNumbers[] = {int32_t(header.texture), int32_t(header.texture >> 32), header.rectX, header.rectY,
                                     header.rectWidth, header.rectHeight, header.du16, header.dv16, header.mode,
                                     header.width, header.height};
    const auto& m = q.toTexel.m;
    const QuadMap map{{m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2]}, {box.x0, box.y0, box.x1, box.y1}};
    DrawnCopies& copies = DrawnCopiesOfThread();
    if (const DrawnCopy* same = copies.FindByMap(header, map)) return same;
    int32_t middle[DrawnCopies::kRowKey];
    rows.KeyOf(box.y0 + height / 2, middle);
    const uint64_t seed = HashNumbers(headerNumbers, 0);
    if (!copies.Recurs(HashNumbers(middle, seed))) return nullptr;
    thread_local std::vector<int32_t> key;
    key.resize(static_cast<size_t>(height) * DrawnCopies::kRowKey);
    for (int y = box.y0; y < box.y1; ++y) rows.KeyOf(y, key.data() + static_cast<size_t>(y - box.y0) * DrawnCopies::kRowKey);
    const uint64_t hash = HashNumbers(key, seed);
    const DrawnCopy* copy = copies.Find(header, key, hash);
    // Made on the second sighting of the whole key, so that a look that
    // comes again with rows a shade apart is not copied each time.
    if (!copy && copies.Recurs(~hash)) {
        if (DrawnCopy* made = copies.Add(header, key, hash)) {
            fillCopy(*made, q, box);
            made->runs = AlphaRuns::RowsOf(made->pixels.data(), width, height);
            copy = made;
        }
    }
    if (copy) copies.RememberMap(header, map, *copy);
    return copy;
}

void drawSpans(const Surface& target, const QuadDraw& q, const PixelBounds& box, Spans spans) {
    if (const DrawnCopy* copy = copyFor(q, box)) {
        drawFromCopy(target, q, box, *copy, spans);
        return;
    }
    const bool tinted = !(q.tint == Color32{255, 255, 255, 255});
    if (q.blend == BlendMode::Replace) {
        if (tinted) drawReplaceTinted(target, q, box, spans);
        else drawReplace(target, q, box, spans);
    } else {
        if (tinted) drawAlphaTinted(target, q, box, spans);
        else drawAlpha(target, q, box, spans);
    }
}

// A quad ready to draw: its box clipped to the target, and a quad that
// faces the view turned affine (Q is the same everywhere, so texel steps
// are constant). False when it covers nothing.
bool prepare(const Surface& target, const QuadDraw& quad, QuadDraw& q, PixelBounds& box) {
    if (!target.pixels || !quad.source.texels || quad.rectWidth <= 0 || quad.rectHeight <= 0) return false;
    box = {std::max(quad.bounds.x0, 0), std::max(quad.bounds.y0, 0), std::min(quad.bounds.x1, target.width),
           std::min(quad.bounds.y1, target.height)};
    if (box.empty()) return false;
    q = quad;
    auto& m = q.toTexel.m;
    const double spanQ = std::fabs(m[2][0]) * target.width + std::fabs(m[2][1]) * target.height;
    if (m[2][2] != 0.0 && spanQ <= 1e-12 * std::fabs(m[2][2])) {
        const double inv = 1.0 / m[2][2];
        for (auto& row : m)
            for (double& v : row) v *= inv;
        m[2][0] = m[2][1] = 0.0;
        m[2][2] = 1.0;
    }
    return true;
}

// Occlusion. A pixel that a later quad of a batch draws from opaque texels
// (untinted alpha, or a tint of alpha 255) ends up that texel whatever lay
// under it, so earlier quads skip it: with many overlapping pieces most
// pixels are drawn once instead of once per piece, and the picture is
// exactly the same.
struct Interval {
    int x0, x1;
};

// Per target row, the columns later quads cover opaquely: sorted, disjoint.
// All rows share one block with the same number of slots each (doubled
// when a row fills up), so the rows a quad walks up lie one after another
// in memory, and a warm batch allocates nothing.
class Coverage {
public:
    void Reset(int height) {
        std::fill(counts_.begin() + touched0_, counts_.begin() + touched1_, 0);
        touched0_ = touched1_ = 0;
        if (height > rows_) {
            rows_ = height;
            counts_.resize(static_cast<size_t>(height), 0);
            slots_.resize(static_cast<size_t>(height) * static_cast<size_t>(stride_));
        }
    }

    // Appends the parts of `open` on row y that nothing covers.
    void Open(int y, Interval open, std::vector<RowSpan>& out) const {
        int x0 = open.x0;
        const Interval* c = row(y);
        for (const Interval* end = c + counts_[static_cast<size_t>(y)]; c != end; ++c) {
            if (c->x1 <= x0) continue;
            if (c->x0 >= open.x1) break;
            if (c->x0 > x0) out.push_back({y, x0, c->x0});
            x0 = std::max(x0, c->x1);
            if (x0 >= open.x1) return;
        }
        out.push_back({y, x0, open.x1});
    }

    // Inlined: out of line, the call costs as much as the cover.
    [[gnu::always_inline]] void Cover(int y, int x0, int x1) {
        if (touched0_ == touched1_) touched0_ = y, touched1_ = y + 1;
        touched0_ = std::min(touched0_, y), touched1_ = std::max(touched1_, y + 1);
        int& n = counts_[static_cast<size_t>(y)];
        if (n == stride_) widen();  // a full row, whether or not this cover adds to it
        Interval* const begin = row(y);
        Interval* const end = begin + n;
        Interval* const first = std::lower_bound(begin, end, x0, [](const Interval& c, int x) { return c.x1 < x; });
        Interval* last = first;
        while (last != end && last->x0 <= x1) ++last;
        if (first != last) {
            // The first interval touched becomes the union; the others go.
            first->x0 = std::min(first->x0, x0);
            first->x1 = std::max(x1, (last - 1)->x1);
            std::copy(last, end, first + 1);
            n -= static_cast<int>(last - first) - 1;
            return;
        }
        std::copy_backward(first, end, end + 1);
        *first = {x0, x1};
        ++n;
    }

private:
    Interval* row(int y) { return slots_.data() + static_cast<ptrdiff_t>(y) * stride_; }
    const Interval* row(int y) const { return slots_.data() + static_cast<ptrdiff_t>(y) * stride_; }

    void widen() {
        const int wider = stride_ * 2;
        std::vector<Interval> slots(static_cast<size_t>(rows_) * static_cast<size_t>(wider));
        for (int y = touched0_; y < touched1_; ++y)
            std::copy_n(row(y), counts_[static_cast<size_t>(y)], slots.data() + static_cast<ptrdiff_t>(y) * wider);
        slots_.swap(slots);
        stride_ = wider;
    }

    std::vector<Interval> slots_;  // row y's intervals from slot y * stride_
    std::vector<int> counts_;      // per row
    int rows_ = 0, stride_ = 16;
    int touched0_ = 0, touched1_ = 0;  // rows [touched0_, touched1_) may hold intervals
};

// The texel columns [lo, hi) opaque on every texel row in [j0, j1] (their
// longest opaque runs), within the rectangle's columns.
Interval solidColumns(const QuadDraw& q, int j0, int j1) {
    Interval c{q.rectX, q.rectX + q.rectWidth};
    const int top = q.rectY + q.rectHeight - 1;
    for (int j = std::clamp(j0, q.rectY, top); j <= std::clamp(j1, q.rectY, top); ++j) {
        const auto& row = q.source.runs->rows[static_cast<size_t>(j)];
        c.x0 = std::max(c.x0, row.solidBegin), c.x1 = std::min(c.x1, row.solidEnd);
    }
    return c;
}

// A quad's rows as the batch sees them (`q` prepared, inside `box`): where
// it may draw, and which of its pixels surely come from opaque texels, so
// that they hide the pixels of the quads under it. A row of a quad that is
// not turned reads one or two texel rows, whose opaque runs give its opaque
// pixels. A turned quad's rows cross many, so it counts the largest opaque
// rectangle of its texels and the polygon inside their opaque middle; blended
// by alpha, it draws only what lies inside the polygon around their ink
// (the rest reads clear texels and would leave its pixels as they are), and
// stores its opaque pixels without blending: its spans come cut and marked.
class QuadRows {
public:
    // Up to two runs of columns of a row that read opaque texels only.
    struct Solid {
        Interval first;   // they hide the quads under it, and its spans mark them
        Interval second;  // a run apart from the first, which only hides
    };

    QuadRows(const QuadDraw& q, const PixelBounds& box)
        : q_(q), box_(box), bilinear_(q.filter == FilterMode::Bilinear),
          opaque_(q.source.runs && q.tint.a == 255 && isAffine(q)), inset_((bilinear_ ? 0.5 : 0.0) + kCoverMargin),
          turned_(q.source.runs && isAffine(q) && q.toTexel.m[1][0] != 0),
          cutToInk_(turned_ && q.blend == BlendMode::Alpha && !q.source.runs->inkHull.empty()),
          ink_(cutToInk_ ? q.source.runs->inkHull : kNone, q.toTexel), hull_(opaqueHull()),
          core_(kNone, q.toTexel, coreBox()) {
        ub_ = q.toTexel.m[0][0];
        invUb_ = ub_ != 0 ? 1.0 / ub_ : 0.0;
    }

    /// Whether spans tell their solid parts apart: only turned filtered
    /// rows draw them differently, and for the others a row's spans would
    /// only be more.
    bool MarksSolid() const { return turned_ && bilinear_; }

    /// The columns row y may draw: its box, or those that may read ink.
    Interval Open(int y) const { return cutToInk_ ? narrowed(ink_, y + 0.5) : Interval{box_.x0, box_.x1}; }

    /// Row y's opaque columns.
    Solid SolidOf(int y) const {
        if (!opaque_) return {kNoColumns, kNoColumns};
        const double yc = y + 0.5;
        if (!turned_) return {levelSolid(yc), kNoColumns};
        // The polygon's run first (the longer, mostly), then the rectangle's:
        // one run where they meet.
        Solid solid{hull_.empty() ? kNoColumns : narrowed(hull_, yc), narrowed(core_, yc)};
        Interval& a = solid.first;
        const Interval b = solid.second;
        if (a.x0 >= a.x1) std::swap(solid.first, solid.second);
        else if (b.x0 < b.x1 && a.x0 <= b.x1 && b.x0 <= a.x1)
            a = {std::min(a.x0, b.x0), std::max(a.x1, b.x1)}, solid.second = kNoColumns;
        return solid;
    }

private:
    static inline const std::vector<AlphaRuns::HalfPlane> kNone;
    static constexpr Interval kNoColumns{0, 0};

    static Interval toInterval(Columns c) { return c.x0 < c.x1 ? Interval{c.x0, c.x1} : kNoColumns; }

    // The columns of row yc inside `hull`.
    Interval narrowed(const HullAlongRows& hull, double yc) const {
        double from = -1e18, to = 1e18;
        hull.Narrow(yc, from, to);
        return toInterval(columns(from, to, box_));
    }

    // A row that reads one or two texel rows: their opaque runs.
    Interval levelSolid(double yc) const {
        const auto& m = q_.toTexel.m;
        const double ua = m[0][1] * yc + m[0][2], va = m[1][1] * yc + m[1][2];
        if (!(va >= q_.rectY && va < q_.rectY + q_.rectHeight)) return kNoColumns;
        const double v = bilinear_ ? va - 0.5 : va;
        const int j0 = floorToInt(v - kCoverMargin), j1 = floorToInt(v + kCoverMargin) + (bilinear_ ? 1 : 0);
        const Interval solid = solidColumns(q_, j0, j1);
        double from = -1e18, to = 1e18;
        within(ua, ub_, invUb_, solid.x0 + inset_, solid.x1 - inset_, from, to);
        return toInterval(columns(from, to, box_));
    }

    // The texture's opaque polygon cut to the texels read unclamped; none
    // for a quad that is not turned and opaque, or a texture without one.
    HullAlongRows opaqueHull() const {
        const std::vector<AlphaRuns::HalfPlane>& hull = turned_ && opaque_ ? q_.source.runs->opaqueHull : kNone;
        if (hull.empty()) return HullAlongRows(kNone, q_.toTexel);
        const double rx = q_.rectX, ry = q_.rectY, rw = q_.rectWidth, rh = q_.rectHeight;
        return HullAlongRows(hull, q_.toTexel, TexelBox{rx + inset_, rx + rw - inset_, ry + inset_, ry + rh - inset_});
    }
    // The largest opaque rectangle, as far inside.
    std::optional<TexelBox> coreBox() const {
        if (!turned_ || !opaque_) return std::nullopt;
        const AlphaRuns::Core& core = q_.source.runs->core;
        return TexelBox{std::max(core.x0, q_.rectX) + inset_, std::min(core.x1, q_.rectX + q_.rectWidth) - inset_,
                        std::max(core.y0, q_.rectY) + inset_, std::min(core.y1, q_.rectY + q_.rectHeight) - inset_};
    }

    const QuadDraw& q_;
    PixelBounds box_;
    bool bilinear_, opaque_;
    double inset_;
    bool turned_, cutToInk_;
    HullAlongRows ink_, hull_, core_;
    double ub_ = 0, invUb_ = 0;
};

struct BatchScratch {
    Coverage coverage;
    std::vector<RowSpan> spans;
    std::vector<size_t> firstSpan;  // per quad, into spans; one more at the end
    std::vector<RowSpan> row;       // one row's spans while they are cut
};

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
    // A few pixels filled one by one, then copies of what is filled, doubling:
    // memcpy moves the rest at the memory's speed.
    const size_t n = static_cast<size_t>(target.width) * static_cast<size_t>(target.height);
    size_t filled = std::min<size_t>(n, 64);
    std::fill_n(target.pixels, filled, color);
    while (filled < n) {
        const size_t chunk = std::min(filled, n - filled);
        std::memcpy(static_cast<void*>(target.pixels + filled), target.pixels, chunk * sizeof(Color32));
        filled += chunk;
    }
}

void DrawQuad(const Surface& target, const QuadDraw& quad) { DrawQuads(target, {&quad, 1}); }

namespace {

// Cuts the spans from `first` on where they enter and leave `solid`, and
// marks the parts inside.
void markSolid(std::vector<RowSpan>& spans, size_t first, Interval solid, std::vector<RowSpan>& row) {
    row.assign(spans.begin() + static_cast<ptrdiff_t>(first), spans.end());
    spans.resize(first);
    for (const RowSpan& span : row) {
        const int s0 = std::clamp(solid.x0, span.x0, span.x1), s1 = std::clamp(solid.x1, s0, span.x1);
        if (span.x0 < s0) spans.push_back({span.y, span.x0, s0, false});
        if (s0 < s1) spans.push_back({span.y, s0, s1, true});
        if (s1 < span.x1) spans.push_back({span.y, s1, span.x1, false});
    }
}

// The batch's bookkeeping: each quad's spans, last quad first. Each keeps
// the pixels the quads above it leave open, then covers its own opaque
// pixels for those below.
void findSpans(const Surface& target, std::span<const QuadDraw> quads, BatchScratch& scratch) {
    Coverage& coverage = scratch.coverage;
    std::vector<RowSpan>& spans = scratch.spans;
    std::vector<size_t>& firstSpan = scratch.firstSpan;
    QuadDraw q;
    PixelBounds box;
    for (size_t i = quads.size(); i-- > 0;) {
        firstSpan[i + 1] = spans.size();
        if (!prepare(target, quads[i], q, box)) continue;
        // Row by row, each row's open parts before its own cover: the
        // row's intervals are still at hand.
        const QuadRows rows(q, box);
        const bool marks = rows.MarksSolid();
        for (int y = box.y0; y < box.y1; ++y) {
            const Interval open = rows.Open(y);
            if (open.x0 >= open.x1) continue;
            const size_t first = spans.size();
            coverage.Open(y, open, spans);
            // A row the quads above hide whole is not drawn, and its own
            // opaque pixels, which lie within, hide nothing more.
            if (spans.size() == first) continue;
            const QuadRows::Solid solid = rows.SolidOf(y);
            if (marks && solid.first.x0 < solid.first.x1) markSolid(spans, first, solid.first, scratch.row);
            if (i == 0) continue;
            if (solid.first.x0 < solid.first.x1) coverage.Cover(y, solid.first.x0, solid.first.x1);
            if (solid.second.x0 < solid.second.x1) coverage.Cover(y, solid.second.x0, solid.second.x1);
        }
    }
}

} // namespace

void DrawQuads(const Surface& target, std::span<const QuadDraw> quads) {
    thread_local BatchScratch scratch;
    std::vector<RowSpan>& spans = scratch.spans;
    std::vector<size_t>& firstSpan = scratch.firstSpan;
    scratch.coverage.Reset(target.height);
    spans.clear();
    firstSpan.assign(quads.size() + 1, 0);
    findSpans(target, quads, scratch);
    QuadDraw q;
    PixelBounds box;
    firstSpan[0] = spans.size();
    for (size_t i = 0; i < quads.size(); ++i) {
        // Quad i's spans were appended between firstSpan[i + 1] and firstSpan[i].
        const size_t begin = firstSpan[i + 1], end = firstSpan[i];
        if (begin == end || !prepare(target, quads[i], q, box)) continue;
        drawSpans(target, q, box, std::span<const RowSpan>(spans).subspan(begin, end - begin));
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
