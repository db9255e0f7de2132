// Numeric format strings of localised texts: any format string on any
// number gives a text or a FormatException; the standard specifiers D, X,
// F, N, E and P agree with a plain formatter over the value's exact decimal
// digits (rounded half away from zero), and R and G17 read back as the
// value itself.
//
// Input: kind byte, 8 value bytes (little-endian bits), then the format.

#include <bit>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/data/FormatException.h"
#include "lite/data/NumberFormat.h"
#include "lite/data/utils/StringUtils.h"

using namespace Tech::Vesk;
using Fuzz::Check;
using Fuzz::Quoted;
using I18n::FormatException;
using I18n::NumberFormat;

namespace {

// A non-negative number as its integer digits and its fraction digits.
struct Exact {
    // Kept apart from the digits so that -0.0 and negative values that round to zero still print a
    // minus sign.
    bool negative = false;
    // Can have extra zeros in front after timesHundred; fixed strips them before printing.
    std::string whole;    // at least "0"
    std::string fraction; // may be empty
};

// The expansion is complete, not rounded: the smallest positive double is 2^-1074, so no double
// needs more than 1074 fraction digits. The buffer holds the longest case, 309 integer digits, the
// point and 1074 fraction digits, 1384 characters. The value must be finite, which the caller
// checks first. The buffer is static and reused by the next call, so the digits are copied into
// the result.
Exact exactOf(double value) {
    static char buffer[1500];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 1074);
    const std::string_view text(buffer, static_cast<std::size_t>(r.ptr - buffer));
    const std::size_t point = text.find('.');
    Exact e;
    // Taken from the sign bit because fabs above drops the sign, and a comparison with 0 would
    // miss -0.0.
    e.negative = std::signbit(value);
    e.whole = std::string(text.substr(0, point));
    e.fraction = point == std::string_view::npos ? "" : std::string(text.substr(point + 1));
    return e;
}

// An integer has no fraction digits; fixed and scientific pad the missing ones with zeros. The
// magnitude is unsigned so that the lowest 64-bit integer fits.
Exact exactOf(bool negative, std::uint64_t magnitude) { return {negative, std::to_string(magnitude), ""}; }

// Adds one to a digit string; true when it carried out of the front.
bool increment(std::string& digits) {
    // Works from the last digit: "199" becomes "200" and returns false, while "99" becomes "00"
    // and returns true. The length never changes, so after a carry the caller must put the "1" in
    // front itself.
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

std::string stripLeadingZeros(std::string whole) {
    // Text made only of zeros becomes a single "0", so the integer part is never empty.
    const std::size_t nz = whole.find_first_not_of('0');
    return nz == std::string::npos ? "0" : whole.substr(nz);
}

std::string grouped(const std::string& whole) {
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // Counts the digits still to come, so groups line up from the right: in "1234567" the
        // commas fall before index 1 and index 4. The test on i keeps "123" from starting with a
        // comma.
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    return out;
}

// Fixed with `decimals` digits, half away from zero.
std::string fixed(Exact e, int decimals, bool groups) {
    // The point is dropped while rounding so that a carry can run from the fraction into the
    // integer part.
    std::string digits = e.whole + e.fraction;
    const std::size_t keep = e.whole.size() + static_cast<std::size_t>(decimals);
    // At least one digit beyond the kept ones must exist, since the next line reads it to decide
    // the rounding.
    digits.resize(std::max(digits.size(), keep + 1), '0');
    // One digit is enough to decide because the digits are exact: 5 or more means the rest is at
    // least half. 2.5 with no decimals gives "3", and the sign plays no part, so -2.5 gives "-3".
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up && increment(digits)) digits.insert(0, 1, '1');
    // The split is counted from the end because a carry makes the string one digit longer. 9.96
    // with one decimal keeps "99", which becomes "100" and splits into "10" and "0", giving
    // "10.0".
    std::string whole = stripLeadingZeros(digits.substr(0, digits.size() - static_cast<std::size_t>(decimals)));
    const std::string fraction = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    std::string out = e.negative ? "-" : "";
    out += groups ? grouped(whole) : whole;
    if (decimals > 0) out += "." + fraction;
    return out;
}

