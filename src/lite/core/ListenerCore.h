#pragma once
// ListenerCore: the one list under every listener list of the framework:
// CallbackList, EventSource, ScalableList, and each message name of a
// MsgDispatcher.
//
//   using Core = ListenerCore<Callback, DelegateKeyOf, DelegateKeyHash>;
//   Core core;
//   core.Append(callback);
//   for (Core::Walk walk(core); Callback* c = walk.Next();) (*c)();
//
// Order and identity
//   - Entries stay in the order they were added. Each entry has a key (its
//     identity); an index from key to slot makes append, find and remove
//     cost O(1). Entries with equal keys form a stack, newest on top, so
//     "the most recently added equal entry" is O(1) too.
// Walks
//   - A walk visits the entries that were present when it began and have
//     not been removed since, in order. Walks may nest.
//   - Removal while any walk runs only marks the entry: no walk visits it
//     again, and the entry itself (the delegate, the handler) is released when
//     the outermost walk ends. So a callee may remove itself while it runs,
//     and may remove a later entry and then delete that entry's object.
//   - Additions are appended behind the running walks; walks begun later see
//     them.
//   - The storage never moves entries while a walk runs; it is compacted
//     (removed slots dropped) once it holds at least 32 slots of which at most
//     half are live, and after a Clear, when no walk runs.
// Releasing an entry runs its destructor, which may change this list again;
// that always happens after the list is consistent.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tech::Vesk {

/// Ordered entries with an identity index; see the file comment. `KeyOf`
/// gives an entry's key; `Hash` and `Eq` work on keys.
template <class T, class KeyOf, class Hash, class Eq = std::equal_to<>>
class ListenerCore {
public:
    using Key = std::remove_cvref_t<std::invoke_result_t<const KeyOf&, const T&>>;

    ListenerCore() = default;
    /// A copy holds the live entries, in order, in storage of its own.
    ListenerCore(const ListenerCore& other) {
        for (const Slot& slot : other.slots_)
            if (!slot.removed) Append(slot.item);
    }
    ListenerCore& operator=(const ListenerCore& other) {
        if (this != &other) {
            ListenerCore copy(other);
            swapStorage(copy);
        }
        return *this;
    }

    /// Appends `item` after every entry; walks already running do not see it.
    void Append(T item) {
        const auto slot = static_cast<std::uint32_t>(slots_.size());
        Key key = keyOf_(item);
        slots_.push_back(Slot{kNone, false, std::move(item)});
        try {
            auto [top, inserted] = top_.try_emplace(std::move(key), slot);
            if (!inserted) slots_.back().prev = std::exchange(top->second, slot);
        } catch (...) {
            slots_.pop_back();
            throw;
        }
        ++live_;
    }

    bool Contains(const Key& key) const { return top_.find(key) != top_.end(); }

    /// Whether a live entry with `key` satisfies `pred`, newest first.
    template <class Pred>
    bool AnyOf(const Key& key, Pred&& pred) const {
        auto top = top_.find(key);
        if (top == top_.end()) return false;
        for (std::uint32_t s = top->second; s != kNone; s = slots_[s].prev)
            if (pred(std::as_const(slots_[s].item))) return true;
        return false;
    }

    /// Removes the most recently added entry with `key`; false when there is none.
    bool RemoveLast(const Key& key) {
        auto top = top_.find(key);
        if (top == top_.end()) return false;
        Hold hold(*this);
        retire(top->second);
        return true;
    }

    /// Removes every entry with `key` that satisfies `pred`; returns how many.
    template <class Pred>
    std::size_t RemoveIf(const Key& key, Pred&& pred) {
        Hold hold(*this);
        std::size_t removed = 0;
        auto top = top_.find(key);
        if (top == top_.end()) return 0;
        for (std::uint32_t s = top->second; s != kNone;) {
            const std::uint32_t older = slots_[s].prev;
            if (!slots_[s].removed && pred(std::as_const(slots_[s].item))) {
                retire(s);  // unlinks s only, so `older` stays valid
                ++removed;
            }
            s = older;
        }
        return removed;
    }

    std::size_t RemoveAll(const Key& key) {
        return RemoveIf(key, [](const T&) { return true; });
    }

    /// Removes every entry. Running walks visit none of them any more.
    void Clear() {
        if (walks_ == 0) {
            // Released last, once the list is empty and consistent.
            std::vector<Slot> released = std::move(slots_);
            slots_.clear();
            top_.clear();
            live_ = 0;
            return;
        }
        for (std::uint32_t s = 0; s < slots_.size(); ++s) {
            if (!slots_[s].removed) {
                slots_[s].removed = true;
                pending_.push_back(s);
            }
        }
        top_.clear();
        live_ = 0;
        cleared_ = true;
    }

    /// Live entries.
    std::size_t Count() const { return live_; }
    bool Empty() const { return live_ == 0; }
    /// Slots in the storage, removed ones included (they go at compaction).
    std::size_t SlotCount() const { return slots_.size(); }

