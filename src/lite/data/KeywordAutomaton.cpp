#include "lite/data/KeywordAutomaton.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Tech::Vesk::Algo::String {

namespace {

// The word trie before it is laid out in breadth-first order.
struct TrieNode {
    std::vector<std::pair<std::uint8_t, std::uint32_t>> next; // (class, node)
    std::int32_t word = -1;
    std::uint32_t depth = 0;
};

} // namespace

KeywordAutomaton::KeywordAutomaton() : rows_(2, 0), states_(1) {}

KeywordAutomaton::KeywordAutomaton(std::span<const std::string> words, std::size_t denseBytes) {
    // Byte classes: each byte that occurs in a word has its own, all other
    // bytes share class 0 (when there are any).
    std::array<bool, 256> present{};
    for (const std::string& word : words)
        for (char c : word) present[static_cast<std::uint8_t>(c)] = true;
    const auto used = static_cast<std::uint32_t>(std::count(present.begin(), present.end(), true));
    const bool allUsed = used == 256;
    std::uint32_t cls = allUsed ? 0 : 1;
    for (std::size_t b = 0; b < 256; ++b)
        if (present[b]) classOf_[b] = static_cast<std::uint8_t>(cls++);
    classes_ = allUsed ? 256 : used + 1;

    std::vector<TrieNode> trie(1);
    for (std::size_t index = 0; index < words.size(); ++index) {
        std::uint32_t node = 0;
        for (char c : words[index]) {
            const std::uint8_t k = classOf_[static_cast<std::uint8_t>(c)];
            auto& next = trie[node].next;
            auto it = std::find_if(next.begin(), next.end(), [k](const auto& e) { return e.first == k; });
            if (it != next.end()) {
                node = it->second;
                continue;
            }
            const auto child = static_cast<std::uint32_t>(trie.size());
            next.emplace_back(k, child);
            trie.push_back(TrieNode{{}, -1, trie[node].depth + 1});
            node = child;
        }
        if (node != 0 && trie[node].word < 0) trie[node].word = static_cast<std::int32_t>(index);
    }

    // Breadth-first order: a state's failure target and parent come before it.
    // order: trie node of each state; id: state of each trie node; parent
    // and via: the state each state is reached from, and by which class.
    std::vector<std::uint32_t> order{0};
    std::vector<std::uint32_t> id(trie.size(), 0);
    std::vector<std::uint32_t> parent{0};
    std::vector<std::uint8_t> via{0};
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto& next = trie[order[i]].next;
        std::sort(next.begin(), next.end());
        for (const auto& [k, child] : next) {
            id[child] = static_cast<std::uint32_t>(order.size());
            order.push_back(child);
            parent.push_back(static_cast<std::uint32_t>(i));
            via.push_back(k);
        }
    }

    states_.resize(order.size());
    for (std::size_t s = 0; s < order.size(); ++s) {
        const TrieNode& node = trie[order[s]];
        State& state = states_[s];
        state.depth = node.depth;
        state.edgesBegin = static_cast<std::uint32_t>(edges_.size());
        for (const auto& [k, child] : node.next) edges_.push_back(Edge{id[child], k});
        state.edgesEnd = static_cast<std::uint32_t>(edges_.size());
        state.word = node.word;
        state.wordBytes = node.word >= 0 ? node.depth : 0;
    }

    if (states_.size() > kPlaceMask / 2) throw std::length_error("Too many keyword states");
    rowWidth_ = classes_ + 1;
    const std::size_t rowBytes = std::size_t{rowWidth_} * sizeof(std::uint32_t);
    dense_ = static_cast<std::uint32_t>(std::clamp<std::size_t>(denseBytes / rowBytes, 1, states_.size()));
    while (std::size_t{dense_} * rowWidth_ > kPlaceMask / 2) --dense_;
    rowsEnd_ = dense_ * rowWidth_;
    rows_.assign(rowsEnd_, 0);
    for (Edge& edge : edges_) edge.to = placeOf(edge.to);
    for (std::uint32_t s = 0; s < states_.size(); ++s) {
        State& state = states_[s];
        if (s != 0) {
            const std::uint32_t up = parent[s];
            // Marks are added last, so transitions are plain places here.
            state.fail = up == 0 ? 0 : stateAt(next(states_[up].fail, via[s]));
            // No own word: the longest word that ends here is a suffix's.
            if (state.word < 0) {
                state.word = states_[state.fail].word;
                state.wordBytes = states_[state.fail].wordBytes;
            }
        }
        if (s < dense_) {
            std::uint32_t* row = rows_.data() + placeOf(s);
            if (s != 0) std::copy_n(rows_.data() + placeOf(state.fail), classes_, row);
            for (std::uint32_t e = state.edgesBegin; e < state.edgesEnd; ++e) row[edges_[e].cls] = edges_[e].to;
            row[classes_] = s;
        }
    }
    auto mark = [this](std::uint32_t& to) {
        if (states_[stateAt(to)].word >= 0) to |= kWordEnds;
    };
    for (std::uint32_t s = 0; s < dense_; ++s) std::for_each(rows_.data() + placeOf(s), rows_.data() + placeOf(s) + classes_, mark);
    for (Edge& edge : edges_) mark(edge.to);
}

std::uint32_t KeywordAutomaton::next(std::uint32_t state, std::uint8_t cls) const {
    // The root has a row, so the walk along failure links ends.
    for (;;) {
        if (state < dense_) return rows_[placeOf(state) + cls];
        const State& s = states_[state];
        for (std::uint32_t e = s.edgesBegin; e < s.edgesEnd; ++e)
            if (edges_[e].cls == cls) return edges_[e].to;
        state = s.fail;
    }
}

std::vector<KeywordAutomaton::Match> KeywordAutomaton::FindAll(std::string_view text) const {
    std::vector<Match> found;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::uint32_t place = 0; // the root's row
    // The earliest-starting (then longest) match since the last one reported.
    Match best;
    bool pending = false;
    auto report = [&] {
        found.push_back(best);
        pending = false;
        i = best.end;
        place = 0;
    };
    for (;;) {
        while (i < n) {
            const std::uint8_t cls = classOf_[bytes[i]];
            const std::uint32_t to = place < rowsEnd_ ? rows_[place + cls] : next(stateAt(place), cls);
            place = to & kPlaceMask;
            ++i;
            if ((to & kWordEnds) == 0 && !pending) continue;
            const State& s = states_[stateAt(place)];
            // The state is the longest text before i that can still grow
            // into a word: once it starts after the best match, no word
            // that starts at or before that match can follow.
            if (pending && i - s.depth > best.begin) {
                report();
                continue;
            }
            if (s.word >= 0) {
                const std::size_t begin = i - s.wordBytes;
                if (!pending || begin <= best.begin) {
                    best = Match{static_cast<std::uint32_t>(s.word), begin, i};
                    pending = true;
                }
            }
        }
        if (!pending) return found;
        report();
    }
}

} // namespace Tech::Vesk::Algo::String
