// Keyword tables: Find and Replace (the byte automaton over UTF-8) against a
// plain scan over UTF-16 code units that tries every word at every
// position, longest first.
//
// Input: words (one per line) 0x1E replacement 0x1E text.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/data/KeywordsTable.h"
#include "lite/data/utils/TextEncoding.h"

using namespace Tech::Vesk;
using Algo::String::KeywordsTable;
using Algo::String::KeywordsTableResult;
using Fuzz::Check;
using Fuzz::Quoted;
using Utils::TextEncoding;

namespace {

using Results = std::optional<std::vector<KeywordsTableResult>>;

// A keyword in the two forms the check needs: UTF-16 units to match with, and valid UTF-8 text to
// compare with a result's text.
struct Word {
    std::u16string units;
    std::string text;
};

// Takes the longest word at the leftmost position and resumes behind it, so occurrences never
// overlap. With words "ab" and "abc", the text "xabcab" gives "abc" at 1, then "ab" at 4. No word
// may be empty: a match of length 0 would leave pos where it is and the loop would not end.
Results scanPlainly(const std::vector<Word>& words, const std::u16string& text) {
    std::vector<KeywordsTableResult> found;
    for (std::size_t pos = 0; pos < text.size();) {
        const Word* best = nullptr;
        for (const Word& word : words)
            if (pos + word.units.size() <= text.size() && text.compare(pos, word.units.size(), word.units) == 0 &&
                (!best || word.units.size() > best->units.size()))
                best = &word;
        if (!best) {
            ++pos;
            continue;
        }
        found.push_back({static_cast<int>(pos), static_cast<int>(best->units.size()), best->text});
        pos += best->units.size();
    }
    if (found.empty()) return std::nullopt;
    return found;
}

std::string show(const Results& results) {
    if (!results) return "none";
    std::string out;
    for (const auto& r : *results) out += Quoted(r.ToString()) + fmt::format("/{} ", r.Length);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::FuzzInput input(data, size);
    const std::string_view wordList = input.Part();
    const std::string_view pattern = input.Part();
    const std::string_view text = input.Rest();

    std::vector<std::string> given;
    // min turns a missing LF into the end of the list, and start then passes that end and stops
    // the loop. "a\n" yields "a" and an empty word; an empty list yields one empty word, so given
    // always has an element.
    for (std::size_t start = 0; start <= wordList.size();) {
        const std::size_t lf = std::min(wordList.find('\n', start), wordList.size());
        given.emplace_back(wordList.substr(start, lf - start));
        start = lf + 1;
    }
    std::vector<Word> words;
    for (const std::string& w : given) {
        // Only the plain scan drops empty words; the table still receives them and has to find the
        // same without them.
        if (w.empty()) continue;
        // Results are expected to carry the repaired word, not the raw bytes of the input.
        const std::string valid = TextEncoding::ValidUtf8(w);
        words.push_back({TextEncoding::ToUtf16(valid), valid});
    }

    // Half the words through the constructor, the rest added one by one.
    const std::size_t half = given.size() / 2;
    KeywordsTable table(std::span<const std::string>(given.data(), half));
    for (std::size_t i = half; i < given.size(); ++i) table.AddKeyword(given[i]);

    // Positions and lengths count these units, not bytes: a word after one four-byte character
    // starts at 2.
    const std::u16string units = TextEncoding::ToUtf16(text);
    const Results expected = text.empty() ? std::nullopt : scanPlainly(words, units);
    const Results found = table.Find(text);
    Check(found == expected, "Find(" + Quoted(text) + ") gave " + show(found) + "instead of " + show(expected));
    Check(table.FindByScan(units) == expected, "FindByScan(" + Quoted(text) + ") gave " + show(table.FindByScan(units)));

    const std::string replaced = table.Replace(text, pattern);
    if (!expected) {
        // Without an occurrence the original bytes must come back, even those that are not valid
        // UTF-8.
        Check(replaced == text, "Replace changed a text without occurrences: " + Quoted(text));
    } else {
        std::string want;
        std::size_t start = 0;
        for (const KeywordsTableResult& r : *expected) {
            // Pos indexes the UTF-16 units, so the text between occurrences is cut there and
            // converted back. For "xaby" with word "ab", "x" is copied, the replacement follows,
            // and start becomes 3 for the tail "y".
            want += TextEncoding::FromUtf16(std::u16string_view(units).substr(start, static_cast<std::size_t>(r.Pos) - start));
            want += pattern;
            start = static_cast<std::size_t>(r.Pos + r.Length);
        }
        want += TextEncoding::FromUtf16(std::u16string_view(units).substr(start));
        Check(replaced == want, "Replace(" + Quoted(text) + ", " + Quoted(pattern) + ") gave " + Quoted(replaced) +
                                    " instead of " + Quoted(want));
    }
    return 0;
}
