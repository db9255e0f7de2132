// Number texts: the tolerant parsers and numeric-text tests of StringUtils
// and the number helpers of LangUtils against plain readings of their
// grammars (values from strtod/strtof under the "C" locale).
//
// Input: the text.

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/data/utils/LangUtils.h"
#include "lite/data/utils/StringUtils.h"
#include "lite/data/utils/TextEncoding.h"

using namespace Tech::Vesk;
using Fuzz::Check;
using Fuzz::Quoted;
using Utils::LangUtils;
using Utils::StringUtils;

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed. Unlike
// the C library's isspace, it does not depend on the locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view t) {
    while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
    return t;
}

// White space is allowed around the number but not after the sign, so "+ 5" is refused, as are
// empty text and a sign alone.
std::optional<std::int32_t> intPlainly(std::string_view text) {
    std::string_view t = trim(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : t) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // One more than the largest int is let through here because the sign is applied later:
        // "-2147483648" is valid, and the same digits without the minus are refused below.
        // Checking at each digit also keeps the 64-bit value from overflowing on long texts.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// [sign] digits [. digits] [e [sign] digits], at least one mantissa digit.
bool isFloatText(std::string_view t) {
    std::size_t i = 0, digits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    }
    // The digits on both sides of the point are counted together, so "5." and ".5" pass while "."
    // and "e5" do not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const std::size_t start = i;
        while (i < t.size() && isDigit(t[i])) ++i;
        if (i == start) return false;
    }
    return i == t.size();
}

