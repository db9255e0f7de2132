#pragma once
// ScalableList: a duplicate-free list of handles that may change while it is
// walked.
//
//   ScalableList<std::shared_ptr<GameCmdChannel>> channels;
//   for (const auto& c : channels) c->OnFrame();   // c may remove itself, or others
//
// It is a ListenerCore (see there) keyed by the handles themselves:
//   - Add, Has and Remove cost O(1) whatever the length;
//   - a removal leaves a hole in place, so a walk never sees entries shift;
//     a walk skips the holes, so it never visits an entry removed before its
//     turn; entries added during a walk are not visited by it;
//   - the storage is compacted once it holds at least 32 slots of which at
//     most half are live; never while a walk runs, so a walk begun before a
//     removal never visits that entry, however many removals follow;
//   - Clear() ends the walks running over the list.
//
// T is a nullable handle (std::shared_ptr, a raw pointer): its empty value is
// never stored, `explicit operator bool` tells it apart, and `Hash` and `Eq`
// are the items' own hash and equality (identity for pointers). Main thread
// only: walks tolerate changes made by the code they call, not changes from
// other threads. A walk must not outlive its list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

#include "lite/core/ListenerCore.h"
#include "lite/core/TypeName.h"

namespace Tech::Vesk::Sys {

namespace detail {
// Logs "{0}.Count value error: {1}" for the list type `listType`.
void reportCountError(const std::type_info& listType, std::int32_t count);
} // namespace detail

template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<>>
class ScalableList;

/// A walk over a `ScalableList`, as described above. It holds a copy of the
/// entry it stands on, so `Current()` stays valid whatever the list does.
template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<>>
class ScalableListEnumerator {
    using Core = ListenerCore<T, std::identity, Hash, Eq>;

public:
    ScalableListEnumerator() = default;
    explicit ScalableListEnumerator(Core& core) : walk_(std::in_place, core) {}

    /// Moves to the next live entry among those the list held when the walk
    /// began; false at the end (also once the list has been cleared).
    bool MoveNext() {
        if (T* entry = walk_ ? walk_->Next() : nullptr) {
            current_ = *entry;
            return true;
        }
        current_ = T{};
        return false;
    }

    /// The entry reached by the last successful `MoveNext`, else empty.
    const T& Current() const { return current_; }
    /// Walks again from the first entry, up to the same end.
    void Reset() {
        if (walk_) walk_->Restart();
    }
    /// Ends the walk and drops the current entry.
    void Dispose() {
        current_ = T{};
        if (walk_) walk_->End();
    }

    /// Input iterator over the walk, for range-for.
    class Iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        explicit Iterator(ScalableListEnumerator walk) : walk_(std::move(walk)) { done_ = !walk_.MoveNext(); }
        const T& operator*() const { return walk_.Current(); }
        Iterator& operator++() {
            done_ = !walk_.MoveNext();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return done_; }

    private:
        ScalableListEnumerator walk_;
        bool done_ = true;
    };

private:
    std::optional<typename Core::Walk> walk_;
    T current_{};
};

/// Duplicate-free list of handles with holes; see the file comment.
template <class T, class Hash, class Eq>
class ScalableList {
    using Core = ListenerCore<T, std::identity, Hash, Eq>;

public:
    using Enumerator = ScalableListEnumerator<T, Hash, Eq>;

    /// Appends `item`; empty items and items already present are ignored.
    void Add(T item) {
        if (!item || core_.Contains(item)) return;
        core_.Append(std::move(item));
        ++count_;
    }

    /// Whether an entry equals `item`; false for an empty item.
    bool Has(const T& item) const { return item && core_.Contains(item); }

    /// Turns the entry equal to `item` into a hole; empty items are ignored.
    void Remove(const T& item) {
        if (!item) return;
        count_ -= static_cast<std::int32_t>(core_.RemoveAll(item));
        if (count_ < 0) {
            detail::reportCountError(typeid(*this), count_);
            core_.Clear();
            count_ = 0;
        }
    }

    /// Empties the list, which also ends the walks running over it.
    void Clear() {
        core_.Clear();
        count_ = 0;
    }

    /// Number of live entries.
    std::int32_t Count() const { return count_; }
    /// Sets the live count; for the owner's own bookkeeping (a negative count
    /// is repaired by the next `Remove`).
    void SetCount(std::int32_t count) { count_ = count; }
    /// Length of the storage, holes included.
    std::size_t BufferSize() const { return core_.SlotCount(); }

    /// A walk over the list.
    Enumerator GetEnumerator() const { return Enumerator(core_); }
    typename Enumerator::Iterator begin() const { return typename Enumerator::Iterator(GetEnumerator()); }
    std::default_sentinel_t end() const { return {}; }

    /// "<full type name>(Count=<Count>,Buffer=<storage length>)".
    std::string Dump() const {
        return QualifiedName(typeid(*this)) + "(Count=" + std::to_string(count_) +
               ",Buffer=" + std::to_string(core_.SlotCount()) + ")";
    }

private:
    // Walking a const list still records the walk.
    mutable Core core_;
    std::int32_t count_ = 0;
};

} // namespace Tech::Vesk::Sys
