#include "lite/data/utils/LangUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/data/utils/CaseText.h"

namespace Tech::Vesk::Utils {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;

// The field len is a minimum width, not an exact one: 5 with len 3 is padded to "005", while 4095
// with len 1 still gives both digits, "~~".
struct Base64Case {
    std::int32_t v, len;
    const char* text;
};

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show the parameter of a
// failed case; without it the struct would appear as raw bytes.
void PrintTo(const Base64Case& c, std::ostream* os) { *os << c.v << "," << c.len; }

class LangUtilsTo64Num : public ::testing::TestWithParam<Base64Case> {};

TEST_P(LangUtilsTo64Num, UsesTheSixtyFourDigits) {
    EXPECT_EQ(LangUtils::To64Num(GetParam().v, GetParam().len), GetParam().text);
}

// The rows sit on the borders of the digit ranges: 10 is "A", 36 the underscore, 37 "a" and 63 the
// tilde. 2147483647 has 31 one bits, which split into a leading 1 and five full groups of six,
// hence "1~~~~~".
INSTANTIATE_TEST_SUITE_P(Values, LangUtilsTo64Num,
                         ::testing::Values(Base64Case{0, 0, "0"}, Base64Case{10, 0, "A"}, Base64Case{36, 0, "_"},
                                           Base64Case{37, 0, "a"}, Base64Case{63, 0, "~"}, Base64Case{64, 0, "10"},
                                           Base64Case{5, 3, "005"}, Base64Case{4095, 1, "~~"},
                                           Base64Case{4096, 2, "100"}, Base64Case{0, -1, "0"},
                                           Base64Case{2147483647, 0, "1~~~~~"}));

TEST(LangUtils, To64NumOfANegativeValueIsACallerError) {
    EXPECT_THROW(LangUtils::To64Num(-1, 0), std::out_of_range);
}

struct LetterCase {
    std::int32_t number;
    const char* letters;
};

void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.number; }

class LangUtilsLetters : public ::testing::TestWithParam<LetterCase> {};

// Each row runs in both directions, so the two functions must be inverses on it, and the empty log
// shows that valid input is not reported.
TEST_P(LangUtilsLetters, ConvertBothWays) {
    LogCapture log;
    EXPECT_EQ(LangUtils::NumToLetter(GetParam().number), GetParam().letters);
    EXPECT_EQ(LangUtils::LetterToNum(GetParam().letters), GetParam().number);
    EXPECT_EQ(log.Count(), 0);
}

// The letters have no zero digit, so "Z" is 26 and "AA" is 1*26 + 1 = 27. "XFD" is 24*676 + 6*26 +
// 4 = 16384.
INSTANTIATE_TEST_SUITE_P(Columns, LangUtilsLetters,
                         ::testing::Values(LetterCase{1, "A"}, LetterCase{26, "Z"}, LetterCase{27, "AA"},
                                           LetterCase{52, "AZ"}, LetterCase{702, "ZZ"}, LetterCase{703, "AAA"},
                                           LetterCase{16384, "XFD"}));

TEST(LangUtils, LetterToNumIgnoresCase) { EXPECT_EQ(LangUtils::LetterToNum("aa"), 27); }

// Neither direction throws, but the levels differ: a number below 1 gives empty text and a Debug
// message, unreadable letters give 0 and an Error message. Since columns start at 1, the 0 cannot
// be taken for a result.
TEST(LangUtils, BadNumbersAndLettersAreLogged) {
    LogCapture log;
    EXPECT_EQ(LangUtils::NumToLetter(0), "");
    EXPECT_EQ(LangUtils::NumToLetter(-3), "");
    EXPECT_EQ(LangUtils::LetterToNum("A1"), 0);
    EXPECT_EQ(LangUtils::LetterToNum(""), 0);
    EXPECT_EQ(LangUtils::LetterToNum("\xC3\x84"), 0); // Ä
    EXPECT_EQ(log.messages(VeskLogType::Debug),
              (std::vector<std::string>{"Bad number to letter : 0", "Bad number to letter : -3"}));
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (std::vector<std::string>{"Bad letter to number : A1", "Bad letter to number : ",
                                        "Bad letter to number : \xC3\x84"}));
}

TEST(LangUtils, IntListsJoinAndSplitAtCommas) {
    const std::vector<std::int32_t> values{1, -2, 3};
    EXPECT_EQ(LangUtils::IntsToString(values), "1,-2,3");
    EXPECT_EQ(LangUtils::IntsToString(std::vector<std::int32_t>{}), "");
    EXPECT_EQ(LangUtils::StringToInts(std::string("1,-2,3")), values);
    // Spaces around a piece and a leading plus sign are accepted.
    EXPECT_EQ(LangUtils::StringToInts(std::string(" 4 , +5")), (std::vector<std::int32_t>{4, 5}));
    // A missing text stays missing, whereas an empty text throws, as the next test shows.
    EXPECT_FALSE(LangUtils::StringToInts(std::nullopt).has_value());
}

// One bad piece fails the whole call. An empty text counts as one empty piece, so the "" that
// IntsToString gives for an empty list cannot be read back. 2147483648 is one past the largest
// 32-bit value and throws the same type as a malformed piece.
TEST(LangUtils, StringToIntsLetsABadPieceThrough) {
    for (const char* text : {"1,,2", "", "1,", "x", "1.5", "2147483648"})
        EXPECT_THROW(LangUtils::StringToInts(std::string(text)), std::invalid_argument) << text;
}

