/*
 * Converts numbers, integer lists, names and bytes to text, partly with a way back, and reads or
 * writes object properties by name through reflection. The functions keep no state between calls.
 * The hex conversions and the dump share one byte formatter, and both property calls go through
 * one lookup. Bad input is answered in two ways: To64Num and StringToInts throw, while the letter
 * conversions and the property calls log and return an empty or zero result.
 */
#include "lite/data/utils/LangUtils.h"

#include <fmt/format.h>
#include <utf8cpp/utf8.h>

#include <stdexcept>

#include "lite/data/utils/StringUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Utils {

using Logger::Log;

namespace {

bool isAsciiLetter(std::uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }
// Covers the space and the characters 9 to 13, tab through carriage return, independent of the
// locale.
bool isNumberSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// Four UTF-16 units as a hex number with optional white space around it.
std::optional<char16_t> parseHex4(std::u16string_view digits) {
    while (!digits.empty() && isNumberSpace(digits.front())) digits.remove_prefix(1);
    while (!digits.empty() && isNumberSpace(digits.back())) digits.remove_suffix(1);
    // Four blanks leave no digits and are no number, so the caller keeps such an escape as text; "
    // 41 " is accepted as 0x41.
    if (digits.empty()) return std::nullopt;
    unsigned value = 0;
    for (char16_t c : digits) {
        const int v = hexValue(c);
        if (v < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(v);
    }
    return static_cast<char16_t>(value & 0xFFFF);
}

// The high half comes first: 0x3F appends the digits for 3 and 15.
void appendHex(std::string& out, std::uint8_t b) {
    out += LangUtils::HEXString[b >> 4];
    out += LangUtils::HEXString[b & 0x0F];
}

} // namespace

std::string LangUtils::To64Num(std::int32_t v, std::int32_t len) {
    // The remainder of a negative number is negative and would index outside SFString.
    if (v < 0) throw std::out_of_range(fmt::format("To64Num of a negative value: {}", v));
    std::string digits;
    // The loop body runs at least once, so 0 still yields one digit. Digits come out lowest first:
    // 130 gives 130 % 64 = 2, then 130 / 64 = 2.
    do {
        digits += SFString[static_cast<std::size_t>(v % 64)];
        v /= 64;
    } while (v > 0);
    // The padding goes behind the lowest-first digits and so ends up in front after the reversal.
    // A number longer than `len` is not cut.
    if (len > 0 && digits.size() < static_cast<std::size_t>(len)) digits.append(static_cast<std::size_t>(len) - digits.size(), '0');
    return {digits.rbegin(), digits.rend()};
}

// Numbers as spreadsheet columns do: 1 is A, 26 is Z, 27 is AA. There is no zero digit, hence the
// 1 subtracted before each division: 28 gives 27 % 26 = 1 for B, then 27 / 26 = 1 for A, together
// "AB".
std::string LangUtils::NumToLetter(std::int32_t value) {
    if (value <= 0) {
        Log::Debug(fmt::format("Bad number to letter : {}", value));
        return "";
    }
    std::string letters;
    while (value > 0) {
        letters += static_cast<char>('A' + (value - 1) % 26);
        value = (value - 1) / 26;
    }
    return {letters.rbegin(), letters.rend()};
}

// The reverse of NumToLetter, in either letter case: "AB" is 1 * 26 + 2 = 28. Six letters always
// fit, as "ZZZZZZ" is 321272406; the unsigned arithmetic keeps overflow from longer input defined,
// as wrapping.
std::int32_t LangUtils::LetterToNum(std::string_view value) {
    std::uint32_t result = 0;
    bool bad = value.empty();
    for (char c : value) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') {
            bad = true;
            break;
        }
        result = result * 26u + static_cast<std::uint32_t>(c - 'A' + 1);
    }
    // One bad character rejects the whole text. NumToLetter has no letters for 0, so 0 can stand
    // for the error.
    if (bad) {
        Log::Error("Bad letter to number : " + std::string(value));
        return 0;
    }
    return static_cast<std::int32_t>(result);
}

// An empty list gives "", which StringToInts takes as one empty piece, not as a list without
// pieces.
std::string LangUtils::IntsToString(std::span<const std::int32_t> val) {
    std::string out;
    for (std::size_t i = 0; i < val.size(); ++i) {
        if (i != 0) out += ',';
        out += fmt::format("{}", val[i]);
    }
    return out;
}

