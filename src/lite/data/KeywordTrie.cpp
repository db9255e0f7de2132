/*
 * Builds a byte trie whose nodes sit in one vector and link to each other by index, then walks it
 * to find the longest word at a position. The first byte is looked up in root_, and later bytes go
 * through child, which reads either a node's list or its table. Add creates the missing nodes, and
 * LongestAt only reads them.
 */
#include "lite/data/KeywordTrie.h"

namespace Tech::Vesk::Algo::String {

int KeywordTrie::child(int node, std::uint8_t b) const {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    if (n.table >= 0) return tables_[static_cast<std::size_t>(n.table)][b];
    for (const auto& [key, to] : n.next)
        if (key == b) return to;
    return -1;
}

void KeywordTrie::addChild(int node, std::uint8_t b, int to) {
    Node& n = nodes_[static_cast<std::size_t>(node)];
    // The list is filled even when a table exists, because LongestAt uses it to tell whether a
    // node has children. The seventh child triggers the table, which is filled from this list.
    n.next.emplace_back(b, to);
    if (n.table < 0 && n.next.size() > kListLimit) {
        n.table = static_cast<int>(tables_.size());
        tables_.emplace_back().fill(-1);
        for (const auto& [key, target] : n.next) tables_.back()[key] = target;
    } else if (n.table >= 0) {
        tables_[static_cast<std::size_t>(n.table)][b] = to;
    }
}

void KeywordTrie::Add(std::string_view word, int index, std::int32_t units) {
    // Reads the first byte unchecked, so the word must not be empty.
    auto first = static_cast<std::uint8_t>(word[0]);
    int node = root_[first];
    if (node < 0) {
        node = static_cast<int>(nodes_.size());
        nodes_.push_back(Node{-1, 1, 0, -1, {}});
        root_[first] = node;
    }
    for (std::size_t i = 1; i < word.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(word[i]);
        int next = child(node, b);
        if (next < 0) {
            next = static_cast<int>(nodes_.size());
            nodes_.push_back(Node{-1, static_cast<std::uint32_t>(i + 1), 0, -1, {}});
            addChild(node, b, next);
        }
        node = next;
    }
    Node& end = nodes_[static_cast<std::size_t>(node)];
    if (end.word < 0) {
        end.word = index;
        end.units = units;
    }
}

bool KeywordTrie::LongestAt(std::string_view text, std::size_t pos, Hit& hit) const {
    int node = root_[static_cast<std::uint8_t>(text[pos])];
    const Node* best = nullptr;
    std::size_t i = pos + 1;
    while (node >= 0) {
        const Node& n = nodes_[static_cast<std::size_t>(node)];
        // With "ab" and "abcd" added, "abcx" reaches the wordless node of "abc" and stops at "x",
        // so best is still "ab".
        if (n.word >= 0) best = &n;
        if (i >= text.size() || n.next.empty()) break;
        node = child(node, static_cast<std::uint8_t>(text[i]));
        ++i;
    }
    if (!best) return false;
    hit = Hit{best->word, best->depth, best->units};
    return true;
}

} // namespace Tech::Vesk::Algo::String
