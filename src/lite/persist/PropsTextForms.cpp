/*
 * Turns scalars into text and parses them back. The two floating-point writers share formatGeneral
 * and differ only in the digit count, and their parsers share parseFloating. ParseInt and
 * ParseByte start from StringUtils::ParseInt, whereas ParseLong checks sign, digits and range
 * itself. A refused text is quoted in the exception as it was passed in, before any trimming.
 */
#include "lite/persist/PropsTextForms.h"

#include <fmt/format.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "lite/data/utils/AsciiText.h"
#include "lite/data/utils/StringUtils.h"
#include "lite/data/utils/TextEncoding.h"

namespace Tech::Vesk::Persist {

namespace {

using Utils::Ascii::IsDigit;
using Utils::Ascii::IsSpace;
using Utils::Ascii::Trim;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::invalid_argument notA(std::string_view text, std::string_view what) {
    return std::invalid_argument(fmt::format("\"{}\" is not {}", text, what));
}

// snprintf reads LC_NUMERIC; the thread formats under "C" for the call.
std::string formatGeneral(double value, int precision) {
    // "%G" would write these values as "NAN" and "INF", so they are spelled out first.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // uselocale switches this thread alone and returns the locale to restore afterwards; setlocale
    // would change the whole process.
    const locale_t previous = uselocale(classic);
    // Room to spare: 15 digits, a point, two signs, "E" and three exponent digits make 22
    // characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", precision, value);
    uselocale(previous);
    return buffer;
}

template <class F>
F parseFloating(std::string_view original, std::string_view what) {
    std::string_view text = Trim(original);
    bool negative = false;
    // std::from_chars takes no leading "+", so the sign is cut off here and applied to the result.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (equalsIgnoreCase(text, "Infinity"))
        return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    if (equalsIgnoreCase(text, "NaN")) return std::numeric_limits<F>::quiet_NaN();

    // Digits with group separators, an optional fraction and exponent; the
    // separators are dropped before conversion.
    std::string plain;
    std::size_t i = 0;
    std::size_t digits = 0;
    // "1,234.5" leaves "1234.5" in plain. A comma counts only after the first digit, and its
    // position is not checked further: "12,34" reads as 1234.
    for (; i < text.size() && (IsDigit(text[i]) || (text[i] == ',' && digits > 0)); ++i) {
        if (text[i] != ',') {
            plain += text[i];
            ++digits;
        }
    }
    if (i < text.size() && text[i] == '.') {
        plain += text[i++];
        for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) plain += text[i];
    }
    // The count covers both sides of the point, so ".5" and "5." pass while "." and an empty text
    // are refused.
    if (digits == 0) throw notA(original, what);
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        const std::size_t start = i;
        for (; i < text.size() && IsDigit(text[i]); ++i) plain += text[i];
        if (i == start) throw notA(original, what);
    }
    // A second point, a comma in the fraction or inner white space ends the scan early and is
    // caught here.
    if (i != text.size()) throw notA(original, what);

    F value{};
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range(fmt::format("\"{}\" is outside the range of {}", original, what));
    if (ec != std::errc() || end != plain.data() + plain.size()) throw notA(original, what);
    // Negating last keeps the sign of zero: "-0" gives -0.0.
    return negative ? -value : value;
}

} // namespace

// Seven significant digits round longer values: 16777216 becomes "1.677722E+07".
std::string PropsTextForms::FloatText(float value) { return formatGeneral(value, 7); }

std::string PropsTextForms::DoubleText(double value) { return formatGeneral(value, 15); }

std::string PropsTextForms::BoolText(bool value) { return value ? "True" : "False"; }

std::string PropsTextForms::CharText(char16_t value) {
    return Utils::TextEncoding::FromUtf16(std::u16string_view(&value, 1));
}

std::int32_t PropsTextForms::ParseInt(std::string_view text) {
    if (const auto value = Utils::StringUtils::ParseInt(text)) return *value;
    throw notA(text, "a 32-bit integer");
}

std::int64_t PropsTextForms::ParseLong(std::string_view original) {
    std::string_view text = Trim(original);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A digit must follow the optional sign directly, so "+-5", "- 5" and a bare "-" are refused.
    if (text.empty() || !IsDigit(text.front())) throw notA(original, "a 64-bit integer");
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) throw notA(original, "a 64-bit integer");
    // The negative side reaches one further: the magnitude 9223372036854775808 is valid only with
    // a minus sign.
    const std::uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    if (magnitude > limit) throw notA(original, "a 64-bit integer");
    // Unsigned negation wraps instead of overflowing: for the lowest value, 0 - 2^63 is again
    // 2^63, which converts to -2^63.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

float PropsTextForms::ParseFloat(std::string_view text) { return parseFloating<float>(text, "a float"); }

double PropsTextForms::ParseDouble(std::string_view text) { return parseFloating<double>(text, "a double"); }

bool PropsTextForms::ParseBool(std::string_view original) {
    const std::string_view text = Trim(original);
    if (equalsIgnoreCase(text, "true")) return true;
    if (equalsIgnoreCase(text, "false")) return false;
    throw notA(original, "a bool");
}

std::uint8_t PropsTextForms::ParseByte(std::string_view text) {
    const auto value = Utils::StringUtils::ParseInt(text);
    // The range is tested before the cast, which would otherwise turn 256 into 0.
    if (!value || *value < 0 || *value > 255) throw notA(text, "a byte (0 to 255)");
    return static_cast<std::uint8_t>(*value);
}

// Nothing is trimmed, since a space is itself a valid character. Empty text has no unit and a
// character beyond U+FFFF has two, so both are refused.
char16_t PropsTextForms::ParseChar(std::string_view text) {
    const std::u16string units = Utils::TextEncoding::ToUtf16(text);
    if (units.size() != 1) throw notA(text, "a single character");
    return units[0];
}

} // namespace Tech::Vesk::Persist