// d.ddd with `decimals` digits after the point, then E, sign and three digits.
std::string scientific(const Exact& e, int decimals, char expChar) {
    const std::string all = e.whole + e.fraction;
    const std::size_t first = all.find_first_not_of('0');
    std::string digits;
    int exponent = 0;
    if (first != std::string::npos) {
        // The distance of the first non-zero digit from the units digit. For 1234 it is 4 - 1 - 0
        // = 3; for 0.00123 the joined digits are "000123", so it is 1 - 1 - 3 = -3. Zero has no
        // such digit and keeps exponent 0 with digits padded from nothing.
        exponent = static_cast<int>(e.whole.size()) - 1 - static_cast<int>(first);
        digits = all.substr(first);
    }
    const std::size_t keep = static_cast<std::size_t>(decimals) + 1;
    digits.resize(std::max(digits.size(), keep + 1), '0');
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up && increment(digits)) {
        // All kept digits were 9 and are now 0. The new "1" takes the first place, the last zero
        // goes so that the count stays the same, and the exponent grows: 9.99 with one decimal
        // becomes "1.0E+001".
        digits.insert(0, 1, '1');
        digits.pop_back();
        ++exponent;
    }
    std::string out = e.negative ? "-" : "";
    out += digits[0];
    if (decimals > 0) out += "." + digits.substr(1);
    out += expChar;
    out += exponent < 0 ? '-' : '+';
    out += fmt::format("{:03}", exponent < 0 ? -exponent : exponent);
    return out;
}

// Moves the point two places to the right on the digits, so no rounding enters as it could with a
// floating point multiplication. 0.5 becomes whole "050" with an empty fraction.
Exact timesHundred(Exact e) {
    e.fraction.resize(std::max<std::size_t>(e.fraction.size(), 2), '0');
    e.whole += e.fraction.substr(0, 2);
    e.fraction = e.fraction.substr(2);
    return e;
}

// The standard form `letter`+`precision` of an exact value, or none for
// the specifiers not checked here.
std::optional<std::string> standard(const Exact& e, char letter, int precision) {
    // A negative precision means the format gave none, and the specifier's default applies. The
    // letter is passed on for E and e because it is also printed before the exponent.
    switch (letter) {
    case 'F': return fixed(e, precision < 0 ? 2 : precision, false);
    case 'N': return fixed(e, precision < 0 ? 2 : precision, true);
    case 'E':
    case 'e': return scientific(e, precision < 0 ? 6 : precision, letter);
    case 'P': return fixed(timesHundred(e), precision < 0 ? 2 : precision, true) + " %";
    default: return std::nullopt;
    }
}

// Turns a refused format into an empty result. Any other exception passes through and ends the
// run, since FormatException is the one failure a format string may cause.
template <class F>
std::optional<std::string> formatted(F&& format) {
    try {
        return format();
    } catch (const FormatException&) {
        return std::nullopt;
    }
}

