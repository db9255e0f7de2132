// ResInfoSet: the manifest map (its JSON array form is in ResInfoJson.cpp).
#include "lite/data/ResInfoSet.h"

#include <algorithm>

#include "lite/log/Log.h"

namespace Tech::Vesk::Data {

using Logger::Log;

ResInfoSet::ResInfoSet(std::span<const std::shared_ptr<ResInfo>> infos) {
    for (const auto& res : infos) Add(res);
}

// Each name has one slot in entries_, and index_ holds that slot's position; both must change
// together. The key is a copy taken here, so changing the entry's Name later does not move it to
// another key.
void ResInfoSet::Add(std::shared_ptr<ResInfo> res) {
    if (!res) return;
    if (!res->Name || res->Name->empty()) {
        Log::Error("ResInfo's name is empty : \n " + res->ToString());
        return;
    }
    const std::string& name = *res->Name;
    if (const auto it = index_.find(name); it != index_.end()) {
        // Only the pointer is exchanged, so the position and the index stay valid.
        entries_[it->second].second = std::move(res);
        return;
    }
    // The size before the append is the position the new entry will get, so the index is filled
    // first.
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, std::move(res));
}

std::shared_ptr<ResInfo> ResInfoSet::Get(std::string_view name) const {
    const auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : entries_[it->second].second;
}

// Scans the entries, as only names are indexed. An entry whose Id is none matches nothing, not
// even an empty id.
std::shared_ptr<ResInfo> ResInfoSet::GetById(std::string_view id) const {
    for (const auto& [name, res] : entries_)
        if (res->Id && *res->Id == id) return res;
    return nullptr;
}

std::vector<std::shared_ptr<ResInfo>> ResInfoSet::FindWithTag(std::span<const std::string> tags) const {
    std::vector<std::shared_ptr<ResInfo>> found;
    for (const auto& [name, res] : entries_)
        if (std::any_of(tags.begin(), tags.end(), [&res](const std::string& tag) { return res->HasTag(tag); }))
            found.push_back(res);
    return found;
}

std::vector<std::shared_ptr<ResInfo>> ResInfoSet::FindWithName(std::span<const std::string> names) const {
    std::vector<std::shared_ptr<ResInfo>> found;
    for (const std::string& name : names) {
        if (auto res = Get(name)) found.push_back(std::move(res));
        else Log::Error("Cannot find ResInfo : " + name);
    }
    return found;
}

std::vector<std::shared_ptr<ResInfo>> ResInfoSet::AllRes() const {
    std::vector<std::shared_ptr<ResInfo>> all;
    all.reserve(entries_.size());
    for (const auto& entry : entries_) all.push_back(entry.second);
    return all;
}

void ResInfoSet::Remove(std::string_view name) {
    const auto it = index_.find(std::string(name));
    if (it == index_.end()) return;
    // The position is taken from the index entry, so that entry may be erased only afterwards.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    index_.erase(it);
    // Erasing moves each later entry down by one, so the positions are written anew: removing a
    // from a, b, c leaves b at 0 and c at 1.
    for (std::size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].first] = i;
}

void ResInfoSet::RemoveWithTag(std::span<const std::string> tags) {
    // By map position, not by the entries' names, which callers may have changed since.
    std::erase_if(entries_, [&tags](const auto& entry) {
        return std::any_of(tags.begin(), tags.end(), [&entry](const std::string& tag) { return entry.second->HasTag(tag); });
    });
    // Several slots may have gone at once, so the index is rebuilt whole. Names in entries_ are
    // unique, so emplace drops none.
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

} // namespace Tech::Vesk::Data
