#pragma once
// ASCII character tests and trimming for number texts, which are invariant
// and never depend on the locale.

#include <string_view>

namespace Tech::Vesk::Utils::Ascii {

/// Space, tab, line feed, vertical tab, form feed or carriage return.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// `text` without leading and trailing ASCII white space.
constexpr std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

} // namespace Tech::Vesk::Utils::Ascii
