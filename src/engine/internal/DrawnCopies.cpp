/*
 * Keeps filtered quads in a table keyed by a 64-bit hash and compares the full key on a hit, so a
 * hash collision costs a miss and not wrong pixels. A copy is reached by its header and rows, or
 * through a second table from a quad's map to the copy's hash and serial. Lookups advance tick_,
 * the clock by which eviction finds the least recently used copy. Add hands out zeroed pixels for
 * the caller to fill, and that pointer lasts only until the copy is evicted, replaced or cleared.
 */
#include "engine/internal/DrawnCopies.h"

#include <algorithm>
#include <cstring>

namespace Engine::detail {

uint64_t HashNumbers(std::span<const int32_t> numbers, uint64_t seed) {
    // Two numbers a step through a multiply and a fold: fast, and spreads
    // the small differences between neighbouring quads' rows.
    uint64_t h = seed ^ (numbers.size() * 0x9E3779B97F4A7C15ull);
    size_t i = 0;
    for (; i + 2 <= numbers.size(); i += 2) {
        // The inner casts stop a negative number from sign-extending over its neighbour: -1 fills
        // only its own 32 bits.
        const uint64_t v = uint64_t(uint32_t(numbers[i])) | (uint64_t(uint32_t(numbers[i + 1])) << 32);
        const __uint128_t p = static_cast<__uint128_t>(h ^ v) * 0x9FB21C651E98DF25ull;
        h = uint64_t(p) ^ uint64_t(p >> 64);
    }
    // An odd last number is mixed alone. {5} and {5, 0} feed the same value here, and only the
    // length in the starting state tells them apart.
    if (i < numbers.size()) {
        const __uint128_t p = static_cast<__uint128_t>(h ^ uint32_t(numbers[i])) * 0x9FB21C651E98DF25ull;
        h = uint64_t(p) ^ uint64_t(p >> 64);
    }
    return h;
}

bool DrawnCopies::Recurs(uint64_t look) {
    // Looks with the same remainder share a slot: 5 and 4101 displace each other, so 5, 4101, 5
    // reports no recurrence.
    uint64_t& slot = seen_[look % seen_.size()];
    const bool again = slot == look;
    slot = look;
    return again;
}

DrawnCopy* DrawnCopies::used(DrawnCopy& copy) {
    copy.lastUse = tick_;
    ++reused_;
    return &copy;
}

const DrawnCopy* DrawnCopies::Find(const CopyHeader& header, std::span<const int32_t> rows, uint64_t hash) {
    ++tick_;
    const auto it = copies_.find(hash);
    if (it == copies_.end()) return nullptr;
    DrawnCopy& copy = *it->second;
    if (!(copy.header == header) || copy.rows.size() != rows.size() ||
        std::memcmp(copy.rows.data(), rows.data(), rows.size_bytes()) != 0)
        return nullptr;
    return used(copy);
}

uint64_t DrawnCopies::hashOf(const CopyHeader& header, const QuadMap& map) {
    // The map is 64 bytes, or 16 numbers, and two header fields make 18. The other header fields
    // are left to the comparison in FindByMap.
    int32_t numbers[sizeof(QuadMap) / sizeof(int32_t) + 2];
    static_assert(sizeof(QuadMap) == sizeof(double) * 6 + sizeof(int32_t) * 4, "no padding to hash");
    std::memcpy(numbers, &map, sizeof map);
    numbers[std::size(numbers) - 2] = int32_t(header.texture);
    numbers[std::size(numbers) - 1] = header.du16;
    return HashNumbers(numbers, 0x5851F42D4C957F2Dull);
}

const DrawnCopy* DrawnCopies::FindByMap(const CopyHeader& header, const QuadMap& map) {
    const auto it = maps_.find(hashOf(header, map));
    if (it == maps_.end()) return nullptr;
    const MapEntry& entry = it->second;
    // The map is compared as bits, so 0.0 and -0.0 count as different and merely miss.
    if (!(entry.header == header) || std::memcmp(&entry.map, &map, sizeof map) != 0) return nullptr;
    const auto copy = copies_.find(entry.copyHash);
    // Add may have put another copy under the same hash, which only the serial reveals.
    if (copy == copies_.end() || copy->second->serial != entry.serial) {
        maps_.erase(it);  // the copy went
        return nullptr;
    }
    // Only a hit advances the clock here, so a miss followed by Find counts as one round.
    ++tick_;
    return used(*copy->second);
}

void DrawnCopies::RememberMap(const CopyHeader& header, const QuadMap& map, const DrawnCopy& copy) {
    if (maps_.size() >= kMostMaps) maps_.clear();
    maps_[hashOf(header, map)] = {header, map, copy.hash, copy.serial};
}

DrawnCopies::Copies::iterator DrawnCopies::oldest() {
    return std::min_element(copies_.begin(), copies_.end(),
                            [](const auto& a, const auto& b) { return a.second->lastUse < b.second->lastUse; });
}

void DrawnCopies::erase(Copies::iterator it) {
    bytes_ -= it->second->bytes;
    copies_.erase(it);
}

bool DrawnCopies::evictFor(size_t bytes) {
    while (!copies_.empty() && bytes_ + bytes > budget_) {
        // If even the oldest copy is fresh, all are, so the check may give up at once. With 100
        // copies the limit is 800 ticks: one unused for 700 blocks the eviction, one unused for
        // 800 goes.
        const auto it = oldest();
        // A copy drawn in the last few rounds of lookups is kept: when more
        // looks come again than the budget holds, copying each in turn would
        // throw out the very copies the next frame draws from.
        if (tick_ - it->second->lastUse < kStaleRounds * copies_.size()) return false;
        erase(it);
    }
    return bytes_ + bytes <= budget_;
}

DrawnCopy* DrawnCopies::Add(const CopyHeader& header, std::span<const int32_t> rows, uint64_t hash) {
    // The old copy under this hash goes first, so its bytes are no longer counted when room is
    // made. It stays gone even if Add then returns null.
    if (const auto it = copies_.find(hash); it != copies_.end()) erase(it);
    const size_t pixels = size_t(header.width) * size_t(header.height);
    // The runs are not made yet: a few per row of a piece, counted as a
    // quarter of the pixels' bytes, which holds for all but noisy texels.
    const size_t bytes = sizeof(DrawnCopy) + rows.size_bytes() + pixels * sizeof(Color32) * 5 / 4;
    if (!evictFor(bytes)) return nullptr;
    auto copy = std::make_unique<DrawnCopy>();
    copy->header = header;
    copy->rows.assign(rows.begin(), rows.end());
    copy->pixels.assign(pixels, Color32{0, 0, 0, 0});
    copy->bytes = bytes;
    copy->lastUse = tick_;
    copy->serial = ++serial_;
    copy->hash = hash;
    ++made_;
    bytes_ += copy->bytes;
    DrawnCopy* made = copy.get();
    copies_[hash] = std::move(copy);
    return made;
}

void DrawnCopies::SetBudget(size_t bytes) {
    // Unlike evictFor, this drops copies however recently they were drawn.
    budget_ = bytes;
    while (!copies_.empty() && bytes_ > budget_) erase(oldest());
}

// The budget, tick_ and serial_ carry on, so serials stay unique across a Clear.
void DrawnCopies::Clear() {
    copies_.clear();
    maps_.clear();
    seen_.fill(0);
    bytes_ = 0;
    made_ = reused_ = 0;
}

DrawnCopies::Stats DrawnCopies::stats() const { return {copies_.size(), bytes_, made_, reused_}; }

DrawnCopies& DrawnCopiesOfThread() {
    thread_local DrawnCopies copies;
    return copies;
}

} // namespace Engine::detail
