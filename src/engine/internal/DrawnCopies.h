#pragma once
// Copies of quads as the rasteriser drew them, for quads that come again
// looking the same: a piece that stays where it is, or many copies of one
// piece turned or scaled alike. Drawing from a copy is a plain run of
// texels, as for a sprite at whole pixels, instead of filtering again.
//
// A copy is found only by the very numbers its pixels were made from (the
// texture's contents, the texel rectangle, the texel steps and each row's
// first pixel and fixed-point start), so a quad drawn from a copy gets
// exactly the pixels it would get drawn afresh. Not part of the public
// interface.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/Color.h"
#include "engine/internal/Raster.h"

namespace Engine::detail {

/// What a quad's pixels depend on besides its rows.
struct CopyHeader {
    uint64_t texture = 0;  ///< AlphaRuns::contents of the texels
    int32_t rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0;
    int32_t du16 = 0, dv16 = 0;  ///< texel steps along a row, 16.16
    int32_t mode = 0;            ///< the filter and the row path the steps pick
    int32_t width = 0, height = 0;  ///< the quad's box

    bool operator==(const CopyHeader&) const = default;
};

/// A quad's map and box, bit for bit: the same again gives the same rows.
struct QuadMap {
    double m[6];  ///< the first two rows of its pixel-to-texel map
    int32_t box[4];
};

/// A quad drawn once into a box of its own: pixels, rows bottom first,
/// as filtered and before tint and blending.
struct DrawnCopy {
    CopyHeader header;
    std::vector<int32_t> rows;  ///< kRowKey numbers per row: the row's key
    std::vector<Color32> pixels;
    AlphaRuns runs;  ///< of the pixels, so draws skip clear runs and copy opaque ones
    uint64_t lastUse = 0;
    size_t bytes = 0;     ///< what the budget counts for it
    uint64_t serial = 0;  ///< which copy this is, never given twice
    uint64_t hash = 0;    ///< of its header and rows
};

class DrawnCopies {
public:
    static constexpr size_t kRowKey = 6;                   ///< numbers per row in a key
    static constexpr size_t kDefaultBudget = 32u << 20;    ///< bytes of copies kept
    static constexpr int kMostPixels = 512 * 512;          ///< larger quads are never copied
    static constexpr size_t kMostMaps = 8192;

    /// Whether `look` came by recently (it is remembered either way): a quad
    /// is copied only when the same look comes again, so pieces on the move
    /// cost one lookup each.
    bool Recurs(uint64_t look);

    /// The copy made from exactly these numbers, or null.
    const DrawnCopy* Find(const CopyHeader& header, std::span<const int32_t> rows, uint64_t hash);

    /// The copy last drawn for a quad of exactly this map, or null: a
    /// piece that stays where it is finds its copy without working out
    /// its rows again.
    const DrawnCopy* FindByMap(const CopyHeader& header, const QuadMap& map);
    /// Remembers that a quad of this map is drawn from `copy`.
    void RememberMap(const CopyHeader& header, const QuadMap& map, const DrawnCopy& copy);

    /// A new copy of cleared pixels for the caller to draw into and then
    /// give its runs; the least recently used copies go to keep the budget.
    /// Null when the copy alone would not fit.
    DrawnCopy* Add(const CopyHeader& header, std::span<const int32_t> rows, uint64_t hash);

    void SetBudget(size_t bytes);
    void Clear();

    struct Stats {
        size_t copies = 0;
        size_t bytes = 0;
        uint64_t made = 0;    ///< copies made since the last Clear
        uint64_t reused = 0;  ///< quads drawn from a copy since the last Clear
    };
    Stats stats() const;

private:
    using Copies = std::unordered_map<uint64_t, std::unique_ptr<DrawnCopy>>;
    /// Makes room for `bytes` by letting stale copies go; false when it cannot.
    bool evictFor(size_t bytes);
    Copies::iterator oldest();  ///< the least recently drawn; copies_ is not empty
    void erase(Copies::iterator it);
    static constexpr uint64_t kStaleRounds = 8;  ///< lookups per copy held before a copy counts as stale

    struct MapEntry {
        CopyHeader header;
        QuadMap map;
        uint64_t copyHash, serial;
    };
    static uint64_t hashOf(const CopyHeader& header, const QuadMap& map);
    DrawnCopy* used(DrawnCopy& copy);

    Copies copies_;
    std::unordered_map<uint64_t, MapEntry> maps_;  // forgotten all at once when it grows large
    std::array<uint64_t, 4096> seen_{};  // looks that came by, one slot per hash
    size_t budget_ = kDefaultBudget;
    size_t bytes_ = 0;
    uint64_t tick_ = 0;
    uint64_t serial_ = 0;
    uint64_t made_ = 0, reused_ = 0;
};

/// The drawing thread's copies.
DrawnCopies& DrawnCopiesOfThread();

/// A 64-bit hash of numbers (not for security: keys are checked whole).
uint64_t HashNumbers(std::span<const int32_t> numbers, uint64_t seed);

} // namespace Engine::detail