struct IdentifierCase {
    const char* text;
    const char* varFormat;
    const char* variableOrder;
};

void PrintTo(const IdentifierCase& c, std::ostream* os) { *os << Testing::CaseText(c.text); }

class LangUtilsIdentifiers : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(LangUtilsIdentifiers, BuildIdentifierForms) {
    const auto& c = GetParam();
    EXPECT_EQ(LangUtils::toVarFormat(c.text), c.varFormat);
    EXPECT_EQ(LangUtils::ChangeWithVariableOrder(c.text), c.variableOrder);
    // The check must hold exactly when the change would leave the text as it is. The std::string
    // makes this a comparison of contents; two const char pointers would be compared by address.
    EXPECT_EQ(LangUtils::checkWithVariableOrder(c.text), std::string(c.variableOrder) == c.text);
}

// Both forms put an underscore before a leading digit, but only toVarFormat also replaces spaces
// and characters outside ASCII. It does so per UTF-16 unit, so the emoji, a surrogate pair,
// becomes two underscores.
INSTANTIATE_TEST_SUITE_P(Texts, LangUtilsIdentifiers,
                         ::testing::Values(IdentifierCase{"3d-view", "_3d_view", "_3d_view"},
                                           IdentifierCase{"abc_12", "abc_12", "abc_12"},
                                           IdentifierCase{"a b", "a_b", "a b"},
                                           IdentifierCase{"a-b:c?d.e", "a_b_c_d_e", "a_b_c_d_e"},
                                           IdentifierCase{"9", "_9", "_9"},
                                           IdentifierCase{"x9", "x9", "x9"},
                                           IdentifierCase{"\xE4\xB8\xAD", "_", "\xE4\xB8\xAD"},              // 中
                                           IdentifierCase{"a\xF0\x9F\x98\x80", "a__", "a\xF0\x9F\x98\x80"}, // 😀: two units
                                           IdentifierCase{"", "", ""}));

struct EscapeCase {
    const char* text;
    const char* decoded;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << Testing::CaseText(c.text); }

class LangUtilsUnicodeToChs : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(LangUtilsUnicodeToChs, DecodesBackslashUEscapes) {
    EXPECT_EQ(LangUtils::unicodeToChs(GetParam().text), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LangUtilsUnicodeToChs,
    ::testing::Values(EscapeCase{"\\u4e2d\\u6587", "\xE4\xB8\xAD\xE6\x96\x87"}, EscapeCase{"a\\u0041b", "aAb"},
                      EscapeCase{"x\\u0041", "xA"}, EscapeCase{"\\u 41 ", "A"}, EscapeCase{"\\u004", "\\u004"},
                      EscapeCase{"\\uZZZZ!", "\\uZZZZ!"}, EscapeCase{"\\U0041", "\\U0041"},
                      EscapeCase{"\\\\u0041", "\\A"}, EscapeCase{"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
                      EscapeCase{"\\ud83d!", "\xEF\xBF\xBD!"}, EscapeCase{"\xE4\xB8\xAD\\u0041", "\xE4\xB8\xAD" "A"},
                      EscapeCase{"", ""}));

// Integers are shown in memory order, lowest byte first, so 1 gives "01000000" and 0xDEADBEEF
// gives "EFBEADDE".
TEST(LangUtils, HexTextsAreUpperCaseHighNibbleFirst) {
    EXPECT_EQ(LangUtils::ToHexStr(std::vector<std::uint8_t>{0x00, 0xAB, 0x0F}), "00AB0F");
    EXPECT_EQ(LangUtils::ToHexStr(std::vector<std::uint8_t>{}), "");
    EXPECT_EQ(LangUtils::ToHexStr(std::int32_t{1}), "01000000");
    EXPECT_EQ(LangUtils::ToHexStr(std::int32_t{-1}), "FFFFFFFF");
    EXPECT_EQ(LangUtils::ToHexStr(std::uint32_t{0xDEADBEEF}), "EFBEADDE");
}

// Every byte is followed by one space, with one more after four bytes and two more after eight,
// except at the end of a row. The separator stands only between rows, and the offset in brackets
// is decimal: the 34 bytes give a second row at [32].
TEST(LangUtils, DumpDataGroupsBytesInRowsOfThirtyTwo) {
    std::vector<std::uint8_t> thirtyFour;
    for (int i = 0; i < 34; ++i) thirtyFour.push_back(static_cast<std::uint8_t>(i));
    const std::vector<std::uint8_t> nine(thirtyFour.begin(), thirtyFour.begin() + 9);
    EXPECT_EQ(LangUtils::DumpData(nine, "\n", ">"), ">[0]   00 01 02 03  04 05 06 07   08 ");
    EXPECT_EQ(LangUtils::DumpData(thirtyFour, "|", "  "),
              "  [0]   00 01 02 03  04 05 06 07   08 09 0A 0B  0C 0D 0E 0F   10 11 12 13  14 15 16 17   "
              "18 19 1A 1B  1C 1D 1E 1F |  [32]   20 21 ");
    EXPECT_EQ(LangUtils::DumpData(std::vector<std::uint8_t>{}, "\n", ">"), "");
}

} // namespace
} // namespace Tech::Vesk::Utils
