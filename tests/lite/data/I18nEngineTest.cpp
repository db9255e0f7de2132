/*
 * Checks the process-wide store of translated texts. ParseData reads lines of the form #key=text
 * into one language, GetText looks a key up and fills its format items from the arguments, and
 * GetKeys and the Clear calls work on whole languages. A missing language gives no value, a
 * missing key gives the key itself, and a bad format gives the text unformatted; each such lookup
 * logs an error, which LogCapture lets the tests compare.
 */
#include "lite/data/I18nEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/LogCapture.h"

namespace Tech::Vesk::I18n {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;
using Keys = std::vector<std::string>;

// The texts are process-wide: each test starts without any.
class I18nEngineTest : public ::testing::Test {
protected:
    void SetUp() override { I18nEngine::ClearAll(); }
    void TearDown() override { I18nEngine::ClearAll(); }
};

TEST_F(I18nEngineTest, TextsByLanguageAndKey) {
    I18nEngine::ParseData(LanguageType::English, "#hello=Hello\n#bye=Bye");
    I18nEngine::ParseData(LanguageType::Chinese, "#hello=你好");
    // Started after parsing, so the count covers the lookups alone; finding a text logs nothing.
    LogCapture log;
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "hello"), "Hello");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::Chinese, "hello"), "你好");
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::English), (Keys{"hello", "bye"}));
    EXPECT_EQ(log.Count(), 0);
}

// An empty text counts as missing, so blank shows its key. The key bye exists in Chinese only and
// is not borrowed from there.
TEST_F(I18nEngineTest, MissingTextShowsItsKeyWithoutFallback) {
    I18nEngine::ParseData(LanguageType::English, "#hello=Hello\n#blank=");
    I18nEngine::ParseData(LanguageType::Chinese, "#bye=再见");
    LogCapture log;
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "missing"), "missing");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "blank"), "blank");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "bye"), "bye");
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (std::vector<std::string>{"Cannot find i18n text : English missing",
                                        "Cannot find i18n text : English blank",
                                        "Cannot find i18n text : English bye"}));
}

// An unknown language gives nullopt, not the key, with or without arguments. GetKeys does so
// silently: three calls leave two messages.
TEST_F(I18nEngineTest, LanguageWithoutTextsGivesNone) {
    LogCapture log;
    EXPECT_EQ(I18nEngine::GetText(LanguageType::French, "hello"), std::nullopt);
    EXPECT_EQ(I18nEngine::GetText(LanguageType::ChineseTraditional, "hello", "x"), std::nullopt);
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::French), std::nullopt);
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Cannot find lang : French",
                                                                          "Cannot find lang : ChineseTraditional"}));
}

TEST_F(I18nEngineTest, FileWithoutEntriesStillCreatesTheLanguage) {
    I18nEngine::ParseData(LanguageType::Korean, "# no entries here =\n", "");
    I18nEngine::ClearAll();
    I18nEngine::ParseData(LanguageType::Korean, "only a comment");
    LogCapture log;
    // Empty but present: parsing a text without entries is enough to make the language known. That
    // is why the lookup below reports a missing text and returns the key, rather than reporting a
    // missing language.
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::Korean), Keys{});
    EXPECT_EQ(I18nEngine::GetText(LanguageType::Korean, "x"), "x");
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Cannot find i18n text : Korean x"}));
}

TEST_F(I18nEngineTest, PrefixAndLaterFilesOverwriteSilently) {
    I18nEngine::ParseData(LanguageType::English, "#ok=OK\n#cancel=Cancel", "ui.");
    I18nEngine::ParseData(LanguageType::English, "#ok=Fine", "");
    LogCapture log;
    I18nEngine::ParseData(LanguageType::English, "#ok=Okay", "ui.");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "ui.ok"), "Okay");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "ok"), "Fine");
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::English), (Keys{"ui.ok", "ui.cancel", "ok"}));
    EXPECT_EQ(log.Count(), 0);
}

TEST_F(I18nEngineTest, ClearDropsTheLanguage) {
    I18nEngine::ParseData(LanguageType::English, "#a=1");
    I18nEngine::ParseData(LanguageType::Japanese, "#a=2");
    I18nEngine::Clear(LanguageType::English);
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::English), std::nullopt);
    EXPECT_EQ(I18nEngine::GetText(LanguageType::Japanese, "a"), "2");
    I18nEngine::ClearAll();
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::Japanese), std::nullopt);
}

TEST_F(I18nEngineTest, LanguageOutsideTheTableIsACallerError) {
    // One past Italian, which is 11. Such a value throws instead of being treated as a language
    // without texts.
    const auto bad = static_cast<LanguageType>(12);
    EXPECT_THROW(I18nEngine::ParseData(bad, "#a=1"), std::out_of_range);
    EXPECT_THROW(I18nEngine::GetText(bad, "a"), std::out_of_range);
    EXPECT_THROW(I18nEngine::GetKeys(static_cast<LanguageType>(-1)), std::out_of_range);
    EXPECT_THROW(I18nEngine::Clear(bad), std::out_of_range);
}

