#pragma once
// White space as the data formats trim it: the characters of the Unicode
// separator categories plus the C0 controls TAB, LF, VT, FF, CR and U+0085,
// matched on UTF-8 text. Files written by other builds trim the same set.

#include <string_view>

namespace Tech::Vesk::Data {

/// Whether `c` is white space (Zs, Zl, Zp, U+0009-U+000D, U+0085).
bool IsWhiteSpace(char32_t c);

/// `text` without leading and trailing white space.
std::string_view TrimWhiteSpace(std::string_view text);

/// The leading white space of `text` ("" when it starts with anything else).
std::string_view LeadingWhiteSpace(std::string_view text);

} // namespace Tech::Vesk::Data
