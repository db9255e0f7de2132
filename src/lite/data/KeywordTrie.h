#pragma once
// KeywordTrie: the words of a KeywordsTable as a byte trie over their UTF-8
// form, answering "the longest word that starts here" in one walk. For
// UTF-8 text this is the same word the longest-first scan over UTF-16 code
// units finds, since matches can only start at character boundaries.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Tech::Vesk::Algo::String {

/// Byte trie of words with their UTF-16 lengths.
class KeywordTrie {
public:
    /// The longest word at a position: its index, byte length and UTF-16 length.
    struct Hit {
        int word = -1;
        std::uint32_t bytes = 0;
        std::int32_t units = 0;
    };

    KeywordTrie() { root_.fill(-1); }

    /// Adds `word` (not empty) under index `word`; a word already present keeps its first index.
    void Add(std::string_view word, int index, std::int32_t units);
    /// Whether any word starts with byte `b`.
    bool Starts(std::uint8_t b) const { return root_[b] >= 0; }
    /// The longest word that `text` has at byte `pos`; false when none.
    bool LongestAt(std::string_view text, std::size_t pos, Hit& hit) const;

private:
    // Nodes with few children search a short list; wider ones get a table.
    static constexpr std::size_t kListLimit = 6;
    struct Node {
        int word = -1;
        std::uint32_t depth = 0;
        std::int32_t units = 0;
        int table = -1; // index into tables_, or -1
        std::vector<std::pair<std::uint8_t, int>> next;
    };
    int child(int node, std::uint8_t b) const;
    void addChild(int node, std::uint8_t b, int to);

    std::array<int, 256> root_;
    std::vector<Node> nodes_;
    std::vector<std::array<int, 256>> tables_;
};

} // namespace Tech::Vesk::Algo::String