// The size test comes first because strncasecmp compares just the given number of characters and
// would otherwise accept a prefix or read past the shorter view.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Reads the sign itself and hands on the rest, so that the named values and the digits share one
// rule for signs.
template <class F>
std::optional<F> floatPlainly(std::string_view text) {
    std::string_view t = trim(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (equalsNoCase(t, "Infinity") || t == "\xE2\x88\x9E")
        return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    if (equalsNoCase(t, "NaN")) return std::numeric_limits<F>::quiet_NaN();
    // The grammar is checked before the library call because strtod also takes hexadecimal and
    // "inf", and stops quietly at trailing characters.
    if (!isFloatText(t)) return std::nullopt;
    // Created once and kept for the life of the process. Without a fixed locale, one with a
    // decimal comma would read "1.5" as 1.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string s(t);
    // The library sets errno on a range error but does not reset it on success.
    errno = 0;
    F value{};
    // A float is read directly, since reading a double and narrowing it would round twice.
    if constexpr (std::is_same_v<F, float>) value = strtof_l(s.c_str(), nullptr, classic);
    else value = strtod_l(s.c_str(), nullptr, classic);
    // Beyond the range is no number here; a value too small to show is 0.
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    // Negating at the end turns "-0" into -0.0, which same() tells apart from 0.0.
    return negative ? -value : value;
}

// Plain == would reject two NaNs and accept 0.0 for -0.0; both matter here.
template <class F>
bool same(F a, F b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// With integer set, at least one digit is required. Otherwise every part is optional, so empty
// text, "." and, with sign set, "+" all match.
bool fullMatch(std::string_view t, bool sign, bool integer) {
    std::size_t i = 0;
    if (sign && i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    if (integer) return digits > 0 && i == t.size();
    if (i < t.size() && t[i] == '.') ++i;
    while (i < t.size() && isDigit(t[i])) ++i;
    return i == t.size();
}

bool isHex(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isSpace16(char16_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Works on UTF-16 units so that two neighbouring escapes forming a surrogate pair join into one
// character in the final conversion.
std::string unescapePlainly(std::string_view text) {
    const std::u16string u = Utils::TextEncoding::ToUtf16(text);
    std::u16string out;
    for (std::size_t i = 0; i < u.size();) {
        // The bound makes sure all four units after the "u" exist.
        if (u[i] == u'\\' && i + 5 < u.size() && u[i + 1] == u'u') {
            std::size_t a = i + 2, b = i + 6;
            while (a < b && isSpace16(u[a])) ++a;
            while (b > a && isSpace16(u[b - 1])) --b;
            // White space at either end of the four units is ignored, so a blank, "41" and a blank
            // give 0x41. Four blanks leave nothing and are no escape.
            bool ok = a < b;
            unsigned v = 0;
            for (std::size_t k = a; ok && k < b; ++k) {
                ok = isHex(u[k]);
                const char16_t c = u[k];
                // Setting bit 0x20 maps "A" to "a", so both cases give 10 to 15. For a unit that
                // is not hexadecimal the value is meaningless, but ok is already false and it is
                // dropped.
                v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            }
            if (ok) {
                out += static_cast<char16_t>(v);
                i += 6;
                continue;
            }
        }
        // A failed escape copies just its backslash and moves on by one unit, so a valid escape
        // that starts inside the failed one is still found.
        out += u[i++];
    }
    return Utils::TextEncoding::FromUtf16(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string q = Quoted(text);

    const auto i = intPlainly(text);
    Check(StringUtils::ParseInt(text) == i, "ParseInt(" + q + ")");
    // The text "-7" gives the same result as the fallback; the ParseInt check above tells the two
    // apart.
    Check(StringUtils::ToInt(text, -7) == i.value_or(-7), "ToInt(" + q + ")");

    const auto d = floatPlainly<double>(text);
    const double gotD = StringUtils::ToDouble(text, 0.25);
    Check(same(gotD, d.value_or(0.25)), fmt::format("ToDouble({}) is {} instead of {}", q, gotD, d.value_or(0.25)));
    const auto f = floatPlainly<float>(text);
    const float gotF = StringUtils::ToFloat(text, 0.25f);
    Check(same(gotF, f.value_or(0.25f)), fmt::format("ToFloat({}) is {} instead of {}", q, gotF, f.value_or(0.25f)));

    Check(StringUtils::IsNum(text) == fullMatch(text, true, false), "IsNum(" + q + ")");
    Check(StringUtils::IsInt(text) == fullMatch(text, true, true), "IsInt(" + q + ")");
    Check(StringUtils::IsUnsignedNum(text) == fullMatch(text, false, false), "IsUnsignedNum(" + q + ")");
    Check(StringUtils::IsUnsignedInt(text) == fullMatch(text, false, true), "IsUnsignedInt(" + q + ")");

    // Letters: bijective base 26, wrapping in 32 bits; anything else is 0.
    std::uint32_t letters = 0;
    bool lettersOk = !text.empty();
    for (char c : text) {
        const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        if (u < 'A' || u > 'Z') lettersOk = false;
        // "AB" gives 1 * 26 + 2 = 28. Unsigned arithmetic makes the wrap well defined; other
        // characters spoil the sum, but lettersOk then discards it.
        letters = letters * 26u + static_cast<std::uint32_t>(u - 'A' + 1);
    }
    Check(LangUtils::LetterToNum(text) == (lettersOk ? static_cast<std::int32_t>(letters) : 0), "LetterToNum(" + q + ")");
    // A long text can wrap to zero or a negative number, which is not sent to NumToLetter.
    if (lettersOk && LangUtils::LetterToNum(text) > 0) {
        const std::string back = LangUtils::NumToLetter(LangUtils::LetterToNum(text));
        // Numbers are compared, not letters, because case is lost and a wrapped value has a
        // shorter spelling.
        Check(LangUtils::LetterToNum(back) == LangUtils::LetterToNum(text), "NumToLetter(LetterToNum(" + q + "))");
    }

    // Comma-separated integers: every piece an integer, or an error.
    std::vector<std::int32_t> ints;
    bool intsOk = true;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // Every piece counts, even an empty one, so empty text, "1," and "1,,2" must all be
        // refused, while "1, 2" passes thanks to the trimming.
        const auto v = intPlainly(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!v) intsOk = false;
        else ints.push_back(*v);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    std::optional<std::vector<std::int32_t>> got;
    try {
        got = LangUtils::StringToInts(std::string(text));
    } catch (const std::invalid_argument&) {
    }
    Check(got.has_value() == intsOk && (!got || *got == ints), "StringToInts(" + q + ")");
    // A list that was read has at least one number, so an empty list is not tried here.
    if (got) Check(LangUtils::StringToInts(LangUtils::IntsToString(*got)) == got, "StringToInts(IntsToString(...))");

    Check(LangUtils::unicodeToChs(text) == unescapePlainly(text), "unicodeToChs(" + q + ") gave " +
                                                                      Quoted(LangUtils::unicodeToChs(text)));
    return 0;
}
