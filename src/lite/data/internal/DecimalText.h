#pragma once
// The decimal integers of the manifest text forms, shared by ResInfo.cpp and
// ResInfoJson.cpp.

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace Tech::Vesk::Data::Internal {

/// A decimal integer of T's range: an optional sign ("-" only where T is
/// signed) and digits, nothing else.
template <class T>
std::optional<T> ParseDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace Tech::Vesk::Data::Internal