    /// A walk over the entries present when it began; see the file comment.
    /// It must not outlive its list.
    class Walk {
    public:
        explicit Walk(ListenerCore& core) : core_(&core), end_(core.slots_.size()) { ++core.walks_; }
        ~Walk() { End(); }
        Walk(Walk&& other) noexcept
            : core_(std::exchange(other.core_, nullptr)), pos_(other.pos_), end_(other.end_) {}
        Walk& operator=(Walk&&) = delete;

        /// The next live entry, or null at the end. The pointer is valid until
        /// the list next changes (an append may move the storage).
        T* Next() {
            if (!core_) return nullptr;
            while (pos_ < end_) {
                Slot& slot = core_->slots_[pos_++];
                if (!slot.removed) return &slot.item;
            }
            return nullptr;
        }

        /// Removes the entry that the last Next() returned.
        void RemoveCurrent() {
            if (!core_ || pos_ == 0) return;
            core_->retire(static_cast<std::uint32_t>(pos_ - 1));
        }

        /// Walks again from the first entry, up to the same end.
        void Restart() { pos_ = 0; }

        /// Ends the walk early; Next() then returns null.
        void End() {
            if (core_) std::exchange(core_, nullptr)->endWalk();
        }

    private:
        ListenerCore* core_;
        std::size_t pos_ = 0;
        std::size_t end_;  // slots only grow while a walk runs, so this stays in range
    };

private:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    // The flag first, so that a walk's test and the entry share a cache line.
    struct Slot {
        std::uint32_t prev;  // the next older live slot with an equal key, or kNone
        bool removed;
        T item;
    };

    // A change made as if a walk ran, so that what it releases is released
    // when it ends, after the list is consistent.
    class Hold {
    public:
        explicit Hold(ListenerCore& core) : core_(core) { ++core.walks_; }
        ~Hold() { core_.endWalk(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ListenerCore& core_;
    };

    // Takes slot `s` out of its key's stack and marks it; the entry itself is
    // released when the outermost walk ends. Only while walks_ > 0.
    void retire(std::uint32_t s) {
        Slot& slot = slots_[s];
        if (slot.removed) return;
        auto top = top_.find(keyOf_(slot.item));
        if (top != top_.end()) {
            if (top->second == s) {
                if (slot.prev == kNone) top_.erase(top);
                else top->second = slot.prev;
            } else {
                for (std::uint32_t newer = top->second; newer != kNone; newer = slots_[newer].prev) {
                    if (slots_[newer].prev == s) {
                        slots_[newer].prev = slot.prev;
                        break;
                    }
                }
            }
        }
        slot.removed = true;
        slot.prev = kNone;
        --live_;
        pending_.push_back(s);
    }

    void endWalk() {
        if (walks_ > 1 || (pending_.empty() && !cleared_)) {
            --walks_;
            return;
        }
        settle();
    }

    // The outermost walk ends after removals. Releases the entries removed
    // meanwhile while still counting as walking, so that a destructor that
    // changes this list defers its own removals into this same loop; then
    // compacts when the storage is mostly holes. Out of line, so that the end
    // of a walk without removals stays a decrement and a test.
    [[gnu::noinline]] void settle() {
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            [[maybe_unused]] T released = std::exchange(slots_[pending_[i]].item, T{});
        }
        pending_.clear();
        --walks_;
        if (cleared_ || (slots_.size() >= 32 && live_ <= slots_.size() / 2)) compact();
    }

    // Drops the removed slots, keeping order, and renumbers the index.
    void compact() {
        cleared_ = false;
        std::vector<std::uint32_t> renumbered(slots_.size(), kNone);
        std::uint32_t kept = 0;
        for (std::uint32_t s = 0; s < slots_.size(); ++s) {
            if (slots_[s].removed) continue;
            renumbered[s] = kept;
            if (s != kept) slots_[kept] = std::move(slots_[s]);
            ++kept;
        }
        slots_.erase(slots_.begin() + kept, slots_.end());
        slots_.shrink_to_fit();
        for (Slot& slot : slots_)
            if (slot.prev != kNone) slot.prev = renumbered[slot.prev];
        for (auto& [key, top] : top_) top = renumbered[top];
    }

    void swapStorage(ListenerCore& other) {
        slots_.swap(other.slots_);
        top_.swap(other.top_);
        std::swap(live_, other.live_);
    }

    std::vector<Slot> slots_;
    std::unordered_map<Key, std::uint32_t, Hash, Eq> top_;  // key -> newest live slot
    std::vector<std::uint32_t> pending_;                   // removed while walking, not yet released
    std::size_t live_ = 0;
    std::uint32_t walks_ = 0;  // walks (and changes) in progress
    bool cleared_ = false;     // a Clear ran during a walk: compact when the last one ends
    [[no_unique_address]] KeyOf keyOf_{};
};

} // namespace Tech::Vesk
