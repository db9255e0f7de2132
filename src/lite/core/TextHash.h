#pragma once
// Hash maps keyed by text that are searched with a std::string_view, so a
// lookup builds no string.
//
//   TextMap<int> counts;
//   counts.find(std::string_view("Hit"));

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tech::Vesk {

/// The standard string hash, taking any text form (transparent).
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

/// A map from owned text to `V`, searchable with a std::string_view.
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

} // namespace Tech::Vesk
