/*
 * Turns text into numbers, hashes and bytes, and byte counts into text, without keeping state
 * between calls. The yes-or-no tests share one scanner and take the text exactly as given, while
 * the parsers trim white space, strip one sign by hand and leave the digits to std::from_chars. A
 * failed parse is an empty optional, which the functions with a default value replace by that
 * default. Hashing and decoding go through TextEncoding, so malformed UTF-8 is replaced first.
 */
#include "lite/data/utils/StringUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "lite/data/utils/AsciiText.h"
#include "lite/data/utils/TextEncoding.h"

namespace Tech::Vesk::Utils {

namespace {

using Ascii::IsDigit;
using Ascii::IsSpace;
using Ascii::Trim;

// [sign] digits* [.] digits*, or digits+ when `integer`.
bool matchesNumber(std::string_view text, bool allowSign, bool integer) {
    std::size_t i = 0;
    if (allowSign && i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digitsStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    // Comparing with digitsStart rejects a lone "+", where i has moved but no digit was read.
    if (integer) return i > digitsStart && i == text.size();
    if (i < text.size() && text[i] == '.') ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i == text.size();
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Whether a number text that lies outside the floating-point range (digits,
// point, exponent, already checked) is too small rather than too large: its
// first significant digit stands below the ones place.
bool belowTheRange(std::string_view number) {
    // For "0.001e-400" the places after the point bring magnitude to -3, and the sum -403 means
    // too small. For "123e400" the digits after the first raise it to 2, and 402 means too large.
    std::int64_t magnitude = 0; // decimal place of the first significant digit, ones = 0
    bool significant = false;
    bool fraction = false;
    std::size_t i = 0;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        if (number[i] == '.') {
            fraction = true;
        } else if (!significant && number[i] == '0') {
            if (fraction) --magnitude;
        } else if (!significant) {
            significant = true;
            if (fraction) --magnitude;
        } else if (!fraction) {
            ++magnitude;
        }
    }
    std::int64_t exponent = 0;
    if (i < number.size()) {
        bool negative = false;
        if (++i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
        // The cap keeps a very long exponent from overflowing 64 bits; only the sign of the final
        // sum is used.
        for (; i < number.size(); ++i) exponent = std::min<std::int64_t>(exponent * 10 + (number[i] - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent < 0;
}

template <class F>
std::optional<F> parseFloating(std::string_view value) {
    std::string_view text = Trim(value);
    bool negative = false;
    // The sign is taken off here because from_chars accepts no leading "+". A second sign, as in
    // "+-5", then fails the first-character check below.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The invariant symbols; from_chars' own "inf"/"nan" spellings are not
    // numbers in this format.
    if (equalsIgnoreCase(text, "Infinity") || text == "\xE2\x88\x9E")
        return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    if (equalsIgnoreCase(text, "NaN")) return std::numeric_limits<F>::quiet_NaN();
    if (!IsDigit(text.front()) && text.front() != '.') return std::nullopt;
    F out{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    // "1.5x" leaves a rest and is refused. For an out-of-range number from_chars still reports the
    // end of the whole number, so the range cases below are reached.
    if (end != text.data() + text.size()) return std::nullopt;
    // A value too small to show is zero, as the invariant format reads it;
    // one beyond the range is no number.
    if (ec == std::errc::result_out_of_range && belowTheRange(text)) out = F{};
    else if (ec != std::errc()) return std::nullopt;
    // Negating last makes "-1e-400" a negative zero.
    return negative ? -out : out;
}

} // namespace

std::int32_t StringUtils::IntHash(std::string_view str) {
    std::uint32_t h = 0;
    // Unsigned arithmetic wraps by definition, where signed overflow would be undefined. "ab"
    // gives 97 * 131 + 98 = 12805.
    for (char16_t unit : TextEncoding::ToUtf16(str)) h = h * 131u + unit;
    return static_cast<std::int32_t>(h);
}

bool StringUtils::IsNum(std::string_view value) { return matchesNumber(value, true, false); }
bool StringUtils::IsInt(std::string_view value) { return matchesNumber(value, true, true); }
bool StringUtils::IsUnsignedNum(std::string_view value) { return matchesNumber(value, false, false); }
bool StringUtils::IsUnsignedInt(std::string_view value) { return matchesNumber(value, false, true); }

std::optional<std::int32_t> StringUtils::ParseInt(std::string_view value) {
    std::string_view text = Trim(value);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !IsDigit(text.front())) return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // The limit is checked in 64 bits before narrowing, since the negative side reaches one
    // further: "-2147483648" parses, "2147483648" does not.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    if (magnitude > limit) return std::nullopt;
    const auto signedValue = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -signedValue : signedValue);
}

std::int32_t StringUtils::ToInt(std::string_view value, std::int32_t defaultValue) {
    return ParseInt(value).value_or(defaultValue);
}

float StringUtils::ToFloat(std::string_view value, float defaultValue) {
    return parseFloating<float>(value).value_or(defaultValue);
}

double StringUtils::ToDouble(std::string_view value, double defaultValue) {
    return parseFloating<double>(value).value_or(defaultValue);
}

std::string StringUtils::FromBytes(std::span<const std::uint8_t> bytes) { return TextEncoding::DecodeUtf8(bytes); }

std::optional<std::string> StringUtils::FromBytes(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return std::nullopt;
    return FromBytes(std::span(*bytes));
}

// Copies the bytes unchecked, so malformed UTF-8 goes out as it came in, unlike in FromBytes.
std::vector<std::uint8_t> StringUtils::ToBytes(std::string_view value) { return {value.begin(), value.end()}; }

std::optional<std::vector<std::uint8_t>> StringUtils::ToBytes(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    return ToBytes(std::string_view(*value));
}

std::string StringUtils::BytesSizeStr(std::int64_t size) {
    // 1024 still prints as "1024 Bytes", 1536 as "1.50 KB", and 1048575 rounds to "1024.00 KB". A
    // negative size falls through to the byte form.
    if (size >= 1048576) return fmt::format("{:.2f} MB", static_cast<double>(size) / 1048576.0);
    if (size >= 1025) return fmt::format("{:.2f} KB", static_cast<double>(size) / 1024.0);
    return fmt::format("{} Bytes", size);
}

} // namespace Tech::Vesk::Utils
