#pragma once
// OrderedTextMap: a map from owned text to `V` that keeps its entries in the
// order they were added and finds them through a flat index.
//
//   OrderedTextMap<int> scores;
//   scores.Emplace("Hit", 3);
//   if (int* score = scores.Find(std::string_view("Hit"))) ++*score;
//   for (const auto& [name, score] : scores) ...   // in the order added
//
// The index is open addressing over a power-of-two table, at most half
// full, probed linearly; a slot holds an entry's position and the high half
// of its hash. A lookup costs one TextHash, a mask (no division, no node to
// chase) and, almost always, one comparison of bytes: what a message send
// pays to find its name.
//
// Entries live in one vector, so adding may move them: hold `V` by pointer
// (std::unique_ptr) when its address must stay. Erasing is O(n), since it
// closes the gap and rebuilds the index; the keys this map is made for are
// added often and erased rarely.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lite/core/TextHash.h"

namespace Tech::Vesk {

template <class V>
class OrderedTextMap {
public:
    struct Entry {
        std::string key;
        V value;
    };

    /// The value of `key`, or null.
    V* Find(std::string_view key) { return const_cast<V*>(std::as_const(*this).Find(key)); }
    const V* Find(std::string_view key) const {
        const std::ptrdiff_t at = positionOf(key, TextHash{}(key));
        return at < 0 ? nullptr : &entries_[static_cast<std::size_t>(at)].value;
    }

    /// The value of `key`, made from `args` and added last when absent; the
    /// flag tells whether it was added.
    template <class... Args>
    std::pair<V*, bool> Emplace(std::string_view key, Args&&... args) {
        const std::size_t hash = TextHash{}(key);
        if (const std::ptrdiff_t at = positionOf(key, hash); at >= 0)
            return {&entries_[static_cast<std::size_t>(at)].value, false};
        if ((entries_.size() + 1) * 2 > slots_.size()) reindex(slots_.empty() ? kFirstSlots : slots_.size() * 2);
        entries_.push_back(Entry{std::string(key), V(std::forward<Args>(args)...)});
        place(hash, entries_.size() - 1);
        return {&entries_.back().value, true};
    }

    /// Removes `key`'s entry; false when there is none. Later entries move up.
    bool Erase(std::string_view key) {
        const std::ptrdiff_t at = positionOf(key, TextHash{}(key));
        if (at < 0) return false;
        entries_.erase(entries_.begin() + at);
        reindex(slots_.size());
        return true;
    }

    /// Removes every entry.
    void Clear() {
        entries_.clear();
        slots_.clear();
    }

    /// Removes every entry and hands them over, in the order added.
    std::vector<Entry> TakeAll() {
        std::vector<Entry> taken = std::move(entries_);
        Clear();
        return taken;
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    /// The entries in the order added.
    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }

private:
    static constexpr std::size_t kFirstSlots = 8;

    struct Slot {
        std::uint32_t position = 0;  // 1 + the entry's position; 0: empty
        std::uint32_t tag = 0;       // the high half of the entry's hash
    };

    static std::uint32_t tagOf(std::size_t hash) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32);
    }

    std::ptrdiff_t positionOf(std::string_view key, std::size_t hash) const {
        if (slots_.empty()) return -1;
        const std::size_t mask = slots_.size() - 1;
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot slot = slots_[i];
            if (slot.position == 0) return -1;
            if (slot.tag == tag && TextEqual{}(entries_[slot.position - 1].key, key)) return slot.position - 1;
        }
    }

    void place(std::size_t hash, std::size_t position) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash & mask;
        while (slots_[i].position != 0) i = (i + 1) & mask;
        slots_[i] = Slot{static_cast<std::uint32_t>(position + 1), tagOf(hash)};
    }

    // A fresh index of `slotCount` slots (a power of two) over the entries.
    void reindex(std::size_t slotCount) {
        std::vector<Slot> fresh(slotCount);
        slots_.swap(fresh);
        for (std::size_t at = 0; at < entries_.size(); ++at) place(TextHash{}(entries_[at].key), at);
    }

    std::vector<Entry> entries_;
    std::vector<Slot> slots_;  // empty while nothing was ever added since the last Clear
};

} // namespace Tech::Vesk
