#pragma once
// Utf16Units: how many UTF-16 code units a run of UTF-8 bytes makes, for
// positions and lengths that other builds of the system count in UTF-16.
// Counted over the whole run at once (vector code), not byte by byte.

#include <cstdint>
#include <string_view>

namespace Tech::Vesk::Data {

/// One unit per byte, none for a continuation byte (10xxxxxx), two for the
/// lead byte of a four-byte sequence (11110xxx). Bytes that are not UTF-8
/// count by the same rule, so every reader of a text counts alike.
std::int64_t Utf16Units(std::string_view utf8);

} // namespace Tech::Vesk::Data
