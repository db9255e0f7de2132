#pragma once
// TextEncoding: conversions between the UTF-8 text of the framework and the
// UTF-16 code units that hashes, lengths and escapes are defined over, plus
// tolerant decoders for bytes read from files and packets. Invalid input
// never throws: a broken sequence or a lone surrogate becomes U+FFFD, as a
// UTF-16 string decoded on another build of the system would hold it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Tech::Vesk::Utils {

/// Stateless UTF-8 / UTF-16 / UTF-32 helpers.
class TextEncoding {
public:
    /// The UTF-16 code units of `text`.
    static std::u16string ToUtf16(std::string_view text);
    /// The UTF-8 form of `units`; a lone surrogate becomes U+FFFD.
    static std::string FromUtf16(std::u16string_view units);
    /// Number of UTF-16 code units of `text` (a character beyond U+FFFF counts 2).
    static std::size_t Utf16Length(std::string_view text);
    /// `bytes` as UTF-8 text, each invalid sequence replaced by U+FFFD.
    static std::string DecodeUtf8(std::span<const std::uint8_t> bytes);
    /// `text` with each invalid UTF-8 sequence replaced by U+FFFD.
    static std::string ValidUtf8(std::string_view text);
    /// UTF-16 bytes (no byte order mark) as UTF-8 text; an odd final byte becomes U+FFFD.
    static std::string DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian);
    /// UTF-32 bytes (no byte order mark) as UTF-8 text; invalid code points become U+FFFD.
    static std::string DecodeUtf32(std::span<const std::uint8_t> bytes, bool bigEndian);
    /// Text bytes as UTF-8: a UTF-8 byte order mark is always dropped; with
    /// `detectMarks` the UTF-16 and UTF-32 marks (either order) choose the
    /// encoding too; without a mark the bytes are UTF-8.
    static std::string DecodeMarked(std::span<const std::uint8_t> bytes, bool detectMarks);
};

} // namespace Tech::Vesk::Utils
