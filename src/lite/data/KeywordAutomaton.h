#pragma once
// KeywordAutomaton: finds the words of a list in UTF-8 text in one pass over
// its bytes, leftmost first, the longest word at a position, never
// overlapping: the results of trying, at each position in turn, every word
// longest first. For UTF-8 text and words these are the occurrences that the
// same scan over UTF-16 code units finds, since both can only match at
// character boundaries.
//
//   KeywordAutomaton words(std::vector<std::string>{"ab", "abc"});
//   words.FindAll("xabcab");   // {word 1, bytes 1..4}, {word 0, bytes 4..6}
//
// An Aho–Corasick automaton over byte classes (the bytes that occur in some
// word, and one class for all others). States near the root, which the
// search visits most, have a full row of next states; the deeper ones keep
// their own edges and fall back along their failure links. The rows take at
// most `denseBytes` (256 KiB by default, which holds every row of a thousand
// words of Latin letters and some Chinese).
//
// The search keeps the earliest-starting match seen so far and reports it
// once no word that starts at or before it can still be under way; it then
// resumes at the match's end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Algo::String {

/// Leftmost-longest multi-word search over bytes.
class KeywordAutomaton {
public:
    /// Room for the full rows of the states nearest the root.
    static constexpr std::size_t kDefaultDenseBytes = std::size_t{256} << 10;

    /// One occurrence: the index of its word in the list and its bytes.
    struct Match {
        std::uint32_t word = 0;
        std::size_t begin = 0;
        std::size_t end = 0; // exclusive
        friend bool operator==(const Match&, const Match&) = default;
    };

    /// Matches nothing.
    KeywordAutomaton();
    /// The automaton of `words`; empty words are left out, and a word listed
    /// twice is reported under its first index.
    explicit KeywordAutomaton(std::span<const std::string> words, std::size_t denseBytes = kDefaultDenseBytes);

    /// Every occurrence in `text`, in text order.
    std::vector<Match> FindAll(std::string_view text) const;

    /// Number of states, and how many of them have a full row.
    std::size_t States() const { return states_.size(); }
    std::size_t DenseStates() const { return dense_; }

private:
    struct State {
        std::uint32_t fail = 0;       // longest proper suffix that is a prefix of some word
        std::uint32_t depth = 0;      // bytes from the root
        std::uint32_t edgesBegin = 0; // own edges in edges_ (deep states only use them)
        std::uint32_t edgesEnd = 0;
        std::int32_t word = -1;        // longest word that ends here, or -1 ...
        std::uint32_t wordBytes = 0;   // ... and its length
    };
    struct Edge {
        std::uint32_t to = 0; // a transition (a place)
        std::uint8_t cls = 0;
    };

    // A transition names the next state by its place: for a state with a
    // row, the row's offset in rows_ (so a step is one add and one load);
    // for the others, rowsEnd_ + their rank among them. kWordEnds is set
    // when a word ends there, so the search reads the state itself only then.
    static constexpr std::uint32_t kWordEnds = 1u << 31;
    static constexpr std::uint32_t kPlaceMask = kWordEnds - 1;

    // The transition from the state with id `state`, as a place.
    std::uint32_t next(std::uint32_t state, std::uint8_t cls) const;
    std::uint32_t placeOf(std::uint32_t state) const {
        return state < dense_ ? state * rowWidth_ : rowsEnd_ + (state - dense_);
    }
    std::uint32_t stateAt(std::uint32_t place) const {
        return place < rowsEnd_ ? rows_[place + classes_] : dense_ + (place - rowsEnd_);
    }

    std::array<std::uint8_t, 256> classOf_{};
    std::uint32_t classes_ = 1;
    std::uint32_t rowWidth_ = 2;       // classes_ transitions, then the row's state id
    std::uint32_t dense_ = 1;          // states [0, dense_) have a row: BFS order puts the shallowest first
    std::uint32_t rowsEnd_ = 2;        // dense_ * rowWidth_
    std::vector<std::uint32_t> rows_;
    std::vector<State> states_;
    std::vector<Edge> edges_;
};

} // namespace Tech::Vesk::Algo::String
