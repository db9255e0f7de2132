/*
 * Answers reads from the sorted map cache_ and leaves storage to derived classes. Get, SetText and
 * the Has overload for several names build on the single-name lookups, which treat an empty name
 * as missing. SetText decides whether a change is needed and hands the work to the virtual Create.
 */
#include "lite/persist/source/ATextSource.h"

namespace Tech::Vesk::Persist::Source {

std::vector<std::string> ATextSource::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(cache_.size());
    for (const auto& entry : cache_) keys.push_back(entry.first);
    return keys;
}

bool ATextSource::Has(std::string_view name) const { return !name.empty() && cache_.find(name) != cache_.end(); }

std::vector<bool> ATextSource::Has(std::span<const std::string> names) const {
    std::vector<bool> found;
    found.reserve(names.size());
    for (const std::string& name : names) found.push_back(Has(name));
    return found;
}

std::optional<std::string> ATextSource::Get(std::string_view name) const {
    const std::string* text = Find(name);
    if (!text) return std::nullopt;
    return *text;
}

const std::string* ATextSource::Find(std::string_view name) const {
    if (name.empty()) return nullptr;
    const auto it = cache_.find(name);
    return it == cache_.end() ? nullptr : &it->second;
}

// An empty prefix matches every entry, so the whole map is copied. Entries arrive in ascending
// order, which makes end() the right hint for each insertion.
TextMap ATextSource::FindWithPrefix(std::string_view prefix) const {
    TextMap found;
    // Sorted by name, the entries with the prefix are one run from its lower bound.
    for (auto it = cache_.lower_bound(prefix); it != cache_.end() && it->first.starts_with(prefix); ++it)
        found.insert(found.end(), *it);
    return found;
}

void ATextSource::SetText(const std::string& name, std::string_view text) {
    const std::string* current = Find(name);
    // A missing name does not count as equal, so setting an empty text on it still reaches Create.
    if (current && *current == text && !IsUnwritten(name)) return;
    Create(name, std::string(text));
}

bool ATextSource::IsUnwritten(std::string_view) const { return false; }

} // namespace Tech::Vesk::Persist::Source
