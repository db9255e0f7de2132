/*
 * Entries live in a vector in insertion order, while index_ maps each key to its position there;
 * nothing is ever removed, so those positions stay valid.
 */
#include "lite/data/I18nTexts.h"

namespace Tech::Vesk::I18n {

bool I18nTexts::Set(std::string_view key, std::string text) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(text);
        return true;
    }
    // The size before the append is the new entry's position, so this comes before emplace_back.
    index_.emplace(std::string(key), entries_.size());
    entries_.emplace_back(std::string(key), std::move(text));
    return false;
}

const std::string* I18nTexts::Find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

std::vector<std::string> I18nTexts::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

} // namespace Tech::Vesk::I18n
