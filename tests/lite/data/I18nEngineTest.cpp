#include "lite/data/I18nEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/data/CompositeFormat.h"

namespace Tech::Vesk::I18n {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;
using Keys = std::vector<std::string>;

TEST(I18nEngine, TextsByLanguageAndKey) {
    I18nEngine::ParseData(LanguageType::English, "#hello=Hello\n#bye=Bye");
    I18nEngine::ParseData(LanguageType::Chinese, "#hello=你好");
    LogCapture log;
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "hello"), "Hello");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::Chinese, "hello"), "你好");
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::English), (Keys{"hello", "bye"}));
    EXPECT_EQ(log.Count(), 0);
}

TEST(I18nEngine, MissingTextShowsItsKeyWithoutFallback) {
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

TEST(I18nEngine, LanguageWithoutTextsGivesNone) {
    LogCapture log;
    EXPECT_EQ(I18nEngine::GetText(LanguageType::French, "hello"), std::nullopt);
    EXPECT_EQ(I18nEngine::GetText(LanguageType::ChineseTraditional, "hello", "x"), std::nullopt);
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::French), std::nullopt);
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Cannot find lang : French",
                                                                          "Cannot find lang : ChineseTraditional"}));
}

TEST(I18nEngine, FileWithoutEntriesStillCreatesTheLanguage) {
    I18nEngine::ParseData(LanguageType::Korean, "# no entries here =\n", "");
    I18nEngine::ClearAll();
    I18nEngine::ParseData(LanguageType::Korean, "only a comment");
    LogCapture log;
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::Korean), Keys{});
    EXPECT_EQ(I18nEngine::GetText(LanguageType::Korean, "x"), "x");
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Cannot find i18n text : Korean x"}));
}

TEST(I18nEngine, PrefixAndLaterFilesOverwriteSilently) {
    I18nEngine::ParseData(LanguageType::English, "#ok=OK\n#cancel=Cancel", "ui.");
    I18nEngine::ParseData(LanguageType::English, "#ok=Fine", "");
    LogCapture log;
    I18nEngine::ParseData(LanguageType::English, "#ok=Okay", "ui.");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "ui.ok"), "Okay");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "ok"), "Fine");
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::English), (Keys{"ui.ok", "ui.cancel", "ok"}));
    EXPECT_EQ(log.Count(), 0);
}

TEST(I18nEngine, ClearDropsTheLanguage) {
    I18nEngine::ParseData(LanguageType::English, "#a=1");
    I18nEngine::ParseData(LanguageType::Japanese, "#a=2");
    I18nEngine::Clear(LanguageType::English);
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::English), std::nullopt);
    EXPECT_EQ(I18nEngine::GetText(LanguageType::Japanese, "a"), "2");
    I18nEngine::ClearAll();
    EXPECT_EQ(I18nEngine::GetKeys(LanguageType::Japanese), std::nullopt);
}

TEST(I18nEngine, LanguageOutsideTheTableIsACallerError) {
    const auto bad = static_cast<LanguageType>(12);
    EXPECT_THROW(I18nEngine::ParseData(bad, "#a=1"), std::out_of_range);
    EXPECT_THROW(I18nEngine::GetText(bad, "a"), std::out_of_range);
    EXPECT_THROW(I18nEngine::GetKeys(static_cast<LanguageType>(-1)), std::out_of_range);
    EXPECT_THROW(I18nEngine::Clear(bad), std::out_of_range);
}

TEST(I18nEngine, ArgumentsFillTheFormatItems) {
    I18nEngine::ParseData(LanguageType::English,
                          "#hi=Hi {0}\n#two={1} and {0}, {0}\n#pad=[{0,5}][{0,-5}]\n#braces={{{0}}}\n"
                          "#fmt={0:D3}!\n#kinds={0} {1} {2} {3}\n#plain=no items");
    LogCapture log;
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "hi", "Ann"), "Hi Ann");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "hi", std::vector<std::string>{"Bob"}), "Hi Bob");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "two", "a", "b"), "b and a, a");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "pad", "ab"), "[   ab][ab   ]");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "braces", 7), "{7}");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "fmt", 7), "7!");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "kinds", 3, 2.5, true, std::string("s")), "3 2.5 True s");
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "plain", "x"), "no items");
    EXPECT_EQ(log.Count(), 0);
    // A missing text is its key, formatted like any other.
    EXPECT_EQ(I18nEngine::GetText(LanguageType::English, "n{0}", "x"), "nx");
}

