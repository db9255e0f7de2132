#pragma once
// Hash maps keyed by text that are searched with a std::string_view, so a
// lookup builds no string.
//
//   TextMap<int> counts;
//   counts.find(std::string_view("Hit"));
//
// The keys are short (message names, entity ids and tags) and every message
// send looks one up, so hashing and comparing run inline. The hash takes
// eight bytes per multiplication (a name of up to eight bytes costs one),
// reading the last, partial word as overlapping loads, never past the end;
// a byte-at-a-time hash spends a dependent multiplication per byte. Hash
// values are for tables in memory only: they are never stored, and may
// change between builds.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tech::Vesk {

/// A 64-bit hash of any text form (transparent); see the file comment.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::uint64_t hash = kSeed ^ n;
        if (n <= 8) return finish(hash ^ shortWord(p, n));
        // Whole words, then the last eight bytes (overlapping the one before).
        const char* const last = p + n - 8;
        for (; p < last; p += 8) hash = mix(hash ^ word(p));
        return finish(hash ^ word(last));
    }

private:
    static constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

    static std::uint64_t word(const char* p) noexcept {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    static std::uint64_t half(const char* p) noexcept {
        std::uint32_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    // The n <= 8 bytes at p as one word, each byte read at least once.
    static std::uint64_t shortWord(const char* p, std::size_t n) noexcept {
        if (n >= 4) return (half(p) << 32) | half(p + n - 4);
        if (n == 0) return 0;
        const auto byte = [p](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
        return (byte(0) << 16) | (byte(n / 2) << 8) | byte(n - 1);
    }
    static std::uint64_t mix(std::uint64_t h) noexcept {
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 31);
    }
    static std::size_t finish(std::uint64_t h) noexcept {
        h *= 0x94D049BB133111EBull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

/// Byte equality of any text forms (transparent).
struct TextEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
};

/// A map from owned text to `V`, searchable with a std::string_view.
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, TextEqual>;

} // namespace Tech::Vesk
