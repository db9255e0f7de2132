/*
 * Runs short entry files through I18nParser and compares the collected key and text pairs, in
 * order, with the expected ones. One table covers single-line entries (#key=text), multi-line
 * entries closed by ###, by the next # line or by the end of the text, and lines outside an entry.
 * Two further tests look at what one parser keeps: a repeated key, and the entries of successive
 * Parse calls.
 */
#include "lite/data/I18nParser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/LogCapture.h"

namespace Tech::Vesk::I18n {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Logger::VeskLogType;
using Testing::LogCapture;

struct ParseCase {
    const char* name;
    std::string text;
    Entries entries;
};

TEST(I18nParser, FileFormatTable) {
    const ParseCase cases[] = {
        {"single line keeps inner spaces", "#title=Hello = World", {{"title", "Hello = World"}}},
        {"single line key and text as they stand", "#title = Hi", {{"title ", " Hi"}}},
        {"empty key", "#=x", {{"", "x"}}},
        {"multi-line entry", "#intro\nLine one\n\nLine two\n###", {{"intro", "Line one\n\nLine two"}}},
        {"multi-line key trimmed", "#  intro  \nx", {{"intro", "x"}}},
        {"next entry closes a multi-line one", "#a\nx\n#b=y", {{"a", "x"}, {"b", "y"}}},
        {"next multi-line entry closes one", "#a\nx\n#b\ny", {{"a", "x"}, {"b", "y"}}},
        {"open entry at the end", "#a", {{"a", ""}}},
        {"blank lines before the text dropped, after it kept", "#m\n\n\nfirst\n\n", {{"m", "first\n\n"}}},
        {"text lines trimmed", "#m\n   one  \n\ttwo", {{"m", "one\ntwo"}}},
        {"lines before the first entry ignored", "comment\n\nmore\n#k=v", {{"k", "v"}}},
        {"lines after ### ignored", "#a\nx\n###\nstray\n#b=y", {{"a", "x"}, {"b", "y"}}},
        {"### outside an entry ignored", "###\n#k=v", {{"k", "v"}}},
        {"CR LF lines", "  #k=v  \r\n#m\r\none\r\ntwo\r\n###\r\n", {{"k", "v"}, {"m", "one\ntwo"}}},
        {"#### opens an entry", "####\nx", {{"###", "x"}}},
        {"no entries", "just text\n\n", {}},
        {"empty text", "", {}},
        {"UTF-8 keys and texts", "#标题=你好\n#名\n世界", {{"标题", "你好"}, {"名", "世界"}}},
    };
    for (const auto& c : cases) {
        // A parser keeps its entries from one Parse call to the next, so rows sharing one would
        // see each other's keys.
        I18nParser parser;
        parser.Parse(c.text);
        EXPECT_EQ(parser.Values().Entries(), c.entries) << c.name;
    }
}

TEST(I18nParser, RepeatedKeyIsLoggedAndTheLaterTextWins) {
    LogCapture log;
    I18nParser parser;
    parser.Parse("#k=1\n#other=x\n#k\nmulti\n###");
    // k takes the later text but keeps its first place, ahead of other. The repeat is noticed
    // although one entry is single-line and the other multi-line.
    EXPECT_EQ(parser.Values().Entries(), (Entries{{"k", "multi"}, {"other", "x"}}));
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Reperted i18n key : k"}));
}

TEST(I18nParser, ParseAccumulates) {
    I18nParser parser;
    parser.Parse("#a=1");
    parser.Parse("#b=2");
    EXPECT_EQ(parser.Values().Keys(), (std::vector<std::string>{"a", "b"}));
}

} // namespace
} // namespace Tech::Vesk::I18n
