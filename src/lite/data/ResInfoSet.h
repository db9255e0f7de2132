#pragma once
// ResInfoSet: a resource manifest, entries keyed by name in the order their
// names were first added, with lookups by id, tag and name and a JSON array
// form. Game code compares a local manifest with a remote one through it.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lite/data/ResInfo.h"

namespace Tech::Vesk::Data {

/// A manifest of ResInfo entries by name.
class ResInfoSet {
public:
    /// Empty.
    ResInfoSet() = default;
    /// Empty, then Add(json).
    explicit ResInfoSet(std::string_view json) { Add(json); }
    /// Empty, then Add of each entry in order.
    explicit ResInfoSet(std::span<const std::shared_ptr<ResInfo>> infos);
    explicit ResInfoSet(const std::vector<std::shared_ptr<ResInfo>>& infos)
        : ResInfoSet(std::span<const std::shared_ptr<ResInfo>>(infos)) {}

    /// Stores `res` under its name, replacing an entry of that name in its
    /// place; a null entry is ignored and one without a name is logged and refused.
    void Add(std::shared_ptr<ResInfo> res);
    /// Adds the entries of a JSON array text, or the one entry of a JSON
    /// object text; any other text is logged.
    void Add(std::string_view json);

    /// The entry of that name, or null.
    std::shared_ptr<ResInfo> Get(std::string_view name) const;
    /// The first entry in map order whose Id is exactly `id`, or null.
    std::shared_ptr<ResInfo> GetById(std::string_view id) const;
    /// Every entry having at least one of the tags, each once, in map order.
    std::vector<std::shared_ptr<ResInfo>> FindWithTag(std::span<const std::string> tags) const;
    /// For each name in order its entry (repeated names repeat it); a name
    /// without entry is logged and skipped.
    std::vector<std::shared_ptr<ResInfo>> FindWithName(std::span<const std::string> names) const;
    /// All entries in map order.
    std::vector<std::shared_ptr<ResInfo>> AllRes() const;
    /// The map itself: (name, entry) pairs in map order.
    const std::vector<std::pair<std::string, std::shared_ptr<ResInfo>>>& ResMap() const noexcept { return entries_; }

    /// Removes the entry of that name when present.
    void Remove(std::string_view name);
    /// Removes every entry that FindWithTag(tags) returns.
    void RemoveWithTag(std::span<const std::string> tags);

    /// The JSON array of the entries' objects, in map order.
    nlohmann::json ToJson() const;
    /// Its compact JSON text.
    std::string ToString() const;
    /// Number of entries.
    int Count() const noexcept { return static_cast<int>(entries_.size()); }

private:
    std::vector<std::pair<std::string, std::shared_ptr<ResInfo>>> entries_;
    std::unordered_map<std::string, std::size_t> index_; ///< name -> position in entries_
};

} // namespace Tech::Vesk::Data