TEST(I18nEngine, BadFormatGivesTheTextUnformatted) {
    I18nEngine::ParseData(LanguageType::English, "#two={0} {1}\n#open=a {0\n#close=a } b");
    const char* keys[] = {"two", "open", "close"};
    for (const char* key : keys) {
        LogCapture log;
        const auto text = I18nEngine::GetText(LanguageType::English, key, "x");
        EXPECT_EQ(text, I18nEngine::GetText(LanguageType::English, key)) << key;
        const auto records = log.records();
        ASSERT_FALSE(records.empty()) << key;
        EXPECT_EQ(records[0].type, VeskLogType::Error) << key;
        EXPECT_EQ(records[0].message, std::string("Bad i18n text format : English ") + key);
        EXPECT_NE(records[0].exception, nullptr) << key;
    }
}

TEST(CompositeFormat, FormatTable) {
    struct Case {
        std::string format;
        std::vector<std::string> args;
        std::string want; // empty with error set: throws
        std::string error;
    };
    const std::string index =
        "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
    const std::string syntax = "Input string was not in a correct format.";
    const Case cases[] = {
        {"Hi {0}", {"Ann"}, "Hi Ann", ""},
        {"{0}{0}{1}", {"a", "b"}, "aab", ""},
        {"{{}}", {}, "{}", ""},
        {"{0,3}|{0,-3}|", {"é"}, "  é|é  |", ""},
        {"{0,1}", {"long"}, "long", ""},
        {"{0 , 4}", {"x"}, "   x", ""},
        {"{0:yyyy}", {"x"}, "x", ""},
        {"{0:a{{b}}}", {"x"}, "x", ""},
        {"", {}, "", ""},
        {"{1}", {"a"}, "", index},
        {"{0}", {}, "", index},
        {"{", {"a"}, "", syntax},
        {"{0", {"a"}, "", syntax},
        {"a}b", {"a"}, "", syntax},
        {"{x}", {"a"}, "", syntax},
        {"{ 0}", {"a"}, "", syntax},
        {"{0,}", {"a"}, "", syntax},
        {"{0:a{b}", {"a"}, "", syntax},
    };
    for (const auto& c : cases) {
        if (c.error.empty()) {
            EXPECT_EQ(CompositeFormat::Format(c.format, c.args), c.want) << c.format;
            continue;
        }
        try {
            CompositeFormat::Format(c.format, c.args);
            ADD_FAILURE() << c.format << ": no error";
        } catch (const FormatException& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.format;
        }
    }
}

TEST(I18nEngine, LanguageCodes) {
    struct Case {
        LanguageType lang;
        std::string code;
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
    for (const auto& c : cases) {
        EXPECT_EQ(I18nEngine::LangToSimpleName(c.lang), c.code) << static_cast<int>(c.lang);
        EXPECT_EQ(I18nEngine::SimpleNameToLang(c.code), c.back) << c.code;
    }
    EXPECT_EQ(I18nEngine::SimpleNameToLang("EN"), LanguageType::Unknown);
    EXPECT_EQ(I18nEngine::SimpleNameToLang("en "), LanguageType::Unknown);
    EXPECT_EQ(static_cast<int>(LanguageType::Italian), 11);
    EXPECT_EQ(LanguageTypeName(LanguageType::ChineseTraditional), "ChineseTraditional");
    EXPECT_EQ(LanguageTypeName(static_cast<LanguageType>(40)), "40");
}

} // namespace
} // namespace Tech::Vesk::I18n
