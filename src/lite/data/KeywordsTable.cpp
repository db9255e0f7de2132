#include "lite/data/KeywordsTable.h"

#include <algorithm>
#include <iterator>

#include <utf8cpp/utf8.h>

#include "lite/core/Text.h"

namespace Tech::Vesk::Algo::String {

namespace {

// Invalid UTF-8 is read as U+FFFD, as a UTF-16 conversion reads it.
std::string validUtf8(std::string_view text) {
    if (utf8::is_valid(text.begin(), text.end())) return std::string(text);
    std::string out;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

std::u16string toUtf16(std::string_view valid) {
    std::u16string out;
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::string toUtf8(std::u16string_view units) {
    std::string out;
    utf8::utf16to8(units.begin(), units.end(), std::back_inserter(out));
    return out;
}

// UTF-16 units a byte adds when the scan steps over it.
constexpr std::int32_t unitsOf(std::uint8_t b) {
    if ((b & 0xC0) == 0x80) return 0;
    return b >= 0xF0 ? 2 : 1;
}

bool sortsBefore(const std::u16string& a, const std::u16string& b) { return KeywordsTable::SortFun(a, b) < 0; }

} // namespace

std::string KeywordsTableResult::ToString() const { return ToText(Pos) + ":" + Keyword; }

KeywordsTable::KeywordsTable(std::span<const std::string> words) {
    for (const std::string& word : words) addKeyword(word);
    for (auto& [first, list] : keywordsTable_) std::stable_sort(list.begin(), list.end(), sortsBefore);
}

KeywordsTable::KeywordsTable(std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) addKeyword(word);
    for (auto& [first, list] : keywordsTable_) std::stable_sort(list.begin(), list.end(), sortsBefore);
}

void KeywordsTable::AddKeyword(std::string_view word) {
    if (word.empty()) return;
    std::vector<std::u16string>& list = addWord(word);
    std::stable_sort(list.begin(), list.end(), sortsBefore);
}

const std::vector<std::u16string>* KeywordsTable::addKeyword(std::string_view word) {
    if (word.empty()) return nullptr;
    return &addWord(word);
}

std::vector<std::u16string>& KeywordsTable::addWord(std::string_view word) {
    std::string valid = validUtf8(word);
    std::u16string units = toUtf16(valid);
    auto& list = keywordsTable_[units[0]];
    trie_.Add(valid, static_cast<int>(words_.size()), static_cast<std::int32_t>(units.size()));
    words_.push_back(std::move(valid));
    list.push_back(std::move(units));
    return list;
}

const std::vector<std::u16string>* KeywordsTable::Keywords(char16_t first) const {
    auto it = keywordsTable_.find(first);
    return it == keywordsTable_.end() ? nullptr : &it->second;
}

int KeywordsTable::SortFun(std::u16string_view a, std::u16string_view b) {
    return static_cast<int>(b.size()) - static_cast<int>(a.size());
}

bool KeywordsTable::isKeyword(std::u16string_view text, int pos, std::u16string_view keyword) {
    if (pos < 0 || static_cast<std::size_t>(pos) + keyword.size() > text.size()) return false;
    return text.compare(static_cast<std::size_t>(pos), keyword.size(), keyword) == 0;
}

// Calls onHit(bytePos, unitPos, hit) for every occurrence in `text` (valid UTF-8).
template <class F>
bool KeywordsTable::scan(std::string_view text, F&& onHit) const {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t pos = 0;
    std::int32_t units = 0;
    bool any = false;
    KeywordTrie::Hit hit;
    while (pos < n) {
        const std::uint8_t b = data[pos];
        if (trie_.Starts(b) && trie_.LongestAt(text, pos, hit)) {
            onHit(pos, units, hit);
            any = true;
            pos += hit.bytes;
            units += hit.units;
        } else {
            units += unitsOf(b);
            ++pos;
        }
    }
    return any;
}

std::optional<std::vector<KeywordsTableResult>> KeywordsTable::Find(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    const std::string owned = utf8::is_valid(text.begin(), text.end()) ? std::string() : validUtf8(text);
    const std::string_view valid = owned.empty() ? text : std::string_view(owned);
    std::vector<KeywordsTableResult> results;
    scan(valid, [&](std::size_t, std::int32_t unitPos, const KeywordTrie::Hit& hit) {
        results.push_back({unitPos, hit.units, words_[static_cast<std::size_t>(hit.word)]});
    });
    if (results.empty()) return std::nullopt;
    return results;
}

std::string KeywordsTable::Replace(std::string_view text, std::string_view pattern) const {
    if (text.empty()) return std::string(text);
    const std::string owned = utf8::is_valid(text.begin(), text.end()) ? std::string() : validUtf8(text);
    const std::string_view valid = owned.empty() ? text : std::string_view(owned);
    std::string out;
    std::size_t start = 0;
    const bool any = scan(valid, [&](std::size_t bytePos, std::int32_t, const KeywordTrie::Hit& hit) {
        out.append(valid.substr(start, bytePos - start)).append(pattern);
        start = bytePos + hit.bytes;
    });
    if (!any) return std::string(text);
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
