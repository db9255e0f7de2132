#pragma once
// Base64: the standard Base64 text of bytes (RFC 4648 alphabet, "="
// padding, no line breaks) and its strict decoding, over OpenSSL.
// Stateless; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Utils {

/// Static Base64 codec.
class Base64 {
public:
    /// The padded Base64 text of `bytes` ("" for none).
    static std::string Encode(std::span<const std::uint8_t> bytes);
    /// The bytes of a padded Base64 text; ASCII white space (space, TAB, CR,
    /// LF) is skipped. Any other character outside the alphabet, a length
    /// that is not a multiple of 4 or misplaced padding throws
    /// std::invalid_argument("Invalid Base64 text").
    static std::vector<std::uint8_t> Decode(std::string_view text);
};

} // namespace Tech::Vesk::Utils
