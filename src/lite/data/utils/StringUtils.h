#pragma once
// StringUtils: the 32-bit string hash of save-file checks, numeric-text
// tests, tolerant number parsing, UTF-8 conversion and byte-size texts.
// Stateless; any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Utils {

/// Static string and number helpers.
class StringUtils {
public:
    /// h = h * 131 + unit over the UTF-16 code units of `str`, in wrapping
    /// 32-bit signed arithmetic; 0 for the empty text.
    static std::int32_t IntHash(std::string_view str);

    /// The whole text is an optional sign, digits, an optional ".", digits
    /// (all parts may be empty: "", "+" and "." qualify).
    static bool IsNum(std::string_view value);
    /// The whole text is an optional sign and at least one digit.
    static bool IsInt(std::string_view value);
    /// IsNum without a sign.
    static bool IsUnsignedNum(std::string_view value);
    /// At least one digit and nothing else.
    static bool IsUnsignedInt(std::string_view value);

    /// The 32-bit integer of `value` (optional sign, surrounding white space
    /// allowed), else `defaultValue`; never fails.
    static std::int32_t ToInt(std::string_view value, std::int32_t defaultValue);
    /// The single in the invariant format ("." decimal point, optional sign
    /// and exponent, surrounding white space, "Infinity"/"NaN"), else
    /// `defaultValue`; a value beyond the float range gives `defaultValue`.
    static float ToFloat(std::string_view value, float defaultValue);
    /// The double in the invariant format (as ToFloat), else `defaultValue`.
    static double ToDouble(std::string_view value, double defaultValue);

    /// UTF-8 decoding; invalid sequences become U+FFFD.
    static std::string FromBytes(std::span<const std::uint8_t> bytes);
    static std::string FromBytes(const std::vector<std::uint8_t>& bytes) { return FromBytes(std::span(bytes)); }
    /// UTF-8 decoding of a nullable array; none gives none.
    static std::optional<std::string> FromBytes(const std::optional<std::vector<std::uint8_t>>& bytes);
    /// UTF-8 bytes of `value`, no byte order mark.
    static std::vector<std::uint8_t> ToBytes(std::string_view value);
    static std::vector<std::uint8_t> ToBytes(const std::string& value) { return ToBytes(std::string_view(value)); }
    static std::vector<std::uint8_t> ToBytes(const char* value) {
        return ToBytes(value ? std::string_view(value) : std::string_view());
    }
    /// UTF-8 bytes of a nullable text; none gives none.
    static std::optional<std::vector<std::uint8_t>> ToBytes(const std::optional<std::string>& value);

    /// "1.50 MB" from 1048576 bytes up, "1.00 KB" from 1025, else "<n> Bytes".
    static std::string BytesSizeStr(std::int64_t size);

    /// `value` as a 32-bit integer, or none: optional sign, decimal digits,
    /// surrounding ASCII white space; out of range is none.
    static std::optional<std::int32_t> ParseInt(std::string_view value);
};

} // namespace Tech::Vesk::Utils
