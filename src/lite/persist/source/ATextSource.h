#pragma once
// ATextSource: named save texts kept in memory, with write-through
// operations that concrete sources implement. Used from one thread (the
// main thread); takes no locks.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Persist::Source {

/// Name → text, sorted by name.
using TextMap = std::map<std::string, std::string, std::less<>>;

/// Abstract text source: an in-memory map from name to text.
class ATextSource {
public:
    virtual ~ATextSource() = default;

    /// All current values by name (created empty).
    const TextMap& Cache() const { return cache_; }

    /// All names, in the map's order.
    std::vector<std::string> Keys() const;
    /// False for an empty name; else whether the name is present.
    bool Has(std::string_view name) const;
    /// One Has result per name, in order.
    std::vector<bool> Has(std::span<const std::string> names) const;
    /// The stored text; none for an empty or missing name.
    std::optional<std::string> Get(std::string_view name) const;
    /// The stored text without a copy (valid until the entry changes); null
    /// for an empty or missing name.
    const std::string* Find(std::string_view name) const;
    /// A new map of every entry whose name begins with `prefix`.
    TextMap FindWithPrefix(std::string_view prefix) const;

    /// Adds or replaces the entry (none text: refused with an error line).
    virtual void Create(const std::string& name, const std::optional<std::string>& text) = 0;
    /// Replaces an existing entry; a missing name is ignored.
    virtual void Update(const std::string& name, const std::optional<std::string>& text) = 0;
    /// Removes the entry.
    virtual void Delete(const std::string& name) = 0;
    /// Stores `text` as Create does, unless it equals the current text and
    /// has reached storage (IsUnwritten is false); PropsSaveData's setters
    /// come here. A source may do this in one lookup of its map.
    virtual void SetText(const std::string& name, std::string_view text);
    /// Whether the value of `name` has not reached storage because its last
    /// write failed; PropsSaveData then writes it again even when unchanged.
    virtual bool IsUnwritten(std::string_view name) const;

protected:
    ATextSource() = default;
    ATextSource(const ATextSource&) = default;
    ATextSource& operator=(const ATextSource&) = default;

    TextMap cache_;
};

} // namespace Tech::Vesk::Persist::Source
