/*
 * Turns integers and floating-point values into text according to a format string, either a letter
 * with an optional precision or a custom pattern. The public functions pass the value to
 * formatIntegerNumber or formatFloating, which parse the specifier and answer simple cases
 * directly. Other values become a Number, a decimal digit string with a scale, which
 * formatStandard or formatCustom rounds and then writes. Rounding changes the Number in place and
 * must come before writing, because the append functions cut off surplus digits or write them all
 * without rounding.
 */
#include "lite/data/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace Tech::Vesk::I18n {
namespace {

// ---------------------------------------------------------------------------
// The decimal number every format works on: 0.d1 d2 d3 ... x 10^scale.

struct Number {
    // The point stands `scale` places right of the front of the digits: 123.45 is "12345" with
    // scale 3, and 0.00123 is "123" with scale -2.
    std::string digits;    // '0'..'9', no leading zero; empty for zero
    int scale = 0;
    bool negative = false;
    bool floating = false; // a float or double, whose zero keeps its sign
};

constexpr int kMaxPrecision = 99;
constexpr int kDoubleDigits = 15;      // the general format's fixed-form reach, and the custom patterns' digits
constexpr int kSingleDigits = 7;

[[noreturn]] void badSpecifier() { throw FormatException("Format specifier was invalid."); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct Specifier {
    char letter = 0;    // 0: a custom pattern
    int precision = -1; // -1: none given
};

// An empty format means G. "F2" gives letter F and precision 2, "F" gives precision -1, and "F0"
// gives 0, which is not the same as none.
Specifier parseSpecifier(std::string_view format) {
    if (format.empty()) return {'G', -1};
    if (!isLetter(format[0])) return {};
    std::size_t i = 1;
    int precision = 0;
    while (i < format.size() && isDigit(format[i])) {
        precision = precision * 10 + (format[i] - '0');
        // Checked at each digit, so `precision` cannot overflow on a long run of digits. It also
        // means that "F100" throws even when more text follows that would have made it a custom
        // pattern.
        if (precision > kMaxPrecision) badSpecifier();
        ++i;
    }
    if (i < format.size()) return {}; // a letter with more after it is a custom pattern
    return {format[0], i == 1 ? -1 : precision};
}

// Reads the digits of a non-negative to_chars text, fixed ("123.45") or
// scientific ("1.2345e+02"), dropping leading and trailing zeros.
Number numberOfText(std::string_view text) {
    Number n;
    n.floating = true;
    int exponent = 0;
    const std::size_t e = text.find('e');
    if (e != std::string_view::npos) {
        // from_chars accepts a minus sign but no plus sign, so a '+' has to be stepped over.
        std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
        text = text.substr(0, e);
    }
    int integerDigits = 0;
    bool inFraction = false;
    for (const char c : text) {
        if (c == '.') {
            inFraction = true;
            continue;
        }
        if (n.digits.empty() && c == '0') {
            // Counts below zero for small values: "0.00123" reaches -2, which becomes the scale.
            // In "1.2345e+02" one integer digit plus exponent 2 gives scale 3.
            if (inFraction) --integerDigits; // a zero between the point and the first digit
            continue;
        }
        n.digits.push_back(c);
        if (!inFraction) ++integerDigits;
    }
    while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
    n.scale = n.digits.empty() ? 0 : integerDigits + exponent;
    return n;
}

// Room for the exact text of any double: 309 integer digits, or a point
// and 1074 fraction digits.
using CharsBuffer = std::array<char, 1100>;

// The shortest digits that read back as `value`.
template <class F>
Number shortestNumber(F value) {
    // The to_chars overload follows F, so a float gets the shortest digits that identify it as a
    // float: 0.1f gives "1" with scale 0, not the longer digits of its value as a double.
    CharsBuffer buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::scientific);
    Number n = numberOfText(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
    n.negative = std::signbit(value);
    return n;
}

// `digits` significant digits of `value`, correctly rounded.
Number significantNumber(double value, int digits) {
    CharsBuffer buffer;
    // In scientific form the precision counts only the digits after the point, hence one less than
    // `digits`.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::scientific, digits - 1);
    Number n = numberOfText(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
    n.negative = std::signbit(value);
    return n;
}

// Every digit of the binary value: a double m x 2^e with m odd has -e
// fraction digits, the last one a 5, so rounding these digits is exact.
Number exactNumber(double value) {
    const double magnitude = std::fabs(value);
    int fractionDigits = 0;
    // Zero has to skip this block, since the loop that shifts out zero bits would never end on a
    // zero mantissa.
    if (magnitude != 0.0) {
        int exponent = 0;
        // frexp gives a fraction from 0.5 up to 1, and scaling it by 2^53 makes it a whole number
        // without loss. For 0.375 the shifts leave 3 x 2^-3, so three fraction digits are
        // requested and "0.375" is exact.
        auto mantissa = static_cast<std::uint64_t>(std::ldexp(std::frexp(magnitude, &exponent), 53));
        exponent -= 53;
        while ((mantissa & 1) == 0) {
            mantissa >>= 1;
            ++exponent;
        }
        fractionDigits = exponent < 0 ? -exponent : 0;
    }
    CharsBuffer buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, fractionDigits);
    Number n = numberOfText(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
    n.negative = std::signbit(value);
    return n;
}

Number integerNumber(bool negative, std::uint64_t magnitude) {
    Number n;
    n.negative = negative;
    // Zero must leave `digits` empty, as the other functions recognise zero by that; to_string
    // would give "0". For 1200 the digits are "1200" and the scale is 4.
    if (magnitude != 0) n.digits = std::to_string(magnitude); // trailing zeros kept: they count as digits for G
    n.scale = static_cast<int>(n.digits.size());
    return n;
}

// Keeps the first `pos` digits, rounding half away from zero, and drops
// trailing zeros; a number that rounds to zero loses its scale (and, unless
// floating point, its sign).
void roundNumber(Number& n, int pos) {
    std::string& d = n.digits;
    const int count = static_cast<int>(d.size());
    // A negative `pos` means that the number lies entirely below the last kept place. The clamp
    // makes `i` differ from `pos`, so nothing is rounded up and the result is zero.
    int i = std::clamp(pos, 0, count);
    if (i == pos && i < count && d[static_cast<std::size_t>(i)] >= '5') {
        while (i > 0 && d[static_cast<std::size_t>(i - 1)] == '9') --i;
        if (i > 0) {
            ++d[static_cast<std::size_t>(i - 1)];
        } else {
            // Every kept digit was a 9, or none was kept, so the carry becomes a new leading 1.
            // 9.996 to two decimals ("9996", scale 1, pos 3) becomes "1" with scale 2, which is
            // 10. 0.006 ("6", scale -2, pos 0) becomes "1" with scale -1, which is 0.01.
            ++n.scale;
            d[0] = '1';
            i = 1;
        }
    } else {
        while (i > 0 && d[static_cast<std::size_t>(i - 1)] == '0') --i;
    }
    if (i == 0) {
        if (!n.floating) n.negative = false;
        n.scale = 0;
    }
    d.resize(static_cast<std::size_t>(i));
}

// ---------------------------------------------------------------------------
// Standard specifiers.

// Hands out the number's digits in order, then zeros.
class DigitReader {
public:
    // Holds a reference, so the digit string must outlive the reader and must not be rounded while
    // it is being read.
    explicit DigitReader(const std::string& digits) : digits_(digits) {}
    char Next() { return pos_ < digits_.size() ? digits_[pos_++] : '0'; }
    bool More() const { return pos_ < digits_.size(); }

private:
    const std::string& digits_;
    std::size_t pos_ = 0;
};

void appendExponent(std::string& out, int value, char expChar, int minDigits, bool positiveSign) {
    out.push_back(expChar);
    if (value < 0) {
        out.push_back('-');
        value = -value;
    } else if (positiveSign) {
        out.push_back('+');
    }
    const std::string digits = std::to_string(value);
    // The minimum covers the digits only, not the sign: 5 with a minimum of 3 and a positive sign
    // gives "E+005". Longer exponents are written in full.
    if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
    out.append(digits);
}

void appendFixed(std::string& out, const Number& n, int decimals, bool grouped) {
    DigitReader digits(n.digits);
    int digPos = n.scale;
    if (digPos > 0) {
        for (int k = 0; k < digPos; ++k) {
            // digPos - k is the number of integer digits still to come. For 1234567 the comma
            // falls where 6 and 3 are left, giving 1,234,567.
            if (grouped && k > 0 && (digPos - k) % 3 == 0) out.push_back(',');
            out.push_back(digits.Next());
        }
    } else {
        out.push_back('0');
    }
    if (decimals > 0) {
        out.push_back('.');
        // A negative scale means zeros between the point and the first digit. 0.00123 with four
        // decimals was rounded to "12" with scale -2, so two zeros and two digits give 0.0012.
        if (digPos < 0) {
            const int zeros = std::min(-digPos, decimals);
            out.append(static_cast<std::size_t>(zeros), '0');
            decimals -= zeros;
        }
        for (; decimals > 0; --decimals) out.push_back(digits.Next());
    }
}

void appendScientific(std::string& out, const Number& n, int digitCount, char expChar) {
    DigitReader digits(n.digits);
    out.push_back(digits.Next());
    if (digitCount != 1) out.push_back('.');
    while (--digitCount > 0) out.push_back(digits.Next());
    // The scale assumes the point before the first digit, but one digit is written in front of it,
    // so the exponent is one less. 1234.5 with three digits is "123" with scale 4, written as
    // 1.23E+003. Zero gets exponent 0.
    appendExponent(out, n.digits.empty() ? 0 : n.scale - 1, expChar, 3, true);
}

void appendGeneral(std::string& out, const Number& n, int maxDigits, char expChar) {
    DigitReader digits(n.digits);
    int digPos = n.scale;
    // Fixed form reaches down to scale -3: 0.0001 is written in full, while 0.00001 with scale -4
    // becomes 1E-05. At the upper end 123456 with `maxDigits` 3 becomes 1.23E+05.
    const bool scientific = digPos > maxDigits || digPos < -3;
    if (scientific) digPos = 1;
    if (digPos > 0) {
        for (; digPos > 0; --digPos) out.push_back(digits.Next());
    } else {
        out.push_back('0');
    }
    // The point is written only when something follows it, so whole numbers end without one.
    if (digits.More() || digPos < 0) {
        out.push_back('.');
        for (; digPos < 0; ++digPos) out.push_back('0');
        while (digits.More()) out.push_back(digits.Next());
    }
    if (scientific) appendExponent(out, n.scale - 1, expChar, 2, true);
}

// C, E, F, G, N and P. `precision` is -1 when none was given; for G it is
// the number of significant digits to show (never below 1 here).
std::string formatStandard(Number& n, char letter, int precision) {
    std::string out;
    switch (upper(letter)) {
    case 'C': {
        const int decimals = precision < 0 ? 2 : precision;
        // The position is counted from the first digit, so the integer digits (the scale) are
        // added to the decimals. Rounding comes before the sign test because it may clear
        // `negative`. -1234.5 gives (¤1,234.50).
        roundNumber(n, n.scale + decimals);
        if (n.negative) out.push_back('(');
        out.append("¤");
        appendFixed(out, n, decimals, true);
        if (n.negative) out.push_back(')');
        break;
    }
    case 'F':
    case 'N': {
        const int decimals = precision < 0 ? 2 : precision;
        roundNumber(n, n.scale + decimals);
        if (n.negative) out.push_back('-');
        appendFixed(out, n, decimals, upper(letter) == 'N');
        break;
    }
    case 'E': {
        const int digitCount = (precision < 0 ? 6 : precision) + 1;
        roundNumber(n, digitCount);
        if (n.negative) out.push_back('-');
        appendScientific(out, n, digitCount, letter);
        break;
    }
    case 'G':
        roundNumber(n, precision);
        if (n.negative) out.push_back('-');
        appendGeneral(out, n, precision, letter == 'G' ? 'E' : 'e');
        break;
    case 'P': {
        const int decimals = precision < 0 ? 2 : precision;
        // Moving the point two places multiplies by 100 without arithmetic on the value: 0.1234
        // gives "12.34 %". For zero, roundNumber sets the scale back to 0.
        n.scale += 2;
        roundNumber(n, n.scale + decimals);
        if (n.negative) out.push_back('-');
        appendFixed(out, n, decimals, true);
        out.append(" %");
        break;
    }
    default:
        // Reached by letters with no case above, such as Z.
        badSpecifier();
    }
    return out;
}

// ---------------------------------------------------------------------------
// Custom patterns.

constexpr std::string_view kPerMille = "‰";

// Byte length of the UTF-8 character at `i`, taken from its lead byte and cut at the end of the
// pattern. `i` must be inside the pattern.
std::size_t charLength(std::string_view format, std::size_t i) {
    const auto lead = static_cast<unsigned char>(format[i]);
    const std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(n, format.size() - i);
}

bool isPerMille(std::string_view format, std::size_t i) { return format.substr(i).starts_with(kPerMille); }

// Where section `section` (0 positive, 1 negative, 2 zero) starts; 0 when
// the pattern has no such section or it is empty.
std::size_t findSection(std::string_view format, int section) {
    if (section == 0) return 0;
    std::size_t src = 0;
    while (src < format.size()) {
        const char ch = format[src++];
        switch (ch) {
        // Quoted and escaped text is skipped so that a ';' inside it does not count as a section
        // separator.
        case '\'':
        case '"':
            while (src < format.size() && format[src++] != ch) {}
            break;
        case '\\':
            if (src < format.size()) src += charLength(format, src);
            break;
        case ';':
            if (--section != 0) break;
            // An empty section falls back to the first: in "0;;z" section 1 returns 0 and section
            // 2 returns the position of z.
            if (src < format.size() && format[src] != ';') return src;
            return 0;
        default:
            break;
        }
    }
    return 0;
}

std::string formatCustom(Number& n, std::string_view format) {
    // A result of 0 also tells the sign code below that the first section is in use. Only there is
    // a '-' added; a separate negative section has to supply its own.
    std::size_t section = findSection(format, n.digits.empty() ? 2 : n.negative ? 1 : 0);
    int digitCount = 0;
    int decimalPos = -1;
    int firstDigit = 0;
    int lastDigit = 0;
    bool scientific = false;
    bool thousandSeps = false;
    // Runs at most twice. A second pass happens only after rounding has emptied `digits`, and an
    // empty number goes to the branch that ends the loop.
    for (;;) {
        // First pass over the section: where the digits, the point and the groups are.
        digitCount = 0;
        decimalPos = -1;
        firstDigit = 0x7FFFFFFF;
        lastDigit = 0;
        scientific = false;
        thousandSeps = false;
        int thousandPos = -1;
        int thousandCount = 0;
        int scaleAdjust = 0;
        std::size_t src = section;
        while (src < format.size() && format[src] != ';') {
            const char ch = format[src++];
            switch (ch) {
            case '#':
                ++digitCount;
                break;
            case '0':
                if (firstDigit == 0x7FFFFFFF) firstDigit = digitCount;
                ++digitCount;
                lastDigit = digitCount;
                break;
            case '.':
                if (decimalPos < 0) decimalPos = digitCount;
                break;
            case ',':
                // Commas count only after a placeholder and before the point. `thousandPos` is
                // where the latest run of commas stands and `thousandCount` is its length. A comma
                // at a new position shows that the earlier one stood between digits, so grouping
                // is switched on. "#,##0,," therefore both groups and divides by a million, and
                // 1234567890 becomes 1,235.
                if (digitCount > 0 && decimalPos < 0) {
                    if (thousandPos >= 0) {
                        if (thousandPos == digitCount) {
                            ++thousandCount;
                            break;
                        }
                        thousandSeps = true;
                    }
                    thousandPos = digitCount;
                    thousandCount = 1;
                }
                break;
            case '%':
                scaleAdjust += 2;
                break;
            case '\'':
            case '"':
                while (src < format.size() && format[src++] != ch) {}
                break;
            case '\\':
                if (src < format.size()) src += charLength(format, src);
                break;
            case 'E':
            case 'e':
                // An E is an exponent only with a 0 behind it, directly or after a sign. Its zeros
                // are skipped here so that they are not counted as digit placeholders.
                if ((src < format.size() && format[src] == '0') ||
                    (src + 1 < format.size() && (format[src] == '+' || format[src] == '-') && format[src + 1] == '0')) {
                    while (++src < format.size() && format[src] == '0') {}
                    scientific = true;
                }
                break;
            default:
                if (isPerMille(format, src - 1)) {
                    scaleAdjust += 3;
                    src += kPerMille.size() - 1;
                }
                break;
            }
        }
        if (decimalPos < 0) decimalPos = digitCount;
        if (thousandPos >= 0) {
            if (thousandPos == decimalPos)
                scaleAdjust -= thousandCount * 3; // "0," divides by a thousand
            else
                thousandSeps = true;
        }
        if (!n.digits.empty()) {
            n.scale += scaleAdjust;
            // Scientific patterns keep as many digits as there are placeholders; others keep the
            // integer digits plus the placeholders behind the point. With "0.00;-0.00;nil", 0.004
            // rounds at position 0, becomes zero and restarts with "nil".
            roundNumber(n, scientific ? digitCount : n.scale + digitCount - decimalPos);
            if (n.digits.empty()) {
                // Rounded to zero: the zero section, when there is one, takes over.
                const std::size_t zeroSection = findSection(format, 2);
                if (zeroSection != section) {
                    section = zeroSection;
                    continue;
                }
            }
        } else {
            if (!n.floating) n.negative = false;
            n.scale = 0;
        }
        break;
    }

    // From here on both are positions relative to the point: zeros are forced from `firstDigit`
    // down to just above `lastDigit`. For "#,##0.0#" they become 1 and -1, so one integer digit
    // and one decimal are always shown.
    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    int digPos = 0;
    int adjust = 0;
    if (scientific) {
        digPos = decimalPos;
    } else {
        // `digPos` is the place of the next digit: 1 for the units, 0 for the first decimal.
        // `adjust` is positive when the number has more integer digits than the pattern has
        // placeholders, and negative when leading placeholders have no digit of their own.
        digPos = n.scale > decimalPos ? n.scale : decimalPos;
        adjust = n.scale - decimalPos;
    }

    // Group separators go after the digits at these positions (counted from
    // the point), walked from the highest down.
    std::vector<int> separators;
    if (thousandSeps) {
        const int totalDigits = digPos + (adjust < 0 ? adjust : 0);
        const int shownDigits = std::max(firstDigit, totalDigits);
        // 1234567 with "#,##0" gives the positions 3 and 6, so commas follow the digits at places
        // 7 and 4.
        for (int pos = 3; shownDigits > pos; pos += 3) separators.push_back(pos);
    }
    int separator = static_cast<int>(separators.size()) - 1;

    std::string out;
    const auto separate = [&] {
        // Has to run after a digit is written and before `digPos` is lowered, because it compares
        // the place of the digit just written.
        if (thousandSeps && digPos > 1 && separator >= 0 && digPos == separators[static_cast<std::size_t>(separator)] + 1) {
            out.push_back(',');
            --separator;
        }
    };
    // With scale 0 the sign waits until the end, where it is added only if the pattern produced
    // some text: -0.4 with "#" gives an empty text, not a lone '-'.
    if (n.negative && section == 0 && n.scale != 0) out.push_back('-');
    bool decimalWritten = false;
    DigitReader digits(n.digits);
    std::size_t src = section;
    while (src < format.size() && format[src] != ';') {
        const char ch = format[src++];
        // 1234 with "0" has `adjust` 3, so 123 comes out first and the placeholder then takes the
        // 4. The point is included for patterns without integer placeholders: 12.5 with ".00"
        // gives 12.50.
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            // The integer digits beyond the pattern's placeholders come out at the first one.
            for (; adjust > 0; --adjust, --digPos) {
                out.push_back(digits.Next());
                separate();
            }
        }
        switch (ch) {
        case '#':
        case '0': {
            char c = 0;
            // This placeholder lies before the number's first digit, so it shows a forced zero or
            // nothing. 0.05 with "0.00" starts at `adjust` -2: two placeholders give zeros and the
            // third gives the 5.
            if (adjust < 0) {
                ++adjust;
                c = digPos <= firstDigit ? '0' : 0;
            } else {
                c = digits.More() ? digits.Next() : digPos > lastDigit ? '0' : 0;
            }
            if (c != 0) {
                out.push_back(c);
                separate();
            }
            --digPos;
            break;
        }
        case '.':
            if (digPos != 0 || decimalWritten) break; // a second point is not repeated
            // The point needs a forced decimal, or a remaining digit together with a placeholder
            // for it. That is why 5 with "0.##" is written as 5.
            if (lastDigit < 0 || (decimalPos < digitCount && digits.More())) {
                out.push_back('.');
                decimalWritten = true;
            }
            break;
        case '%':
            out.push_back('%');
            break;
        case ',':
            break;
        case '\'':
        case '"':
            while (src < format.size() && format[src] != ch) out.push_back(format[src++]);
            if (src < format.size()) ++src;
            break;
        case '\\':
            if (src < format.size()) {
                const std::size_t length = charLength(format, src);
                out.append(format.substr(src, length));
                src += length;
            }
            break;
        case 'E':
        case 'e': {
            if (!scientific) {
                out.push_back(ch);
                if (src < format.size() && (format[src] == '+' || format[src] == '-')) out.push_back(format[src++]);
                while (src < format.size() && format[src] == '0') out.push_back(format[src++]);
                break;
            }
            bool positiveSign = false;
            int minDigits = 0;
            if (src < format.size() && format[src] == '0') {
                ++minDigits;
            } else if (src + 1 < format.size() && format[src] == '+' && format[src + 1] == '0') {
                positiveSign = true;
            } else if (!(src + 1 < format.size() && format[src] == '-' && format[src + 1] == '0')) {
                out.push_back(ch);
                break;
            }
            while (++src < format.size() && format[src] == '0') ++minDigits;
            minDigits = std::min(minDigits, 10);
            // The mantissa already shows `decimalPos` integer digits, so the exponent is reduced
            // by that many. 1234.5 with "0.00E+00" has scale 4 and one integer placeholder, giving
            // 1.23E+03.
            appendExponent(out, n.digits.empty() ? 0 : n.scale - decimalPos, ch, minDigits, positiveSign);
            scientific = false; // only the first exponent is one
            break;
        }
        default:
            if (isPerMille(format, src - 1)) {
                out.append(kPerMille);
                src += kPerMille.size() - 1;
            } else {
                out.push_back(ch);
            }
            break;
        }
    }
    if (n.negative && section == 0 && n.scale == 0 && !out.empty()) out.insert(0, 1, '-');
    return out;
}

// ---------------------------------------------------------------------------

std::string formatIntegerNumber(bool negative, std::uint64_t magnitude, std::uint64_t bits, std::string_view format) {
    const Specifier specifier = parseSpecifier(format);
    const char letter = upper(specifier.letter);
    if ((letter == 'G' && specifier.precision < 1) || letter == 'D' || letter == 'R') {
        std::string digits = std::to_string(magnitude);
        // The precision counts digits without the sign, so -5 with "D3" gives -005.
        if (letter == 'D' && static_cast<int>(digits.size()) < specifier.precision)
            digits.insert(0, static_cast<std::size_t>(specifier.precision) - digits.size(), '0');
        return negative ? "-" + digits : digits;
    }
    if (letter == 'X') {
        const char* hex = specifier.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        std::string digits;
        do {
            // Works on the masked bit pattern, so no minus sign is written. The loop runs at least
            // once, which gives "0" for zero.
            digits.insert(digits.begin(), hex[bits & 0xF]);
            bits >>= 4;
        } while (bits != 0);
        if (static_cast<int>(digits.size()) < specifier.precision)
            digits.insert(0, static_cast<std::size_t>(specifier.precision) - digits.size(), '0');
        return digits;
    }
    Number n = integerNumber(negative, magnitude);
    if (specifier.letter == 0) return formatCustom(n, format);
    return formatStandard(n, specifier.letter, specifier.precision);
}

template <class F>
std::string formatFloating(F value, std::string_view format, int generalDigits) {
    // Tested before the format is parsed, so these values give their names even with a format that
    // would otherwise throw.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    const Specifier specifier = parseSpecifier(format);
    if (specifier.letter == 0) {
        // Limiting the digits hides the tail of the binary value: 0.1f, widened to double, is cut
        // to 7 digits and becomes 0.1 again.
        Number n = significantNumber(static_cast<double>(value), generalDigits);
        return formatCustom(n, format);
    }
    const char letter = upper(specifier.letter);
    if (letter == 'R' || (letter == 'G' && specifier.precision < 1)) {
        Number n = shortestNumber(value);
        // Taking the larger count means that none of the shortest digits is rounded away, while
        // short numbers keep the usual reach of the fixed form. 1e14 has scale 15 and is written
        // in full as a double; 1e15 has scale 16 and becomes 1E+15.
        const int maxDigits = std::max(static_cast<int>(n.digits.size()), generalDigits);
        return formatStandard(n, specifier.letter == 'r' || specifier.letter == 'g' ? 'g' : 'G', maxDigits);
    }
    if (letter == 'D' || letter == 'X') badSpecifier();
    // Exact digits make the rounding follow the stored value: 2.675 is held slightly below that,
    // so "F2" gives 2.67.
    Number n = exactNumber(static_cast<double>(value));
    return formatStandard(n, specifier.letter, specifier.precision);
}

} // namespace

std::string NumberFormat::FormatInteger(std::int64_t value, int bytes, std::string_view format) {
    const auto bits = static_cast<std::uint64_t>(value);
    // The mask keeps the low `bytes` bytes for X, so -1 with 1 byte gives FF instead of sixteen
    // digits. Eight bytes need their own case because shifting a 64-bit value by 64 is undefined.
    const std::uint64_t mask = bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (bytes * 8)) - 1;
    const bool negative = value < 0;
    // Negating the unsigned bits also works for the smallest int64, whose magnitude 2^63 does not
    // fit in the signed type.
    return formatIntegerNumber(negative, negative ? 0 - bits : bits, bits & mask, format);
}

std::string NumberFormat::FormatUnsigned(std::uint64_t value, std::string_view format) {
    return formatIntegerNumber(false, value, value, format);
}

std::string NumberFormat::FormatDouble(double value, std::string_view format) {
    return formatFloating(value, format, kDoubleDigits);
}

std::string NumberFormat::FormatSingle(float value, std::string_view format) {
    // Passed on as a float, not widened, so that shortestNumber finds the digits for single
    // precision.
    return formatFloating(value, format, kSingleDigits);
}

} // namespace Tech::Vesk::I18n