TEST_F(I18nEngineTest, ArgumentsFillTheFormatItems) {
    // In {0,5} the value is right-aligned to five places, and -5 aligns it left. Doubled braces
    // stand for one brace, so {{{0}}} with 7 gives {7}. D3 pads an integer to three digits.
    I18nEngine::ParseData(LanguageType::English,
                          "#hi=Hi {0}\n#two={1} and {0}, {0}\n#pad=[{0,5}][{0,-5}]\n#braces={{{0}}}\n"
                          "#fmt={0:D3}!\n#kinds={0} {1} {2} {3}\n#plain=no items\n"
                          "#shop={0:N2} coins, {1:P0} off, {2,-4:F1}|\n#day={0:yyyy/MM/dd}");
    LogCapture log;
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "hi", "Ann"), "Hi Ann");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "hi", std::vector<std::string>{"Bob"}), "Hi Bob");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "two", "a", "b"), "b and a, a");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "pad", "ab"), "[   ab][ab   ]");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "braces", 7), "{7}");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "fmt", 7), "007!");
    // Halves round away from zero: 0.125 is 12.5 percent and shows as 13, and 2.25 becomes 2.3.
    // The width of -4 then adds one space before the bar.
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "shop", 1234.5, 0.125, 2.25), "1,234.50 coins, 13 % off, 2.3 |");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "day", Utils::DateTime::Utc(2038, 1, 19)), "2038/01/19");
    // Arguments gathered in a vector of FormatArg must format just as when passed one by one; a
    // vector of strings is accepted above as well.
    const std::vector<FormatArg> args{7};
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "fmt", args), "007!");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "kinds", 3, 2.5, true, std::string("s")), "3 2.5 True s");
    // Arguments that no item asks for are ignored and do not count as a bad format.
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "plain", "x"), "no items");
    EXPECT_EQ(log.Count(), 0);
    // A missing text is its key, formatted like any other.
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "n{0}", "x"), "nx");
}

TEST_F(I18nEngineTest, BadFormatGivesTheTextUnformatted) {
    // Three ways to be bad with one argument: an item {1} that has no argument, an opening brace
    // without its end, and a closing brace on its own.
    I18nEngine::ParseData(LanguageType::English, "#two={0} {1}\n#open=a {0\n#close=a } b");
    const char* keys[] = {"two", "open", "close"};
    for (const char* key : keys) {
        LogCapture log;
        const auto text = I18nEngine::GetText(LanguageType::English, key, "x");
        // Without arguments the text comes back as stored, braces included, so this second lookup
        // supplies the expected value. It runs after the one being checked, which keeps that one's
        // error first in the log.
        EXPECT_EQ(text, I18nEngine::GetText(LanguageType::English, key)) << key;
        const auto records = log.records();
        // Has to be an ASSERT: the checks below read the first record, which an empty list does
        // not have.
        ASSERT_FALSE(records.empty()) << key;
        EXPECT_EQ(records[0].type, VeskLogType::Error) << key;
        EXPECT_EQ(records[0].message, std::string("Bad i18n text format : English ") + key);
        // The cause is logged along with the message, so the formatting error is handled inside
        // GetText and does not reach the caller.
        EXPECT_NE(records[0].exception, nullptr) << key;
    }
    // A format part the argument does not take is as bad: D is for integers.
    I18nEngine::ParseData(LanguageType::English, "#count={0:D3} left");
    LogCapture log;
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "count", 2.5), "{0:D3} left");
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Bad i18n text format : English count"}));
}

TEST_F(I18nEngineTest, LanguageCodes) {
    struct Case {
        LanguageType lang;
        std::string code;
        // What the code gives when read back. It differs from lang for Spanish, French, German,
        // Greek, Russian and Italian: they have a code, but reading that code gives Unknown.
        LanguageType back;
    };
    const Case cases[] = {
        {LanguageType::Unknown, "un", LanguageType::Unknown},
        {LanguageType::Chinese, "cn", LanguageType::Chinese},
        {LanguageType::English, "en", LanguageType::English},
        {LanguageType::ChineseTraditional, "tw", LanguageType::ChineseTraditional},
        {LanguageType::Japanese, "jp", LanguageType::Japanese},
        {LanguageType::Korean, "kr", LanguageType::Korean},
        {LanguageType::Spanish, "sp", LanguageType::Unknown},
        {LanguageType::French, "fr", LanguageType::Unknown},
        {LanguageType::German, "gm", LanguageType::Unknown},
        {LanguageType::Greek, "gr", LanguageType::Unknown},
        {LanguageType::Russian, "rs", LanguageType::Unknown},
        {LanguageType::Italian, "il", LanguageType::Unknown},
        {LanguageType::MaxValue, "", LanguageType::Unknown},
        {static_cast<LanguageType>(-1), "", LanguageType::Unknown},
    };
    // Values without a code, such as -1, give an empty string here, where ParseData and GetKeys
    // throw. The empty string in turn reads back as Unknown.
    for (const auto& c : cases) {
        EXPECT_EQ(I18nEngine::LangToSimpleName(c.lang), c.code) << static_cast<int>(c.lang);
        EXPECT_EQ(I18nEngine::SimpleNameToLang(c.code), c.back) << c.code;
    }
    // Codes match exactly: neither capitals nor a trailing space are forgiven.
    EXPECT_EQ(I18nEngine::SimpleNameToLang("EN"), LanguageType::Unknown);
    EXPECT_EQ(I18nEngine::SimpleNameToLang("en "), LanguageType::Unknown);
    // Fixes the number, since the out-of-range test above takes 12 as the first value beyond the
    // languages.
    EXPECT_EQ(static_cast<int>(LanguageType::Italian), 11);
    EXPECT_EQ(LanguageTypeName(LanguageType::ChineseTraditional), "ChineseTraditional");
    // A value without a name is shown as its number.
    EXPECT_EQ(LanguageTypeName(static_cast<LanguageType>(40)), "40");
}

} // namespace
} // namespace Tech::Vesk::I18n
