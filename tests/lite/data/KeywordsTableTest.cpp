/*
 * Tests keyword search and replacement over UTF-8 texts, with results counted in UTF-16 units.
 * Find, FindByScan and Replace go through the same table rows and the same random inputs, so the
 * fast search, the plain scan and the replacement must agree on leftmost, longest, non-overlapping
 * matches. Other tests look at the word lists, kept per first UTF-16 unit, and at the order in
 * which addKeyword and AddKeyword leave them. The helpers u16 and texts turn inputs and results
 * into comparable forms.
 */
#include "lite/data/KeywordsTable.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <utf8cpp/utf8.h>

namespace Tech::Vesk::Algo::String {
namespace {

// The UTF-16 form of a text, invalid UTF-8 read as U+FFFD.
std::u16string u16(std::string_view text) {
    // utf8to16 throws on malformed input, so bad bytes are replaced first.
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    std::u16string out;
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

// "1:abc,4:ab" for the results, "-" for none.
std::string texts(const std::optional<std::vector<KeywordsTableResult>>& results) {
    // No value and an empty list print differently, as "-" and "", so Find returning an empty list
    // instead of none would fail the table.
    if (!results) return "-";
    std::string out;
    for (const auto& r : *results) {
        if (!out.empty()) out += ',';
        out += r.ToString();
    }
    return out;
}

struct FindCase {
    std::vector<std::string> words;
    std::string text;
    std::string found;
    std::string replaced; // with "*"
};

TEST(KeywordsTable, FindAndReplaceTable) {
    const FindCase cases[] = {
        {{"ab", "abc"}, "xabcab", "1:abc,4:ab", "x**"},
        {{"aa"}, "aaa", "0:aa", "*a"},
        {{"Ab", "ab"}, "AB", "-", "AB"},
        {{"ab"}, "zzz", "-", "zzz"},
        {{"b", "bcd", "c"}, "abcdbc", "1:bcd,4:b,5:c", "a***"},
        {{"ab", "b"}, "ab", "0:ab", "*"},
        {{"你好", "你"}, "说你好你", "1:你好,3:你", "说**"},
        {{"b"}, "😀b", "2:b", "😀*"},
        {{"😀a"}, "x😀a😀a", "1:😀a,4:😀a", "x**"},
        {{"😀", "😁"}, "😁😀", "0:😁,2:😀", "**"},
        {{"é"}, "éé", "0:é,1:é", "**"},
        {{"x", ""}, "x", "0:x", "*"},
        // A word that ends first does not win over one that starts earlier.
        {{"abcd", "bc"}, "abcd", "0:abcd", "*"},
        {{"abcd", "bc"}, "abcx", "1:bc", "a*x"},
        {{"abc", "bcde", "cd"}, "abcde", "0:abc", "*de"},
        {{"bcd", "abcx", "c"}, "abcd", "1:bcd", "a*"},
        {{"a", "aaab"}, "aaaa", "0:a,1:a,2:a,3:a", "****"},
        {{"a", "aaab"}, "aaaab", "0:a,1:aaab", "**"},
        // Invalid UTF-8 reads as U+FFFD, in words and texts alike.
        {{"\xFF"}, "a\xFE" "b", "1:\xEF\xBF\xBD", "a*b"},
    };
    for (const auto& c : cases) {
        const KeywordsTable table(c.words);
        EXPECT_EQ(texts(table.Find(c.text)), c.found) << c.text;
        EXPECT_EQ(texts(table.FindByScan(u16(c.text))), c.found) << c.text;
        // In the first row abc wins over ab at 1, then ab matches at 4, and a match becomes one
        // star whatever its length: xabcab gives x**.
        EXPECT_EQ(table.Replace(c.text, "*"), c.replaced) << c.text;
    }
}

TEST(KeywordsTable, ResultsCountUtf16Units) {
    const KeywordsTable table({"😀a", "é"});
    const auto found = table.Find("é😀a");
    ASSERT_TRUE(found.has_value());
    // é is two bytes but one UTF-16 unit; 😀 is a surrogate pair, so 😀a starts at 1 and is 3 units
    // long.
    EXPECT_EQ(*found, (std::vector<KeywordsTableResult>{{0, 1, "é"}, {1, 3, "😀a"}}));
}

TEST(KeywordsTable, EmptyTextOrNoMatchGivesNone) {
    const KeywordsTable table({"a"});
    EXPECT_FALSE(table.Find("").has_value());
    EXPECT_FALSE(table.Find("bcd").has_value());
    EXPECT_EQ(table.Replace("", "*"), "");
}

TEST(KeywordsTable, ReplaceWithEveryWordTheSamePattern) {
    const KeywordsTable table({"cat", "dog"});
    EXPECT_EQ(table.Replace("a cat and a dog", "<pet>"), "a <pet> and a <pet>");
    // Adjacent matches are both removed, and the outcome is an empty text, not the original.
    EXPECT_EQ(table.Replace("catdog", ""), "");
}

TEST(KeywordsTable, AddedLongerWordWinsFromThenOn) {
    KeywordsTable table({"ab"});
    EXPECT_EQ(texts(table.Find("abc")), "0:ab");
    table.AddKeyword("abc");
    EXPECT_EQ(texts(table.Find("abc")), "0:abc");
    EXPECT_EQ(texts(table.FindByScan(u16("abc"))), "0:abc");
    table.AddKeyword("");
    EXPECT_EQ(texts(table.Find("abc")), "0:abc");
}

TEST(KeywordsTable, FindTakesTheLongestWordEvenFromAnUnsortedList) {
    KeywordsTable table({"ab"});
    table.addKeyword("abc"); // the worker appends without sorting
    // The list is still in the order of adding, ab before abc, which is what makes the Find below
    // a real check that the longest word wins.
    EXPECT_EQ(*table.Keywords(u'a'), (std::vector<std::u16string>{u"ab", u"abc"}));
    EXPECT_EQ(texts(table.Find("abcd")), "0:abc");
    EXPECT_EQ(table.Replace("abcd", "*"), "*d");
}

TEST(KeywordsTable, ListsPerFirstUnitLongestFirst) {
    KeywordsTable table({"a", "abc", "ab", "b", "abc"});
    ASSERT_NE(table.Keywords(u'a'), nullptr);
    // Longest first, and a word given twice stays in the list twice.
    EXPECT_EQ(*table.Keywords(u'a'), (std::vector<std::u16string>{u"abc", u"abc", u"ab", u"a"}));
    EXPECT_EQ(*table.Keywords(u'b'), (std::vector<std::u16string>{u"b"}));
    EXPECT_EQ(table.Keywords(u'c'), nullptr);

    // The unsorted worker appends; AddKeyword sorts.
    const auto* list = table.addKeyword("b2c");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, (std::vector<std::u16string>{u"b", u"b2c"}));
    table.AddKeyword("b22c");
    EXPECT_EQ(*table.Keywords(u'b'), (std::vector<std::u16string>{u"b22c", u"b2c", u"b"}));
    EXPECT_EQ(table.addKeyword(""), nullptr);
    // A word whose first character is beyond U+FFFF is listed under its high surrogate.
    table.AddKeyword("😀");
    ASSERT_NE(table.Keywords(u'\xD83D'), nullptr);
}

TEST(KeywordsTable, SortFunAndIsKeyword) {
    // The result is the second length minus the first, 4 - 2 = 2 here, so a negative value puts a
    // longer first argument ahead. Equal lengths give 0 whatever the letters.
    EXPECT_EQ(KeywordsTable::SortFun(u"ab", u"abcd"), 2);
    EXPECT_EQ(KeywordsTable::SortFun(u"abcd", u"ab"), -2);
    EXPECT_EQ(KeywordsTable::SortFun(u"ab", u"cd"), 0);
    struct Case {
        std::u16string text;
        int pos;
        std::u16string word;
        bool want;
    };
    const Case cases[] = {
        {u"xabc", 1, u"abc", true}, {u"xabc", 1, u"abcd", false}, {u"xabc", 2, u"bc", true},
        {u"xabc", 0, u"ab", false}, {u"xabc", 4, u"a", false},    {u"xabc", -1, u"x", false},
    };
    // Positions outside the text (-1, or 4 in a text of 4 units) and words that run past its end
    // give false rather than an error.
    for (const auto& c : cases) EXPECT_EQ(KeywordsTable::isKeyword(c.text, c.pos, c.word), c.want);
}

TEST(KeywordsTable, AutomatonAndPlainScanAgreeOnRandomInputs) {
    // A small alphabet of one-, two-, three- and four-byte characters and a
    // byte that is not UTF-8, so that words share prefixes, nest and overlap
    // often; lists long enough to need states without a full row.
    const std::vector<std::string> alphabet{"a", "b", "c", "é", "你", "😀", "😁", "\xFF"};
    std::mt19937 rng(7);
    auto randomText = [&](std::size_t maxLength) {
        std::string out;
        const std::size_t n = rng() % (maxLength + 1);
        for (std::size_t i = 0; i < n; ++i) out += alphabet[rng() % alphabet.size()];
        return out;
    };
    for (int round = 0; round < 600; ++round) {
        std::vector<std::string> words;
        // Even rounds use up to 12 words and odd ones up to 60; every fourth round also allows
        // words of 8 characters instead of 4.
        const int count = 1 + static_cast<int>(rng() % (round % 2 == 0 ? 12 : 60));
        for (int i = 0; i < count; ++i) words.push_back(randomText(round % 4 == 1 ? 8 : 4));
        KeywordsTable table(words);
        // Adding after construction checks that the search takes up a word it was not built with.
        if (round % 3 == 0) table.AddKeyword(randomText(5));
        for (int t = 0; t < 5; ++t) {
            const std::string text = randomText(60);
            const auto fast = table.Find(text);
            EXPECT_EQ(fast, table.FindByScan(u16(text))) << text;
            std::string replaced;
            std::size_t start = 0;
            const std::u16string units = u16(text);
            // Rebuild the expected replacement from the matches: the units between two matches go
            // back to UTF-8 and a match becomes #. Words are made of whole characters, so a cut
            // does not split a surrogate pair, which utf16to8 would reject.
            for (const auto& r : fast.value_or(std::vector<KeywordsTableResult>{})) {
                std::string before;
                utf8::utf16to8(units.begin() + static_cast<long>(start), units.begin() + r.Pos,
                               std::back_inserter(before));
                replaced += before + "#";
                start = static_cast<std::size_t>(r.Pos + r.Length);
            }
            // With a match, bad bytes outside it are expected as U+FFFD, because this text is
            // rebuilt from units; without one, the original bytes are expected.
            std::string rest;
            utf8::utf16to8(units.begin() + static_cast<long>(start), units.end(), std::back_inserter(rest));
            // A text without occurrences comes back as it is.
            EXPECT_EQ(table.Replace(text, "#"), fast ? replaced + rest : text) << text;
        }
    }
}

} // namespace
} // namespace Tech::Vesk::Algo::String
