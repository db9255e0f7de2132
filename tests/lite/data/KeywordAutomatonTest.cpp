/*
 * Compares KeywordAutomaton with a slow reference scan over random bytes, then pins down its
 * limits by hand. Both must give the same leftmost, longest, non-overlapping matches, as word
 * index, start and end in bytes. The automaton takes a byte budget for full rows, and the tests
 * show that the budget changes the number of such rows but not the matches found.
 */
#include "lite/data/KeywordAutomaton.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace Tech::Vesk::Algo::String {
namespace {

using Match = KeywordAutomaton::Match;

// Every word tried at every position, longest first: the rule the
// automaton must keep, over bytes.
std::vector<Match> plainScan(const std::vector<std::string>& words, std::string_view text) {
    std::vector<Match> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        int best = -1;
        for (std::size_t w = 0; w < words.size(); ++w) {
            const std::string& word = words[w];
            // Near the end of the text substr returns fewer bytes than asked, so a word that would
            // run past the end compares unequal. Empty words are skipped because they would match
            // everywhere without moving pos.
            if (word.empty() || text.substr(pos, word.size()) != word) continue;
            // Strictly longer, so that of two equal words the one listed first stays the best.
            if (best < 0 || word.size() > words[static_cast<std::size_t>(best)].size()) best = static_cast<int>(w);
        }
        if (best < 0) {
            ++pos;
            continue;
        }
        const std::size_t end = pos + words[static_cast<std::size_t>(best)].size();
        out.push_back(Match{static_cast<std::uint32_t>(best), pos, end});
        pos = end;
    }
    return out;
}

TEST(KeywordAutomaton, EveryRowBudgetFindsWhatThePlainScanFinds) {
    // Bytes from a small set so that words nest and overlap; every budget,
    // from a row for the root alone to rows for every state.
    const std::string bytes = "aab\\xC3\\xA9\\xFF";
    // A fixed seed gives the same words and texts on each run, so a failure can be repeated.
    std::mt19937 rng(99);
    auto randomBytes = [&](std::size_t maxLength) {
        std::string out(rng() % (maxLength + 1), ' ');
        for (char& c : out) c = bytes[rng() % bytes.size()];
        return out;
    };
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> words(1 + rng() % 30);
        for (std::string& word : words) word = randomBytes(6);
        const std::string text = randomBytes(80);
        const std::vector<Match> expected = plainScan(words, text);
        for (std::size_t budget : {std::size_t{0}, std::size_t{64}, std::size_t{512}, KeywordAutomaton::kDefaultDenseBytes}) {
            const KeywordAutomaton automaton(words, budget);
            EXPECT_EQ(automaton.FindAll(text), expected) << "budget " << budget << " text " << text;
        }
    }
}

TEST(KeywordAutomaton, RowsStayWithinTheBudget) {
    const std::vector<std::string> words{"alpha", "beta", "gamma", "delta"};
    EXPECT_EQ(KeywordAutomaton(words, 0).DenseStates(), 1u);
    const KeywordAutomaton all(words);
    EXPECT_EQ(all.DenseStates(), all.States());
    EXPECT_EQ(all.States(), 1u + 5 + 4 + 5 + 5 - 0); // no shared prefixes
}

TEST(KeywordAutomaton, WordsOverEveryByteValue) {
    // All 256 bytes occur, so no byte falls into a class of its own.
    std::vector<std::string> words;
    for (int b = 0; b < 256; b += 2) words.push_back(std::string{static_cast<char>(b), static_cast<char>(b + 1)});
    const KeywordAutomaton automaton(words);
    const std::string text{'\x00', '\x01', '\x01', '\xFE', '\xFF', '\x7F'};
    // Word b / 2 is the byte pair b, b + 1, so 00 01 is word 0 and FE FF is word 127. The second
    // 01 is odd and starts no word, and neither does the final 7F.
    EXPECT_EQ(automaton.FindAll(text), (std::vector<Match>{{0, 0, 2}, {127, 3, 5}}));
    EXPECT_EQ(automaton.FindAll(text), plainScan(words, text));
}

TEST(KeywordAutomaton, NoWordsOrEmptyWordsMatchNothing) {
    EXPECT_TRUE(KeywordAutomaton().FindAll("anything").empty());
    const std::vector<std::string> empty{"", ""};
    EXPECT_TRUE(KeywordAutomaton(empty).FindAll("anything").empty());
}

TEST(KeywordAutomaton, AWordListedTwiceKeepsItsFirstIndex) {
    const std::vector<std::string> words{"ab", "x", "ab"};
    // Word 2 repeats word 0, so the match at 3 to 5 is reported with index 0.
    EXPECT_EQ(KeywordAutomaton(words).FindAll("abxab"), (std::vector<Match>{{0, 0, 2}, {1, 2, 3}, {0, 3, 5}}));
}

} // namespace
} // namespace Tech::Vesk::Algo::String
