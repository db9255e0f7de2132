#pragma once
// KeywordsTable: finds every occurrence of the words of a word list in a
// text, and replaces them. Matching is exact (case-sensitive, code unit by
// code unit), leftmost first, the longest word at a position first, never
// overlapping: after a match the scan resumes right after it. Positions and
// lengths count UTF-16 code units, as other builds of the system count them.
//
//   KeywordsTable table({"ab", "abc"});
//   table.Find("xabcab");          // 1:abc, 4:ab
//   table.Replace("xabcab", "*");  // "x**"
//
// Words are kept per first UTF-16 unit, longest first (the lists the plain
// scan walks), and in a byte automaton (KeywordAutomaton) that Find and
// Replace use: one pass over the text whatever the number of words. Adding
// a word rebuilds the automaton, so a table is best made with all its words.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lite/data/KeywordAutomaton.h"

namespace Tech::Vesk::Algo::String {

/// One occurrence of a word in a text.
struct KeywordsTableResult {
    int Pos = 0;         ///< index of the first character, in UTF-16 code units
    int Length = 0;      ///< length of the word, in UTF-16 code units
    std::string Keyword; ///< the word

    /// Pos in decimal, ":", then the word, e.g. "4:ab".
    std::string ToString() const;
    friend bool operator==(const KeywordsTableResult&, const KeywordsTableResult&) = default;
};

/// A fixed, growable word list to find in texts.
class KeywordsTable {
public:
    /// Adds every word in order, then sorts every list longest first.
    explicit KeywordsTable(std::span<const std::string> words);
    KeywordsTable(std::initializer_list<std::string_view> words);

    /// Adds `word` and re-sorts its list; nothing for an empty word.
    void AddKeyword(std::string_view word);
    /// Appends `word` to the list of its first character (creating it) and
    /// returns that list, unsorted; null for an empty word. A word added
    /// twice is held twice. Find still takes the longest word at a position.
    const std::vector<std::u16string>* addKeyword(std::string_view word);
    /// The words that start with `first`, longest first; null when none.
    const std::vector<std::u16string>* Keywords(char16_t first) const;

    /// length of b - length of a: sorts longer words first.
    static int SortFun(std::u16string_view a, std::u16string_view b);
    /// Whether `keyword` fits into `text` from `pos` and equals it there unit by unit.
    static bool isKeyword(std::u16string_view text, int pos, std::u16string_view keyword);

    /// Every occurrence in text order; none for an empty text and when nothing matches.
    std::optional<std::vector<KeywordsTableResult>> Find(std::string_view text) const;
    /// `text` with every occurrence replaced by `pattern`; unchanged when there is none.
    std::string Replace(std::string_view text, std::string_view pattern) const;
    /// The plain scan over the lists: at each position try the words of its
    /// first character in list order. The same results as Find, for UTF-16
    /// text, while every list is sorted (all but right after addKeyword).
    std::optional<std::vector<KeywordsTableResult>> FindByScan(std::u16string_view text) const;

private:
    std::vector<std::u16string>& addWord(std::string_view word); // word not empty

    std::unordered_map<char16_t, std::vector<std::u16string>> keywordsTable_;
    std::vector<std::string> words_;       // in the order added, valid UTF-8
    std::vector<std::int32_t> wordUnits_;  // their lengths in UTF-16 units
    KeywordAutomaton automaton_;
};

} // namespace Tech::Vesk::Algo::String
