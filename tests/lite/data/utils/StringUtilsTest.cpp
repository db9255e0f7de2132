#include "lite/data/utils/StringUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "lite/data/utils/CaseText.h"

namespace Tech::Vesk::Utils {
namespace {

struct HashCase {
    const char* text;
    std::int32_t hash;
};

void PrintTo(const HashCase& c, std::ostream* os) { *os << Testing::CaseText(c.text); }

class StringUtilsIntHash : public ::testing::TestWithParam<HashCase> {};

// The hash must stay stable, because the expected numbers are literals. Each step multiplies the
// running value by 131 and adds the next unit: "ab" is 97*131 + 98 = 12805. The emoji is two
// units, 55357*131 + 56832 = 7308599.
TEST_P(StringUtilsIntHash, HashesUtf16CodeUnits) { EXPECT_EQ(StringUtils::IntHash(GetParam().text), GetParam().hash); }

// The longer texts exceed 32 bits on the way and wrap, which is why a result can be negative.
INSTANTIATE_TEST_SUITE_P(Texts, StringUtilsIntHash,
                         ::testing::Values(HashCase{"", 0}, HashCase{"a", 97}, HashCase{"ab", 12805},
                                           HashCase{"\xC3\xA9", 233},                  // é, one unit
                                           HashCase{"\xE4\xB8\xAD", 20013},            // 中, one unit
                                           HashCase{"\xF0\x9F\x98\x80", 7308599},      // 😀, D83D DE00
                                           HashCase{"hello world, \xE4\xBD\xA0\xE5\xA5\xBD", -958180635},
                                           HashCase{"save_slot_01\xF0\x9F\x98\x80", 1792641007}));

struct NumTextCase {
    const char* text;
    bool isNum, isInt, isUnsignedNum, isUnsignedInt;
};

void PrintTo(const NumTextCase& c, std::ostream* os) { *os << Testing::CaseText(c.text); }

class StringUtilsNumText : public ::testing::TestWithParam<NumTextCase> {};

// All four checks see the same text, which shows how they nest: the unsigned forms refuse any
// sign, and the Int forms also refuse a decimal point and need at least one digit.
TEST_P(StringUtilsNumText, MatchesTheWholeText) {
    const auto& c = GetParam();
    EXPECT_EQ(StringUtils::IsNum(c.text), c.isNum);
    EXPECT_EQ(StringUtils::IsInt(c.text), c.isInt);
    EXPECT_EQ(StringUtils::IsUnsignedNum(c.text), c.isUnsignedNum);
    EXPECT_EQ(StringUtils::IsUnsignedInt(c.text), c.isUnsignedInt);
}

// In the Num forms every part is optional, so "", "." and, where a sign is allowed, "+" all pass.
// A true result therefore does not promise that the text can be parsed. Nothing is trimmed, not
// even a final newline, and digits other than 0 to 9 do not count.
INSTANTIATE_TEST_SUITE_P(Texts, StringUtilsNumText,
                         ::testing::Values(NumTextCase{"", true, false, true, false},
                                           NumTextCase{"+", true, false, false, false},
                                           NumTextCase{".", true, false, true, false},
                                           NumTextCase{"12", true, true, true, true},
                                           NumTextCase{"-1", true, true, false, false},
                                           NumTextCase{"+3.25", true, false, false, false},
                                           NumTextCase{"3.", true, false, true, false},
                                           NumTextCase{".5", true, false, true, false},
                                           NumTextCase{"1.2.3", false, false, false, false},
                                           NumTextCase{" 1", false, false, false, false},
                                           NumTextCase{"12\n", false, false, false, false},
                                           NumTextCase{"1e5", false, false, false, false},
                                           NumTextCase{"--1", false, false, false, false},
                                           NumTextCase{"\xD9\xA3", false, false, false, false})); // Arabic-Indic 3

struct IntCase {
    const char* text;
    std::int32_t expected;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << Testing::CaseText(c.text); }

class StringUtilsToInt : public ::testing::TestWithParam<IntCase> {};

// The fallback -99 appears as a result only in rows whose text must be refused.
TEST_P(StringUtilsToInt, ParsesOrFallsBack) { EXPECT_EQ(StringUtils::ToInt(GetParam().text, -99), GetParam().expected); }

// Unlike IsInt, ToInt drops white space around the number, though not inside it. The rows on
// either side of the 32-bit limits show that an overflow gives the fallback and neither wraps nor
// clamps.
INSTANTIATE_TEST_SUITE_P(Texts, StringUtilsToInt,
                         ::testing::Values(IntCase{"42", 42}, IntCase{" \t-17 \r\n", -17}, IntCase{"+7", 7},
                                           IntCase{"007", 7}, IntCase{"2147483647", 2147483647},
                                           IntCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                                           IntCase{"2147483648", -99}, IntCase{"-2147483649", -99},
                                           IntCase{"", -99}, IntCase{"  ", -99}, IntCase{"-", -99},
                                           IntCase{"1.5", -99}, IntCase{"4x", -99}, IntCase{"+-1", -99},
                                           IntCase{"1 2", -99}, IntCase{"99999999999999999999", -99}));

struct DoubleCase {
    const char* text;
    double expected; // NaN: expect NaN
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << Testing::CaseText(c.text); }

class StringUtilsToDouble : public ::testing::TestWithParam<DoubleCase> {};

// Each text goes through both widths. The fallback -99.5 is exact in float as well as double, so
// the cast below compares equal for the refused rows too.
TEST_P(StringUtilsToDouble, ParsesTheInvariantFormatOrFallsBack) {
    const auto& c = GetParam();
    const double d = StringUtils::ToDouble(c.text, -99.5);
    const float f = StringUtils::ToFloat(c.text, -99.5f);
    // NaN compares unequal even to itself, so EXPECT_EQ could never pass for that row.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(d));
        EXPECT_TRUE(std::isnan(f));
    } else {
        EXPECT_EQ(d, c.expected);
        EXPECT_EQ(f, static_cast<float>(c.expected));
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// A comma is refused both as decimal mark and as thousands separator. Infinity must be spelled
// out, as "inf" falls back. Digits may be missing on one side of the point but not on both.
INSTANTIATE_TEST_SUITE_P(
    Texts, StringUtilsToDouble,
    ::testing::Values(DoubleCase{"1.5", 1.5}, DoubleCase{" -2.25 ", -2.25}, DoubleCase{"+3", 3.0},
                      DoubleCase{"1e3", 1000.0}, DoubleCase{"2.5E-1", 0.25}, DoubleCase{".5", 0.5},
                      DoubleCase{"5.", 5.0}, DoubleCase{"Infinity", kInf}, DoubleCase{"-Infinity", -kInf},
                      DoubleCase{"NaN", std::numeric_limits<double>::quiet_NaN()}, DoubleCase{"1,5", -99.5},
                      DoubleCase{"1,000.5", -99.5}, DoubleCase{"", -99.5}, DoubleCase{".", -99.5},
                      DoubleCase{"abc", -99.5}, DoubleCase{"inf", -99.5}, DoubleCase{"0x10", -99.5},
                      DoubleCase{"1e", -99.5}, DoubleCase{"--1", -99.5}));

// The limit is that of the target type: 1e39 is above the largest float, about 3.4e38, yet fits a
// double, which ends near 1.8e308.
TEST(StringUtils, ValuesBeyondTheRangeFallBack) {
    EXPECT_EQ(StringUtils::ToFloat("1e39", 2.0f), 2.0f);
    EXPECT_EQ(StringUtils::ToDouble("1e400", 2.0), 2.0);
    EXPECT_EQ(StringUtils::ToDouble("1e39", 2.0), 1e39);
}

// Underflow is not a failure, unlike overflow: the result is zero, not the fallback 2.0.
TEST(StringUtils, ValuesTooSmallToShowReadAsZeroWithTheirSign) {
    EXPECT_EQ(StringUtils::ToDouble("1e-400", 2.0), 0.0);
    // Negative zero equals 0.0 in a comparison, so only signbit can show that the sign was kept.
    EXPECT_TRUE(std::signbit(StringUtils::ToDouble("-1e-400", 2.0)));
    EXPECT_EQ(StringUtils::ToDouble("-0.000001e-399", 2.0), 0.0);
    // The smallest denormal must still be told apart from zero. For float, 1.5e-45 rounds to the
    // nearest one, about 1.4e-45.
    EXPECT_EQ(StringUtils::ToDouble("4.9e-324", 2.0), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(StringUtils::ToFloat("1e-50", 2.0f), 0.0f);
    EXPECT_EQ(StringUtils::ToFloat("1.5e-45", 2.0f), std::numeric_limits<float>::denorm_min());
    // The leading zeros of the mantissa do not make this small: the huge positive exponent
    // outweighs them, so it counts as overflow and falls back.
    EXPECT_EQ(StringUtils::ToDouble("0.0000001e+9999999999", 2.0), 2.0);
}

TEST(StringUtils, BytesConversionsAreUtf8WithoutMarkAndKeepNone) {
    const std::vector<std::uint8_t> bytes{0xE4, 0xB8, 0xAD, 'a'};
    // The literal is split because a hex escape takes every hex digit that follows; an "a"
    // straight after \xAD would be read as part of it.
    EXPECT_EQ(StringUtils::ToBytes("\xE4\xB8\xAD"
                                   "a"),
              bytes);
    EXPECT_EQ(StringUtils::FromBytes(bytes), "\xE4\xB8\xAD"
                                             "a");
    // An empty text gives an empty list, while a missing optional stays missing; the two are kept
    // apart.
    EXPECT_TRUE(StringUtils::ToBytes(std::string()).empty());
    EXPECT_FALSE(StringUtils::ToBytes(std::optional<std::string>()).has_value());
    EXPECT_FALSE(StringUtils::FromBytes(std::optional<std::vector<std::uint8_t>>()).has_value());
    EXPECT_EQ(StringUtils::FromBytes(std::optional<std::vector<std::uint8_t>>(bytes)), "\xE4\xB8\xAD"
                                                                                        "a");
    // A broken sequence decodes to the replacement character.
    EXPECT_EQ(StringUtils::FromBytes(std::vector<std::uint8_t>{'x', 0xC3}), "x\xEF\xBF\xBD");
}

struct SizeCase {
    std::int64_t size;
    const char* text;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size; }

class StringUtilsBytesSize : public ::testing::TestWithParam<SizeCase> {};

// Sizes up to and including 1024 are printed as plain bytes, and negative ones too. Above that the
// value is divided by 1024 or 1048576 and shown with two decimals.
TEST_P(StringUtilsBytesSize, PicksTheUnit) { EXPECT_EQ(StringUtils::BytesSizeStr(GetParam().size), GetParam().text); }

// 1048575 is still below the MB limit, and 1023.999 rounds up to "1024.00 KB"; one byte more gives
// "1.00 MB". No larger unit takes over at 5 GiB, which reads 5120.00 MB.
INSTANTIATE_TEST_SUITE_P(Sizes, StringUtilsBytesSize,
                         ::testing::Values(SizeCase{-5, "-5 Bytes"}, SizeCase{0, "0 Bytes"},
                                           SizeCase{1024, "1024 Bytes"}, SizeCase{1025, "1.00 KB"},
                                           SizeCase{1536, "1.50 KB"}, SizeCase{1048575, "1024.00 KB"},
                                           SizeCase{1048576, "1.00 MB"}, SizeCase{1572864, "1.50 MB"},
                                           SizeCase{5368709120, "5120.00 MB"}));

} // namespace
} // namespace Tech::Vesk::Utils