// Passes without comparing when standard() has no form for the letter. A precision of -1 in the
// message means that the format had no digits.
void checkStandard(const Exact& exact, const std::string& got, char letter, int precision, std::string_view what) {
    // An integer's zero has no sign; only floating point keeps "-0".
    if (const auto want = standard(exact, letter, precision))
        Check(got == *want, fmt::format("{} with {}{}: {} instead of {}", what, letter, precision, Quoted(got), Quoted(*want)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::FuzzInput input(data, size);
    const int kind = input.Int(0, 3);
    const std::uint64_t bits = input.Bits(8);
    const std::string_view format = input.Rest();

    // A precision of 0..99 after one of the checked letters.
    int precision = -1;
    char letter = format.empty() ? 0 : format[0];
    // Stays true just for one letter followed by digits with a value up to 99: "F" leaves
    // precision at -1, "F12" gives 12, and "F100" or "F1x" is not compared. The loop stops at the
    // first failure, so precision cannot overflow.
    bool checked = !format.empty();
    for (std::size_t i = 1; i < format.size() && checked; ++i) {
        checked = format[i] >= '0' && format[i] <= '9';
        // The max turns the initial -1 into 0 before the first digit is added.
        if (checked) precision = std::max(precision, 0) * 10 + (format[i] - '0');
        checked = checked && precision <= 99;
    }
    checked = checked && std::string_view("FNEeP").find(letter) != std::string_view::npos;

    switch (kind) {
    case 0: {
        const double value = std::bit_cast<double>(bits);
        const std::optional<std::string> text = formatted([&] { return NumberFormat::FormatDouble(value, format); });
        // NaN and the infinities are still formatted above, to see that nothing unexpected is
        // thrown, but they have no decimal digits to compare.
        if (!std::isfinite(value)) break;
        if (checked && text) checkStandard(exactOf(value), *text, letter, precision, fmt::format("{:a}", value));
        const std::string r = NumberFormat::FormatDouble(value, "R");
        Check(Utils::StringUtils::ToDouble(r, NAN) == value, fmt::format("{:a} as R is {}", value, r));
        const std::string g17 = NumberFormat::FormatDouble(value, "G17");
        Check(Utils::StringUtils::ToDouble(g17, NAN) == value, fmt::format("{:a} as G17 is {}", value, g17));
        break;
    }
    case 1: {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        const std::optional<std::string> text = formatted([&] { return NumberFormat::FormatSingle(value, format); });
        if (!std::isfinite(value)) break;
        // Widening a float to double is exact, so exactOf yields the float's own digits.
        if (checked && text) checkStandard(exactOf(static_cast<double>(value)), *text, letter, precision, fmt::format("{:a}f", value));
        const std::string r = NumberFormat::FormatSingle(value, "R");
        Check(Utils::StringUtils::ToFloat(r, NAN) == value, fmt::format("{:a}f as R is {}", value, r));
        break;
    }
    case 2: {
        const auto value = static_cast<std::int64_t>(bits);
        const int bytes = 1 << input.Int(0, 3);
        const std::optional<std::string> text = formatted([&] { return NumberFormat::FormatInteger(value, bytes, format); });
        if (checked && text) {
            // Negated as unsigned: for the lowest 64-bit value a signed negation would overflow,
            // while this gives 9223372036854775808.
            const auto magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
            checkStandard(exactOf(value < 0, magnitude), *text, letter, precision, fmt::format("{}", value));
        }
        Check(NumberFormat::FormatInteger(value, 8, "D") == std::to_string(value), "D of an integer");
        // The 25 digits do not include the sign, so it is written separately: -5 is a minus, 24
        // zeros and a 5.
        Check(NumberFormat::FormatInteger(value, 8, "D25") == fmt::format("{}{:025}", value < 0 ? "-" : "",
                                                                              value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                                                                        : static_cast<std::uint64_t>(value)),
              "D25 of an integer");
        // Shifting a 64-bit value by 64 is undefined, so the full width gets its own branch. For
        // one byte the mask is 0xff.
        const std::uint64_t mask = bytes == 8 ? ~0ull : (1ull << (8 * bytes)) - 1;
        // Hexadecimal shows the two's complement bits cut to the integer's width: -1 in two bytes
        // is "ffff".
        Check(NumberFormat::FormatInteger(value, bytes, "x") == fmt::format("{:x}", bits & mask), "x of an integer");
        break;
    }
    default: {
        const std::optional<std::string> text = formatted([&] { return NumberFormat::FormatUnsigned(bits, format); });
        if (checked && text) checkStandard(exactOf(false, bits), *text, letter, precision, fmt::format("{}u", bits));
        // The precision is a minimum width: 10 gives "000A", and larger values keep all their
        // digits.
        Check(NumberFormat::FormatUnsigned(bits, "X4") == fmt::format("{:04X}", bits), "X4 of an unsigned integer");
        break;
    }
    }
    return 0;
}
