/*
 * Checks a store of typed properties that keeps each value as text in a source: setters must write
 * one fixed, locale-independent form, and getters must parse that form and some looser ones. Most
 * tests run on an in-memory source that records what reaches it, so they can see both the stored
 * text and whether a write happened at all. A value that cannot be converted reads as zero with
 * one logged error, while a missing or empty one reads as zero silently. A last fixture uses a
 * file source, where writes pass through the save queue and must be waited for.
 */
#include "lite/persist/PropsSaveData.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/persist/PersistTestSupport.h"
#include "lite/persist/source/TextFilesSource.h"

namespace Tech::Vesk::Persist {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;

// A source that keeps its map and records every Create it receives.
class RecordingSource : public Source::ATextSource {
public:
    // The call is recorded before anything is stored. A null text is listed as "<null>" and leaves
    // the map as it was.
    void Create(const std::string& name, const std::optional<std::string>& text) override {
        creates.push_back(name + "=" + text.value_or("<null>"));
        if (text) cache_.insert_or_assign(name, *text);
    }
    // Goes through Create, so an update of a known name also appears in `creates`; an unknown name
    // leaves no trace.
    void Update(const std::string& name, const std::optional<std::string>& text) override {
        if (Has(name)) Create(name, text);
    }
    // Deletions are not recorded; only the map changes.
    void Delete(const std::string& name) override { cache_.erase(name); }
    std::vector<std::string> creates;
};

class Props : public Testing::PersistTest {
protected:
    // Declared before `props`, whose initializer uses it, since members are initialized in
    // declaration order. The pointer is shared so that a test can look at `creates` after acting
    // on `props`.
    std::shared_ptr<RecordingSource> source = std::make_shared<RecordingSource>();
    PropsSaveData props{source};
};

// `set` must store under the name "v", which the test body reads back.
struct WriteCase {
    const char* label;
    std::function<void(PropsSaveData&)> set;
    std::string text;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.label; }

class PropsTextForm : public Props, public ::testing::WithParamInterface<WriteCase> {};

// GetString returns the stored text without conversion, so this sees exactly what the setter
// wrote.
TEST_P(PropsTextForm, StoresTheInvariantText) {
    GetParam().set(props);
    EXPECT_EQ(props.GetString("v"), GetParam().text);
}

// At namespace scope, so the lambdas below can use these without a capture.
const float floatNaN = std::numeric_limits<float>::quiet_NaN();
const double doubleInf = std::numeric_limits<double>::infinity();

// Floats keep 7 significant digits and doubles 15, without trailing zeros. Exponent form starts
// when the whole part needs more digits than that or the value falls below 0.0001: 1234567 stays
// plain, 123456789 becomes 1.234568E+08, 1e15 with its 16 digits becomes 1E+15, and 1e-5 becomes
// 1E-05. 12345665 is exact as a float and lies midway between two 7-digit values, so the even
// digit 6 wins. Decimal(150, 2) means 150 / 10^2 and keeps its scale as "1.50". A lone surrogate
// has no UTF-8 form and is stored as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Types, PropsTextForm,
    ::testing::Values(
        WriteCase{"int", [](PropsSaveData& p) { p.SetInt("v", -42); }, "-42"},
        WriteCase{"long", [](PropsSaveData& p) { p.SetLong("v", std::numeric_limits<std::int64_t>::min()); },
                  "-9223372036854775808"},
        WriteCase{"float_tenth", [](PropsSaveData& p) { p.SetFloat("v", 0.1f); }, "0.1"},
        WriteCase{"float_small_exponent", [](PropsSaveData& p) { p.SetFloat("v", 1e-5f); }, "1E-05"},
        WriteCase{"float_last_plain_small", [](PropsSaveData& p) { p.SetFloat("v", 0.0001f); }, "0.0001"},
        WriteCase{"float_large_exponent", [](PropsSaveData& p) { p.SetFloat("v", 123456789.0f); }, "1.234568E+08"},
        WriteCase{"float_seven_digits", [](PropsSaveData& p) { p.SetFloat("v", 1234567.0f); }, "1234567"},
        WriteCase{"float_exact_tie_rounds_to_even", [](PropsSaveData& p) { p.SetFloat("v", 12345665.0f); },
                  "1.234566E+07"},
        WriteCase{"float_trailing_zeros", [](PropsSaveData& p) { p.SetFloat("v", -2.5f); }, "-2.5"},
        WriteCase{"float_whole", [](PropsSaveData& p) { p.SetFloat("v", 100.0f); }, "100"},
        WriteCase{"float_nan", [](PropsSaveData& p) { p.SetFloat("v", floatNaN); }, "NaN"},
        WriteCase{"float_negative_infinity",
                  [](PropsSaveData& p) { p.SetFloat("v", -std::numeric_limits<float>::infinity()); }, "-Infinity"},
        WriteCase{"double_third", [](PropsSaveData& p) { p.SetDouble("v", 1.0 / 3); }, "0.333333333333333"},
        WriteCase{"double_fifteen_digits", [](PropsSaveData& p) { p.SetDouble("v", 123456789012345.0); },
                  "123456789012345"},
        WriteCase{"double_exponent", [](PropsSaveData& p) { p.SetDouble("v", 1e15); }, "1E+15"},
        WriteCase{"double_small", [](PropsSaveData& p) { p.SetDouble("v", -1.5e-7); }, "-1.5E-07"},
        WriteCase{"double_infinity", [](PropsSaveData& p) { p.SetDouble("v", doubleInf); }, "Infinity"},
        WriteCase{"bool_true", [](PropsSaveData& p) { p.SetBool("v", true); }, "True"},
        WriteCase{"bool_false", [](PropsSaveData& p) { p.SetBool("v", false); }, "False"},
        WriteCase{"decimal_scale_kept", [](PropsSaveData& p) { p.SetDecimal("v", Decimal(150, 2)); }, "1.50"},
        WriteCase{"decimal_small_negative", [](PropsSaveData& p) { p.SetDecimal("v", Decimal(-5, 3)); }, "-0.005"},
        WriteCase{"decimal_largest",
                  [](PropsSaveData& p) { p.SetDecimal("v", Decimal::Parse("79228162514264337593543950335")); },
                  "79228162514264337593543950335"},
        WriteCase{"byte", [](PropsSaveData& p) { p.SetByte("v", 255); }, "255"},
        WriteCase{"char", [](PropsSaveData& p) { p.SetChar("v", u'\u00E9'); }, "\xC3\xA9"},
        WriteCase{"char_lone_surrogate", [](PropsSaveData& p) { p.SetChar("v", static_cast<char16_t>(0xD800)); },
                  "\xEF\xBF\xBD"}));

