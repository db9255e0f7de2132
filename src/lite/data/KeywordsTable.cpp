/*
 * Keeps a word list in two forms and searches texts with either. Every way of adding a word goes
 * through addWord, which makes it valid UTF-8 and appends it to a UTF-16 list, to words_ and to
 * wordUnits_. The automaton is then rebuilt from words_, so the word index in a match is also an
 * index into words_ and wordUnits_. Find and Replace make the text valid first and work from the
 * automaton's byte ranges, while FindByScan uses only the lists.
 */
#include "lite/data/KeywordsTable.h"

#include <algorithm>
#include <iterator>

#include <utf8cpp/utf8.h>

#include "lite/core/Text.h"
#include "lite/data/Utf16Units.h"
#include "lite/data/WordScan.h"

namespace Tech::Vesk::Algo::String {

namespace {

// Whether `text` is UTF-8: ASCII runs are skipped a word at a time, the
// runs between them are checked by utf8cpp (an ASCII byte never continues a
// sequence, so each such run must be whole characters).
bool isUtf8(std::string_view text) {
    using namespace Data::WordScan;
    const char* data = text.data();
    const std::size_t n = text.size();
    std::size_t pos = 0;
    while (pos < n) {
        pos = FindFirst(
            data, pos, n, [](std::uint64_t w) { return w & kHighBits; },
            [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
        if (pos == n) break;
        const std::size_t end = FindFirst(
            data, pos, n, [](std::uint64_t w) { return ~w & kHighBits; },
            [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
        if (!utf8::is_valid(data + pos, data + end)) return false;
        pos = end;
    }
    return true;
}

// Invalid UTF-8 is read as U+FFFD, as a UTF-16 conversion reads it.
std::string validUtf8(std::string_view text) {
    if (isUtf8(text)) return std::string(text);
    std::string out;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

std::u16string toUtf16(std::string_view valid) {
    std::u16string out;
    // The unchecked conversion does no validation, so the input must already have passed through
    // validUtf8.
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::string toUtf8(std::u16string_view units) {
    std::string out;
    utf8::utf16to8(units.begin(), units.end(), std::back_inserter(out));
    return out;
}

bool sortsBefore(const std::u16string& a, const std::u16string& b) { return KeywordsTable::SortFun(a, b) < 0; }

} // namespace

std::string KeywordsTableResult::ToString() const { return ToText(Pos) + ":" + Keyword; }

KeywordsTable::KeywordsTable(std::span<const std::string> words) {
    for (const std::string& word : words)
        if (!word.empty()) addWord(word);
    // Sorting waits until all words are in, so each list is sorted once and the automaton is built
    // once. The stable sort keeps words of equal length in the order they were added.
    for (auto& [first, list] : keywordsTable_) std::stable_sort(list.begin(), list.end(), sortsBefore);
    automaton_ = KeywordAutomaton(words_);
}

KeywordsTable::KeywordsTable(std::initializer_list<std::string_view> words) {
    for (std::string_view word : words)
        if (!word.empty()) addWord(word);
    for (auto& [first, list] : keywordsTable_) std::stable_sort(list.begin(), list.end(), sortsBefore);
    automaton_ = KeywordAutomaton(words_);
}

void KeywordsTable::AddKeyword(std::string_view word) {
    if (word.empty()) return;
    // Only this word's list can be out of order, so the others are not sorted again, but the
    // automaton is rebuilt from the whole of words_.
    std::vector<std::u16string>& list = addWord(word);
    std::stable_sort(list.begin(), list.end(), sortsBefore);
    automaton_ = KeywordAutomaton(words_);
}

const std::vector<std::u16string>* KeywordsTable::addKeyword(std::string_view word) {
    if (word.empty()) return nullptr;
    std::vector<std::u16string>& list = addWord(word);
    automaton_ = KeywordAutomaton(words_);
    // The list stays unsorted until a later AddKeyword sorts it. After adding "ab" and then "abc"
    // this way, FindByScan tries "ab" first and reports it in "abc", where Find reports "abc".
    return &list;
}

std::vector<std::u16string>& KeywordsTable::addWord(std::string_view word) {
    std::string valid = validUtf8(word);
    std::u16string units = toUtf16(valid);
    // Callers filter out empty words, so units[0] exists. A character outside the basic plane is
    // filed under its high surrogate, the unit FindByScan meets first.
    auto& list = keywordsTable_[units[0]];
    // words_ and wordUnits_ must grow together, since one match index reads both. The move comes
    // after toUtf16 has read the string.
    words_.push_back(std::move(valid));
    wordUnits_.push_back(static_cast<std::int32_t>(units.size()));
    list.push_back(std::move(units));
    return list;
}

const std::vector<std::u16string>* KeywordsTable::Keywords(char16_t first) const {
    auto it = keywordsTable_.find(first);
    return it == keywordsTable_.end() ? nullptr : &it->second;
}

int KeywordsTable::SortFun(std::u16string_view a, std::u16string_view b) {
    // The sizes are made signed before subtracting, so a longer first word gives a negative
    // result: "abc" against "ab" is 2 - 3 = -1.
    return static_cast<int>(b.size()) - static_cast<int>(a.size());
}

bool KeywordsTable::isKeyword(std::u16string_view text, int pos, std::u16string_view keyword) {
    // The fit is checked first because compare would shorten the range at the end of the text and
    // throw for a position past it.
    if (pos < 0 || static_cast<std::size_t>(pos) + keyword.size() > text.size()) return false;
    return text.compare(static_cast<std::size_t>(pos), keyword.size(), keyword) == 0;
}

std::optional<std::vector<KeywordsTableResult>> KeywordsTable::Find(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    // The text is copied only when it has to be repaired. It is not empty here, so an empty owned
    // means it was already valid and can be viewed directly; otherwise the view points into owned,
    // which must outlive it.
    const std::string owned = isUtf8(text) ? std::string() : validUtf8(text);
    const std::string_view valid = owned.empty() ? text : std::string_view(owned);
    const std::vector<KeywordAutomaton::Match> matches = automaton_.FindAll(valid);
    if (matches.empty()) return std::nullopt;
    std::vector<KeywordsTableResult> results;
    results.reserve(matches.size());
    // Positions in UTF-16 units, counted over the runs between matches.
    std::size_t counted = 0;
    std::int64_t units = 0;
    for (const KeywordAutomaton::Match& match : matches) {
        // For the word "ab" in "éab" the match begins at byte 2, but the two bytes before it count
        // as one unit, so Pos is 1.
        units += Data::Utf16Units(valid.substr(counted, match.begin - counted));
        const std::int32_t length = wordUnits_[match.word];
        results.push_back({static_cast<int>(units), length, words_[match.word]});
        units += length;
        counted = match.end;
    }
    return results;
}

std::string KeywordsTable::Replace(std::string_view text, std::string_view pattern) const {
    if (text.empty()) return std::string(text);
    const std::string owned = isUtf8(text) ? std::string() : validUtf8(text);
    const std::string_view valid = owned.empty() ? text : std::string_view(owned);
    const std::vector<KeywordAutomaton::Match> matches = automaton_.FindAll(valid);
    // Without a match the caller's bytes come back as they were. With one, the result is built
    // from the repaired text, so invalid bytes become U+FFFD.
    if (matches.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    for (const KeywordAutomaton::Match& match : matches) {
        // The pattern is inserted as given and is not searched for further words.
        out.append(valid.substr(start, match.begin - start)).append(pattern);
        start = match.end;
    }
    out.append(valid.substr(start));
    return out;
}

std::optional<std::vector<KeywordsTableResult>> KeywordsTable::FindByScan(std::u16string_view text) const {
    std::vector<KeywordsTableResult> results;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto it = keywordsTable_.find(text[pos]);
        bool matched = false;
        if (it != keywordsTable_.end()) {
            for (const std::u16string& word : it->second) {
                // The first word that fits wins, so list order decides between words that share a
                // start.
                if (isKeyword(text, static_cast<int>(pos), word)) {
                    results.push_back({static_cast<int>(pos), static_cast<int>(word.size()), toUtf8(word)});
                    pos += word.size();
                    matched = true;
                    break;
                }
            }
        }
        if (!matched) ++pos;
    }
    if (results.empty()) return std::nullopt;
    return results;
}

} // namespace Tech::Vesk::Algo::String
