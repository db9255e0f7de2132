#pragma once
// Hash maps keyed by text that are searched with a std::string_view, so a
// lookup builds no string.
//
//   TextMap<int> counts;
//   counts.find(std::string_view("Hit"));
//
// The keys are short (message names, entity ids and tags) and every message
// send looks one up, so hashing and comparing run inline: FNV-1a over the
// bytes, and a plain byte comparison. For such keys that is about half the
// cost of the standard hash and memcmp, which are calls into the libraries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tech::Vesk {

/// FNV-1a (64-bit) of any text form (transparent).
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        std::uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        return static_cast<std::size_t>(hash);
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