// `get` turns its result into text, so getters of different types fit in one table.
struct ReadCase {
    const char* label;
    std::string stored;
    std::function<std::string(const PropsSaveData&)> get;
    std::string value;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class PropsAcceptedText : public Props, public ::testing::WithParamInterface<ReadCase> {};

// The text is stored with SetString, which allows forms that the typed setters would not write.
// The error count matters because a failed conversion also returns a value.
TEST_P(PropsAcceptedText, IsRead) {
    LogCapture capture;
    props.SetString("v", GetParam().stored);
    EXPECT_EQ(GetParam().get(props), GetParam().value);
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
}

// NaN never equals itself, so results are compared as text, with one spelling for NaN whatever its
// sign.
std::string show(double v) { return std::isnan(v) ? "nan" : fmt::format("{}", v); }
// A separate float overload is needed: 1e-5f prints as "1e-05", but widened to double it would
// print its longer, inexact digits.
std::string show(float v) { return std::isnan(v) ? "nan" : fmt::format("{}", v); }

// Surrounding white space and a leading sign are accepted, and a comma is a group separator: "
// -1,234.5e1 " is -1234.5 * 10 = -12345. Decimals drop leading zeros but keep trailing ones, and a
// 29th decimal place is rounded into the 28th, so ...6789 ends as ...679. Booleans ignore case.
// The euro sign takes three UTF-8 bytes but is one UTF-16 unit, 0x20AC = 8364.
INSTANTIATE_TEST_SUITE_P(
    Texts, PropsAcceptedText,
    ::testing::Values(
        ReadCase{"int_spaces_sign", " +17 ", [](const PropsSaveData& p) { return std::to_string(p.GetInt("v")); },
                 "17"},
        ReadCase{"int_min", "-2147483648", [](const PropsSaveData& p) { return std::to_string(p.GetInt("v")); },
                 "-2147483648"},
        ReadCase{"long_max", "\t9223372036854775807\n",
                 [](const PropsSaveData& p) { return std::to_string(p.GetLong("v")); }, "9223372036854775807"},
        ReadCase{"float_groups_exponent", " -1,234.5e1 ",
                 [](const PropsSaveData& p) { return show(p.GetFloat("v")); }, "-12345"},
        ReadCase{"float_written_exponent", "1E-05", [](const PropsSaveData& p) { return show(p.GetFloat("v")); },
                 "1e-05"},
        ReadCase{"float_nan", "NaN", [](const PropsSaveData& p) { return show(p.GetFloat("v")); }, "nan"},
        ReadCase{"double_negative_infinity", "-Infinity",
                 [](const PropsSaveData& p) { return show(p.GetDouble("v")); }, "-inf"},
        ReadCase{"double_point_only", ".5", [](const PropsSaveData& p) { return show(p.GetDouble("v")); }, "0.5"},
        ReadCase{"bool_lower", "true", [](const PropsSaveData& p) { return std::string(p.GetBool("v") ? "T" : "F"); },
                 "T"},
        ReadCase{"bool_spaced_upper", " FALSE ",
                 [](const PropsSaveData& p) { return std::string(p.GetBool("v") ? "T" : "F"); }, "F"},
        ReadCase{"decimal_scale", "-001.2300", [](const PropsSaveData& p) { return p.GetDecimal("v").ToString(); },
                 "-1.2300"},
        ReadCase{"decimal_rounds_past_28_digits", "0.12345678901234567890123456789",
                 [](const PropsSaveData& p) { return p.GetDecimal("v").ToString(); },
                 "0.1234567890123456789012345679"},
        ReadCase{"byte", " 200", [](const PropsSaveData& p) { return std::to_string(p.GetByte("v")); }, "200"},
        ReadCase{"char_outside_ascii", "\xE2\x82\xAC",
                 [](const PropsSaveData& p) { return std::to_string(static_cast<int>(p.GetChar("v"))); }, "8364"}));

// `typeName` is the type as the error message spells it, for example Int32 for int and Single for
// float.
struct BadCase {
    const char* label;
    std::string stored;
    std::function<bool(const PropsSaveData&)> isZero;
    std::string typeName;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class PropsMalformedText : public Props, public ::testing::WithParamInterface<BadCase> {};

// The bad text is stored before the capture starts, so the single expected record can only come
// from the read.
TEST_P(PropsMalformedText, GivesZeroAndTheConversionError) {
    const BadCase& c = GetParam();
    props.SetString("v", c.stored);
    LogCapture capture;
    EXPECT_TRUE(c.isZero(props));
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "Cannot convert property v from \"" + c.stored + "\" to " + c.typeName);
    EXPECT_NE(records[0].exception, nullptr);
}

// The numeric limits are tested one step outside: 2147483648 for Int32, 9223372036854775808 for
// Int64, -1 and 256 for Byte. 1E+39 exceeds the float maximum of about 3.4E+38 and must be an
// error, not infinity. An exponent is fine for floats but not for decimals, booleans accept words
// but not "1", and a Char must be exactly one UTF-16 unit.
INSTANTIATE_TEST_SUITE_P(
    Texts, PropsMalformedText,
    ::testing::Values(
        BadCase{"int_letters", "abc", [](const PropsSaveData& p) { return p.GetInt("v") == 0; }, "Int32"},
        BadCase{"int_overflow", "2147483648", [](const PropsSaveData& p) { return p.GetInt("v") == 0; }, "Int32"},
        BadCase{"int_fraction", "1.5", [](const PropsSaveData& p) { return p.GetInt("v") == 0; }, "Int32"},
        BadCase{"long_overflow", "9223372036854775808", [](const PropsSaveData& p) { return p.GetLong("v") == 0; },
                "Int64"},
        BadCase{"float_two_points", "1.2.3", [](const PropsSaveData& p) { return p.GetFloat("v") == 0; }, "Single"},
        BadCase{"float_hex", "0x10", [](const PropsSaveData& p) { return p.GetFloat("v") == 0; }, "Single"},
        BadCase{"float_out_of_range", "1E+39", [](const PropsSaveData& p) { return p.GetFloat("v") == 0; },
                "Single"},
        BadCase{"double_comma_decimal", "0,5e", [](const PropsSaveData& p) { return p.GetDouble("v") == 0; },
                "Double"},
        BadCase{"bool_yes", "yes", [](const PropsSaveData& p) { return !p.GetBool("v"); }, "Boolean"},
        BadCase{"bool_one", "1", [](const PropsSaveData& p) { return !p.GetBool("v"); }, "Boolean"},
        BadCase{"decimal_exponent", "1E5", [](const PropsSaveData& p) { return p.GetDecimal("v") == Decimal(); },
                "Decimal"},
        BadCase{"byte_negative", "-1", [](const PropsSaveData& p) { return p.GetByte("v") == 0; }, "Byte"},
        BadCase{"byte_too_big", "256", [](const PropsSaveData& p) { return p.GetByte("v") == 0; }, "Byte"},
        BadCase{"char_two", "ab", [](const PropsSaveData& p) { return p.GetChar("v") == u'\0'; }, "Char"}));

// Missing and empty are ordinary states, so not even a debug record is allowed. Only GetString
// tells a missing name from a stored value, by returning no value.
TEST_F(Props, MissingOrEmptyValuesAreZeroWithoutAnError) {
    props.SetString("empty", "");
    LogCapture capture;
    EXPECT_EQ(props.GetInt("missing"), 0);
    EXPECT_EQ(props.GetInt("empty"), 0);
    EXPECT_EQ(props.GetDouble("missing"), 0.0);
    EXPECT_FALSE(props.GetBool("missing"));
    EXPECT_EQ(props.GetString("missing"), std::nullopt);
    EXPECT_EQ(props.GetDecimal("missing"), Decimal());
    EXPECT_EQ(capture.Count(), 0);
}

// The comparison is made on the stored text, not on the type: SetString with "5" after SetInt with
// 5 changes nothing, so four calls lead to two writes.
TEST_F(Props, AnUnchangedValueIsNotWrittenAgain) {
    props.SetInt("level", 5);
    props.SetInt("level", 5);
    props.SetString("level", "5");
    props.SetInt("level", 6);
    EXPECT_EQ(source->creates, (std::vector<std::string>{"level=5", "level=6"}));
}

// A missing name already reads as null, so setting null there is no change and the source is not
// called. For a name with a value, null is a change and is handed on.
TEST_F(Props, NullStringForAMissingNameIsNoChange) {
    props.SetString("missing", std::nullopt);
    EXPECT_TRUE(source->creates.empty());
    props.SetString("name", "Ann");
    props.SetString("name", std::nullopt);
    EXPECT_EQ(source->creates, (std::vector<std::string>{"name=Ann", "name=<null>"}));
}

TEST_F(Props, CustomConverterFailureNamesTheType) {
    props.SetString("v", "12");
    LogCapture capture;
    // The exception must not leave GetValue: it becomes the usual error, with the type name taken
    // from the template argument, and the result is zero.
    const auto value = props.GetValue<std::int64_t>("v", [](const std::string&) -> std::int64_t {
        throw std::runtime_error("no");
    });
    EXPECT_EQ(value, 0);
    EXPECT_EQ(capture.messages(VeskLogType::Error),
              std::vector<std::string>{"Cannot convert property v from \"12\" to Int64"});
    // The converter returns the length of "12", so 2 rather than 12 proves that it was used in
    // place of the normal parsing.
    EXPECT_EQ(props.GetValue<int>("v", [](const std::string& t) { return static_cast<int>(t.size()); }), 2);
}

class PropsOnFiles : public Testing::SaveDirTest {};

TEST_F(PropsOnFiles, SetIntTwiceQueuesOneWriteAndIsReadBeforeIt) {
    PropsSaveData props(std::make_shared<Source::TextFilesSource>(root.string(), std::nullopt));
    LogCapture capture;
    props.SetInt("level", 5);
    // Needs no wait: the new value must be readable whether or not the queued write has been
    // carried out.
    EXPECT_EQ(props.GetInt("level"), 5);
    props.SetInt("level", 5);
    // The log and the file can be checked only once the worker is done with the queue.
    ASSERT_TRUE(Testing::WaitForSaves());
    // One line for two SetInt calls. Without a key there is no check value, so the file holds just
    // the digit "5", 1 byte.
    EXPECT_EQ(capture.messages(VeskLogType::Debug), std::vector<std::string>{"(1 bytes) -> " + at("level")});
    EXPECT_EQ(text("level"), "5");
    props.Delete("level");
    // The name is gone at once, while the removal of the file goes through the queue and is
    // checked after another wait.
    EXPECT_FALSE(props.Has("level"));
    ASSERT_TRUE(Testing::WaitForSaves());
    EXPECT_FALSE(exists("level"));
}

// A process whose locale writes "0,5" must still store "0.5".
TEST_F(Props, NumberTextsIgnoreTheProcessLocale) {
    // Which locales are installed depends on the machine, so several names are tried; two
    // spellings of the German one are listed because systems differ in how they write the
    // encoding.
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8"};
    const char* found = nullptr;
    for (const char* name : commaLocales) {
        // newlocale returns null for a locale that is not installed and, unlike setlocale, probes
        // without changing the process.
        if (locale_t probe = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr))) {
            freelocale(probe);
            found = name;
            break;
        }
    }
    if (!found) GTEST_SKIP() << "no comma-decimal locale is installed";
    ASSERT_NE(std::setlocale(LC_ALL, found), nullptr);
    char check[16];
    // Proves that the C library really writes a comma now; otherwise the checks below would pass
    // without testing anything.
    std::snprintf(check, sizeof check, "%.1f", 0.5);
    ASSERT_STREQ(check, "0,5");
    props.SetFloat("f", 0.5f);
    props.SetDouble("d", -1234.25);
    props.SetDouble("e", 1.5e20);
    EXPECT_EQ(props.GetString("f"), "0.5");
    EXPECT_EQ(props.GetString("d"), "-1234.25");
    EXPECT_EQ(props.GetString("e"), "1.5E+20");
    // Reading has to ignore the locale as well: a parser that followed it would not take the point
    // as the decimal sign.
    EXPECT_EQ(props.GetDouble("d"), -1234.25);
    // The locale belongs to the whole process, so later tests would otherwise run with comma
    // decimals.
    std::setlocale(LC_ALL, "C");
}

} // namespace
} // namespace Tech::Vesk::Persist