std::optional<std::vector<std::int32_t>> LangUtils::StringToInts(const std::optional<std::string>& str) {
    if (!str) return std::nullopt;
    std::vector<std::int32_t> out;
    std::string_view rest = *str;
    while (true) {
        const std::size_t comma = rest.find(',');
        // Without a further comma the count is npos and the piece is the whole rest. After a
        // trailing comma, as in "1,2,", one more empty piece goes to ParseInt.
        const std::string_view piece = rest.substr(0, comma);
        const auto v = StringUtils::ParseInt(piece);
        // The first bad piece discards the numbers read so far.
        if (!v) throw std::invalid_argument("Not a 32-bit integer : '" + std::string(piece) + "'");
        out.push_back(*v);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

std::string LangUtils::toVarFormat(std::string_view str) {
    std::string out;
    out.reserve(str.size() + 1);
    // unchecked::next tests neither validity nor the end of the text, so it must be given
    // well-formed UTF-8.
    const std::string valid = TextEncoding::ValidUtf8(str);
    bool first = true;
    for (auto it = valid.begin(); it != valid.end(); first = false) {
        const std::uint32_t c = utf8::unchecked::next(it);
        if (isAsciiDigit(c)) {
            // A name must not begin with a digit: "9a-b" becomes "_9a_b".
            if (first) out += '_';
            out += static_cast<char>(c);
        } else if (isAsciiLetter(c) || c == '_') {
            out += static_cast<char>(c);
        } else {
            out.append(c > 0xFFFF ? 2 : 1, '_'); // one per UTF-16 unit
        }
    }
    return out;
}

// Replaces just four punctuation characters and leaves others, such as spaces, alone: "1.5-a"
// becomes "_1_5_a". Working on bytes does not damage UTF-8, whose multi-byte characters contain no
// ASCII bytes.
std::string LangUtils::ChangeWithVariableOrder(std::string_view value) {
    if (value.empty()) return "";
    std::string out;
    out.reserve(value.size() + 1);
    if (isAsciiDigit(static_cast<unsigned char>(value.front()))) out += '_';
    for (char c : value) out += (c == '-' || c == ':' || c == '?' || c == '.') ? '_' : c;
    return out;
}

// A name passes when the conversion would change nothing, so "" passes too.
bool LangUtils::checkWithVariableOrder(std::string_view value) { return ChangeWithVariableOrder(value) == value; }

std::string LangUtils::unicodeToChs(std::string_view str) {
    if (str.empty()) return "";
    const std::u16string units = TextEncoding::ToUtf16(str);
    std::u16string out;
    out.reserve(units.size());
    const std::size_t length = units.size();
    for (std::size_t i = 0; i < length;) {
        // The bound ensures that all six units of the escape are present, so a cut-off one at the
        // end stays text.
        if (units[i] == u'\\' && i + 5 < length && units[i + 1] == u'u') {
            if (const auto unit = parseHex4(std::u16string_view(units).substr(i + 2, 4))) {
                out += *unit;
                i += 6;
                continue;
            }
        }
        // For an escape with bad digits just the backslash is copied here, and the scan goes on at
        // the 'u'.
        out += units[i++];
    }
    return TextEncoding::FromUtf16(out);
}

std::string LangUtils::ToHexStr(std::span<const std::uint8_t> data) {
    std::string out;
    out.reserve(data.size() * 2);
    for (std::uint8_t b : data) appendHex(out, b);
    return out;
}

std::string LangUtils::ToHexStr(std::int32_t value) { return ToHexStr(static_cast<std::uint32_t>(value)); }

std::string LangUtils::ToHexStr(std::uint32_t value) {
    // The lowest byte comes first on any machine: 0x01020304 is written as the bytes 04, 03, 02,
    // 01.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return ToHexStr(std::span<const std::uint8_t>(bytes));
}

std::string LangUtils::DumpData(std::span<const std::uint8_t> data, std::string_view endLine, std::string_view indent) {
    std::string out;
    out.reserve(data.size() * 3 + data.size() / 4 * 2 + 16);
    for (std::size_t a = 0; a < data.size(); ++a) {
        // A row holds 32 bytes behind its decimal offset, so the second begins with "[32] ".
        // `endLine` stands between rows and not after the last; empty data gives an empty text.
        if (a % 32 == 0) {
            if (a != 0) out += endLine;
            out += indent;
            out += fmt::format("[{}] ", a);
        }
        // One extra space sets off each group of 4 bytes, and a second one each group of 8.
        if (a % 4 == 0) {
            out += ' ';
            if (a % 8 == 0) out += ' ';
        }
        appendHex(out, data[a]);
        out += ' ';
    }
    return out;
}

// A null object is logged as an error, an unknown name just as information; both give null, so
// callers need not log them again.
const Reflection::Member* LangUtils::findProperty(const Reflection::ObjectRef& obj, std::string_view name) {
    if (!obj) {
        Log::Error("Object is null");
        return nullptr;
    }
    const Reflection::Member* member = obj.Type()->FindProperty(name);
    if (!member)
        Log::Info("Cannot find property : " + std::string(name) + " with " + obj.Type()->QualifiedName());
    return member;
}

void LangUtils::setProperty(const Reflection::ObjectRef& obj, std::string_view name, const std::any& value) {
    const Reflection::Member* member = findProperty(obj, name);
    // Reached with a null member the condition stops silently, as findProperty has logged already;
    // the message here is for a value that Set refuses.
    if (member && !member->Set(obj, value))
        Log::Error("Cannot set property : " + std::string(name) + " with " + obj.Type()->QualifiedName());
}

std::any LangUtils::getProperty(const Reflection::ObjectRef& obj, std::string_view name) {
    const Reflection::Member* member = findProperty(obj, name);
    // An empty std::any stands for a null object or an unknown property.
    return member ? member->Get(obj) : std::any();
}

} // namespace Tech::Vesk::Utils
