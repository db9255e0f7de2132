/*
 * Compares NumberFormat's output with tables of .NET number texts, for signed and unsigned
 * integers, doubles and floats. Format strings come in two kinds: standard specifiers, a letter
 * with an optional precision, and custom patterns such as #,##0.00. For doubles a standard
 * precision rounds the exact binary value, while a custom pattern rounds from 15 significant
 * digits, so one number can give different texts. The last test draws the line between a bad
 * specifier and a custom pattern.
 */
#include "lite/data/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace Tech::Vesk::I18n {
namespace {

// The answers below are those of .NET's invariant culture; where .NET Core
// and .NET Framework differ, the rule followed is the one in NumberFormat.h.

struct IntegerCase {
    std::int64_t value;
    // Width of the integer type in bytes. Hex output of a negative value depends on it: -1 is FF
    // at 1 byte and FFFFFFFF at 4.
    int bytes;
    const char* format;
    const char* want;
};

TEST(NumberFormat, IntegersTakeStandardSpecifiers) {
    // G gives E notation once the number has more digits than the precision: 12345 with G3 is
    // 1.23E+04, while 123 with G5 stays plain. Its exponent has at least two digits, that of E at
    // least three. Hex is padded with zeros even for negatives: -2 at 4 bytes is fffffffe, and x10
    // puts 00 in front.
    const IntegerCase cases[] = {
        {7, 4, "", "7"},
        {7, 4, "G", "7"},
        {7, 4, "D3", "007"},
        {-7, 4, "d3", "-007"},
        {12345, 4, "D3", "12345"},
        {0, 4, "D", "0"},
        {12345, 4, "G3", "1.23E+04"},
        {12355, 4, "G3", "1.24E+04"},
        {12345, 4, "g2", "1.2e+04"},
        {123, 4, "G5", "123"},
        {1234567, 4, "N", "1,234,567.00"},
        {-1234567, 4, "N0", "-1,234,567"},
        {1234, 4, "F1", "1234.0"},
        {1234, 4, "C", "¤1,234.00"},
        {-5, 4, "C0", "(¤5)"},
        {1, 4, "P", "100.00 %"},
        {-1, 4, "p0", "-100 %"},
        {12345, 4, "E", "1.234500E+004"},
        {12345, 4, "e2", "1.23e+004"},
        {12355, 4, "E2", "1.24E+004"},
        {0, 4, "E2", "0.00E+000"},
        {255, 4, "X", "FF"},
        {255, 4, "x4", "00ff"},
        {-1, 1, "X", "FF"},
        {-1, 2, "X", "FFFF"},
        {-1, 4, "X", "FFFFFFFF"},
        {-1, 8, "X", "FFFFFFFFFFFFFFFF"},
        {-2, 4, "x10", "00fffffffe"},
        {std::numeric_limits<std::int64_t>::min(), 8, "D", "-9223372036854775808"},
        {std::numeric_limits<std::int64_t>::min(), 8, "N0", "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::FormatInteger(c.value, c.bytes, c.format), c.want) << c.value << " " << c.format;
    // The largest unsigned 64-bit value does not fit the signed table and needs the unsigned entry
    // point.
    EXPECT_EQ(NumberFormat::FormatUnsigned(std::numeric_limits<std::uint64_t>::max(), "N0"),
              "18,446,744,073,709,551,615");
    EXPECT_EQ(NumberFormat::FormatUnsigned(std::numeric_limits<std::uint64_t>::max(), "X"), "FFFFFFFFFFFFFFFF");
}

TEST(NumberFormat, IntegersTakeCustomPatterns) {
    // Scaling comes before rounding: a trailing comma divides 1234567 by 1000, and 1234.567 rounds
    // to 1235. In E patterns the zeros ahead of the point or the E set how many digits stand
    // there, so 00E-0 writes 12345 as 12E3; E- and a bare E leave out the plus sign.
    const IntegerCase cases[] = {
        {7, 4, "000", "007"},
        {1234567, 4, "#,##0", "1,234,567"},
        {12, 4, "#,###", "12"},
        {12, 4, "0,000", "0,012"},
        {1234567, 4, "0,", "1235"},     // a comma before the point divides by 1000
        {123456789, 4, "0,,", "123"},
        {0, 4, "#", ""},
        {0, 4, "0", "0"},
        {5, 4, "'#'0", "#5"},
        {5, 4, "\\#0", "#5"},
        {5, 4, "\"x\"0\"y\"", "x5y"},
        {5, 4, "0;(0);zero", "5"},
        {-5, 4, "0;(0);zero", "(5)"},
        {0, 4, "0;(0);zero", "zero"},
        {-5, 4, "0;;zero", "-5"},       // an empty negative section: the positive one with a sign
        {-5, 4, "0", "-5"},
        {1234, 4, "0.00E+00", "1.23E+03"},
        {1234, 4, "0E0", "1E3"},
        {12345, 4, "00E-0", "12E3"},
        {42, 4, "0%", "4200%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::FormatInteger(c.value, c.bytes, c.format), c.want) << c.value << " " << c.format;
}

struct DoubleCase {
    double value;
    const char* format;
    const char* want;
};

TEST(NumberFormat, DoublesTakeStandardSpecifiers) {
    const double inf = std::numeric_limits<double>::infinity();
    // Whether a value is a tie depends on what the double holds: 2.25 is exact, so F1 gives 2.3,
    // but 2.675 is stored a little below, so F2 gives 2.67.
    const DoubleCase cases[] = {
        // The default text: the shortest that reads back, E+XX from exponent 15 or below -5.
        {1e20, "", "1E+20"},
        {1e-5, "", "1E-05"},
        {0.0001, "", "0.0001"},
        {1e15, "G", "1E+15"},
        {1e14, "G", "100000000000000"},
        {123456789012345680.0, "", "1.2345678901234568E+17"},
        {0.1 + 0.2, "", "0.30000000000000004"},
        {2.5, "", "2.5"},
        {100.0, "", "100"},
        {-1.5, "", "-1.5"},
        {0.0, "", "0"},
        {-0.0, "", "-0"},
        {0.1, "R", "0.1"},
        {1e20, "r", "1e+20"},
        {1e20, "g", "1e+20"},
        // Precision: the exact binary value, rounded to nearest.
        {1234.5, "N2", "1,234.50"},
        {1234.5, "F", "1234.50"},
        {1.005, "F2", "1.00"},          // 1.00499999999999989...
        {2.675, "F2", "2.67"},
        {0.1, "F20", "0.10000000000000000555"},
        {1234.5, "C", "¤1,234.50"},
        {-1234.5, "C", "(¤1,234.50)"},
        {0.125, "P", "12.50 %"},
        {-0.125, "P1", "-12.5 %"},
        {1234.5, "P0", "123,450 %"},
        {1234.5, "E", "1.234500E+003"},
        {1234.5, "e2", "1.23e+003"},
        {0.0, "E2", "0.00E+000"},
        {-1e-10, "E3", "-1.000E-010"},
        {1234.5, "G2", "1.2E+03"},
        {1.0 / 3, "G5", "0.33333"},
        {0.30000000000000004, "G15", "0.3"},
        {12345.0, "G3", "1.23E+04"},
        {0.000012345, "G2", "1.2E-05"},
        // Ties round away from zero.
        {2.5, "F0", "3"},
        {-2.5, "F0", "-3"},
        {2.25, "F1", "2.3"},
        {0.125, "F2", "0.13"},
        {0.125, "P0", "13 %"},
        {0.5, "C0", "¤1"},
        {1.5, "E0", "2E+000"},
        {1234.5, "N0", "1,235"},
        // A negative value keeps its sign when it rounds to zero.
        {-0.001, "F2", "-0.00"},
        // Not numbers.
        {std::numeric_limits<double>::quiet_NaN(), "F2", "NaN"},
        {inf, "N", "Infinity"},
        {-inf, "0.00", "-Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::FormatDouble(c.value, c.format), c.want) << c.value << " " << c.format;
}

TEST(NumberFormat, DoublesTakeCustomPatternsOnFifteenDigits) {
    // Percent scaling comes before rounding to the pattern: 0.125 with 0% becomes 12.5 and then
    // 13%. A # writes no digit for zero, so 0.4 with # gives an empty text, while 0.04 with 0.#
    // still shows 0.
    const DoubleCase cases[] = {
        {1.005, "0.00", "1.01"},        // 1.00500000000000 rounds up
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.125, "0%", "13%"},
        {0.125, "0.0%", "12.5%"},
        {0.0125, "0‰", "13‰"},
        {-3.14159, "00.0;(00.0);zero", "(03.1)"},
        {0.01, "0.0;(0.0);zero", "zero"},  // rounds to zero: the zero section
        {0.0, "0.0;(0.0);zero", "zero"},
        {12345.678, "0.###E+00", "1.235E+04"},
        {0.05, "0.#", "0.1"},
        {0.04, "0.#", "0"},
        {1.5, "#", "2"},
        {0.4, "#", ""},
        {1234.5, "0,.0", "1.2"},
        {123.456, "'#'0.0", "#123.5"},
        {5.0, "\\%0", "%5"},
        {-0.001, "0.00", "-0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::FormatDouble(c.value, c.format), c.want) << c.value << " " << c.format;
}

TEST(NumberFormat, FloatsUseTheirOwnShortestTextAndSevenDigits) {
    struct Case {
        float value;
        const char* format;
        const char* want;
    };
    // 0.1f is about 0.10000000149, which F10 shows as 0.1000000015; the custom pattern shows only
    // zeros after the 1. By default 16777216, with eight significant digits, stays plain, while
    // 1e7 turns to E notation.
    const Case cases[] = {
        {2.5f, "", "2.5"},
        {0.1f, "", "0.1"},
        {1e7f, "", "1E+07"},
        {1e6f, "", "1000000"},
        {16777216.0f, "", "16777216"},
        {0.1f, "F10", "0.1000000015"},     // the float's exact value
        {0.1f, "0.000000000", "0.100000000"}, // seven digits, then zeros
        {1.25f, "F1", "1.3"},
        {-0.5f, "P0", "-50 %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::FormatSingle(c.value, c.format), c.want) << c.value << " " << c.format;
}

TEST(NumberFormat, UnknownOrUnfitSpecifiersAreFormatErrors) {
    // Runs one call that must fail. Returning without an exception is reported here, and an
    // exception of another type leaves the lambda and fails the test.
    const auto expectBad = [](auto format) {
        try {
            format();
            ADD_FAILURE() << "no error";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), "Format specifier was invalid.");
        }
    };
    expectBad([] { NumberFormat::FormatInteger(7, 4, "Z"); });
    expectBad([] { NumberFormat::FormatInteger(7, 4, "F100"); });  // precision is 0..99
    expectBad([] { NumberFormat::FormatDouble(2.5, "D"); });
    expectBad([] { NumberFormat::FormatDouble(2.5, "x2"); });
    expectBad([] { NumberFormat::FormatSingle(2.5f, "Q"); });
    // 99 is the highest precision, so F99 still works and writes 99 zeros.
    EXPECT_EQ(NumberFormat::FormatInteger(7, 4, "F99"), "7." + std::string(99, '0'));
    expectBad([] { NumberFormat::FormatInteger(7, 4, "Z0"); });   // a letter and digits is a specifier
    // A letter followed by anything but digits is a custom pattern, not an error.
    EXPECT_EQ(NumberFormat::FormatInteger(7, 4, "Z 0"), "Z 7");
}

} // namespace
} // namespace Tech::Vesk::I18n
