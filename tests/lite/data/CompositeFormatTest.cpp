/*
 * Checks the expansion of format strings such as "{0,8:F2}", where an item names an argument, an
 * optional width and an optional format part. Text arguments ignore the format part, while numbers
 * and dates are written by it. Malformed strings and unusable format parts must raise
 * FormatException, and expectError compares the exact message.
 */
#include "lite/data/CompositeFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lite/core/TimeUtilsDateTime.h"

namespace Tech::Vesk::I18n {
namespace {

using Utils::DateTime;

// Raised when an item is well formed but its index has no argument.
const std::string kIndexError =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
const std::string kSyntaxError = "Input string was not in a correct format.";
const std::string kSpecifierError = "Format specifier was invalid.";

// A template so that both a vector of strings and an array of FormatArg can be passed; the
// reference keeps the array's length.
template <class Args>
void expectError(std::string_view format, const Args& args, const std::string& error) {
    try {
        CompositeFormat::Format(format, args);
        ADD_FAILURE() << format << ": no error";
    } catch (const FormatException& e) {
        EXPECT_EQ(std::string(e.what()), error) << format;
    }
}

TEST(CompositeFormat, TextArgumentsFillTheItems) {
    struct Case {
        std::string format;
        std::vector<std::string> args;
        std::string want; // empty with error set: throws
        std::string error;
    };
    // A positive width pads on the left, a negative one on the right, and longer text is not cut.
    // "é" counts as one character although it takes two bytes in UTF-8, so width 3 adds two
    // spaces. Spaces may surround the comma but not precede the index.
    const Case cases[] = {
        {"Hi {0}", {"Ann"}, "Hi Ann", ""},
        {"{0}{0}{1}", {"a", "b"}, "aab", ""},
        {"{{}}", {}, "{}", ""},
        {"{0,3}|{0,-3}|", {"é"}, "  é|é  |", ""},
        {"{0,1}", {"long"}, "long", ""},
        {"{0 , 4}", {"x"}, "   x", ""},
        {"{0:yyyy}", {"x"}, "x", ""}, // a text takes no format
        {"{0:D3}", {"7"}, "7", ""},
        {"{0:a{{b}}}", {"x"}, "x", ""},
        {"", {}, "", ""},
        {"{1}", {"a"}, "", kIndexError},
        {"{0}", {}, "", kIndexError},
        {"{", {"a"}, "", kSyntaxError},
        {"{0", {"a"}, "", kSyntaxError},
        {"a}b", {"a"}, "", kSyntaxError},
        {"{x}", {"a"}, "", kSyntaxError},
        {"{ 0}", {"a"}, "", kSyntaxError},
        {"{0,}", {"a"}, "", kSyntaxError},
        {"{0:a{b}", {"a"}, "", kSyntaxError},
    };
    for (const auto& c : cases) {
        if (c.error.empty())
            EXPECT_EQ(CompositeFormat::Format(c.format, c.args), c.want) << c.format;
        else
            expectError(c.format, c.args, c.error);
    }
}

TEST(CompositeFormat, FormatPartsApplyToNumbersAndDates) {
    // Month and day differ and have single digits, so swapped parts or missing zeros would show.
    const DateTime morning = DateTime::Utc(2024, 3, 5, 7, 8, 9);
    struct Case {
        std::string format;
        FormatArg arg;
        std::string want;
    };
    // Halves round away from zero: 0.125 is 12.5 percent and prints as 13. Hexadecimal uses the
    // width of the argument's own type, so an 8-bit -1 is "ff". Width applies after formatting, so
    // D5 still gives five digits in a field of three.
    const Case cases[] = {
        {"{0:D3}!", 7, "007!"},
        {"{0:N2}", 1234.5, "1,234.50"},
        {"{0:P0}", 0.125, "13 %"},
        {"{0:X}", 255, "FF"},
        {"{0:x}", std::int8_t{-1}, "ff"},
        {"{0:C}", 1234.5, "¤1,234.50"},
        {"{0:E2}", 1234.5, "1.23E+003"},
        {"{0:G3}", 12345, "1.23E+04"},
        {"{0:#,##0.00}", 1234567.891, "1,234,567.89"},
        {"{0}", 1e20, "1E+20"},
        {"{0}", 1e-5, "1E-05"},
        {"{0}", 2.5f, "2.5"},
        {"{0:}", 42, "42"},
        {"{0,-8:F2}|", 2.5, "2.50    |"},
        {"{0,8:F2}|", 2.5, "    2.50|"},
        {"{0,10:C}", 1234.5, " ¤1,234.50"}, // "¤" is one unit wide
        {"{0,3:D5}", 7, "00007"},
        {"{0:0{{0}}}", 7, "0{7}"},          // escaped braces inside the format part
        {"{{{0:D2}}}", 7, "{D2}"},          // "}}" belongs to the format part: "D2}" is a pattern without digits
        {"{{{0:D2} }}", 7, "{07 }"},
        {"{0:yyyy-MM-dd}", morning, "2024-03-05"},
        {"{0:d}", morning, "03/05/2024"},
        {"{0}", morning, "03/05/2024 07:08:09"},
        {"{0,7:t}", morning, "  07:08"},
        {"{0:D}", true, "True"},            // not a number: the format is not applied
        {"{0:N2}", std::string("x"), "x"},
        {"{0:N2}", nullptr, ""},
    };
    for (const auto& c : cases) {
        const FormatArg args[] = {c.arg};
        EXPECT_EQ(CompositeFormat::Format(c.format, args), c.want) << c.format;
    }
    // Items may use the arguments in any order, and 2.25 rounds up to 2.3.
    const FormatArg two[] = {"x", 2.25};
    EXPECT_EQ(CompositeFormat::Format("{1:F1} {0}", two), "2.3 x");
}

// D needs an integer, so 2.5 is refused just like the unknown letter Z. Dates report the general
// syntax message instead, both for an unknown single letter and for a quote that is never closed.
TEST(CompositeFormat, AFormatPartItsArgumentDoesNotTakeIsAFormatError) {
    const FormatArg number[] = {2.5};
    expectError("{0:D3}", number, kSpecifierError);
    expectError("{0:Z}", number, kSpecifierError);
    const FormatArg date[] = {DateTime::Utc(2024, 3, 5)};
    expectError("{0:Q}", date, kSyntaxError);
    expectError("{0:'open}", date, kSyntaxError);
}

} // namespace
} // namespace Tech::Vesk::I18n
