#pragma once
// ScalableList: a duplicate-free list of handles that may change while it is
// walked. A removal leaves a hole (an empty handle) in place, so a walk never
// sees entries shift; the storage is compacted into a NEW array once it holds
// at least 32 slots of which at most half are live, and walks that began on
// the old array go on over it untouched.
//
//   ScalableList<std::shared_ptr<IMsgHandler>> handlers;
//   for (const auto& h : handlers) h->Execute(msg);   // h may remove itself
//
// T is a nullable handle (std::shared_ptr, a raw pointer, a delegate): its
// empty value is the hole, `explicit operator bool` tells holes apart, and
// `Eq` is the items' own equality (operator== by default, which is identity
// for pointers). Main thread only: the walk tolerates changes made by the code
// it calls, not changes from other threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "lite/core/TypeName.h"

namespace Tech::Vesk::Sys {

namespace detail {
// Logs "{0}.Count value error: {1}" for the list type `listType`.
void reportCountError(const std::type_info& listType, std::int32_t count);
} // namespace detail

/// A walk over one storage array of a `ScalableList`, as described above.
template <class T>
class ScalableListEnumerator {
public:
    using Buffer = std::vector<T>;

    ScalableListEnumerator() = default;
    explicit ScalableListEnumerator(std::shared_ptr<Buffer> buffer)
        : buffer_(std::move(buffer)), size_(buffer_ ? buffer_->size() : 0) {}

    /// Moves to the next live entry among those the array held when the walk
    /// began; false at the end (also once the array has been cleared).
    bool MoveNext() {
        while (buffer_ && pos_ < size_ && pos_ < buffer_->size()) {
            const T& entry = (*buffer_)[pos_++];
            if (entry) {
                current_ = entry;
                return true;
            }
        }
        current_ = T{};
        return false;
    }

    /// The entry reached by the last successful `MoveNext`, else empty.
    const T& Current() const { return current_; }
    /// Walks again from index 0, over the same array and length.
    void Reset() { pos_ = 0; }
    /// Drops the current entry and the array.
    void Dispose() {
        current_ = T{};
        buffer_.reset();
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
    std::shared_ptr<Buffer> buffer_;
    std::size_t size_ = 0; // the array's length when the walk began
    std::size_t pos_ = 0;  // next index
    T current_{};
};

/// Duplicate-free list of handles with holes; see the file comment.
template <class T, class Eq = std::equal_to<>>
class ScalableList {
public:
    using Enumerator = ScalableListEnumerator<T>;

    ScalableList() : buffer_(std::make_shared<std::vector<T>>()) {}
    explicit ScalableList(Eq eq) : buffer_(std::make_shared<std::vector<T>>()), eq_(std::move(eq)) {}
    /// Copies get storage of their own (moves copy too: the lists are short).
    ScalableList(const ScalableList& other)
        : buffer_(std::make_shared<std::vector<T>>(*other.buffer_)), count_(other.count_), eq_(other.eq_) {}
    ScalableList& operator=(const ScalableList& other) {
        if (this != &other) {
            buffer_ = std::make_shared<std::vector<T>>(*other.buffer_);
            count_ = other.count_;
            eq_ = other.eq_;
        }
        return *this;
    }

    /// Appends `item`; empty items and items already present are ignored.
    void Add(T item) {
        if (!item || Has(item)) return;
        buffer_->push_back(std::move(item));
        ++count_;
    }

    /// Whether an entry equals `item`; false for an empty item.
    bool Has(const T& item) const {
        if (!item) return false;
        for (const T& entry : *buffer_)
            if (entry && eq_(entry, item)) return true;
        return false;
    }

    /// Turns every entry equal to `item` into a hole; empty items are ignored.
    void Remove(const T& item) {
        if (!item) return;
        RemoveWhere([&](const T& entry) { return eq_(entry, item); });
    }

    /// Turns every entry for which `pred` holds into a hole (the same
    /// bookkeeping as `Remove`); for lists whose owner matches entries by
    /// something other than the items' own equality.
    template <class Pred>
    void RemoveWhere(Pred&& pred) {
        for (T& entry : *buffer_) {
            if (entry && pred(std::as_const(entry))) {
                entry = T{};
                --count_;
            }
        }
        if (count_ < 0) {
            detail::reportCountError(typeid(*this), count_);
            empty();
            count_ = 0;
        }
        reduce();
    }

    /// Empties the storage in place, which also ends the walks running over
    /// it. While a walk holds the storage, later additions go to a new array,
    /// so the ended walk cannot pick them up at indexes it has not reached.
    void Clear() {
        empty();
        count_ = 0;
    }

    /// Number of live entries.
    std::int32_t Count() const { return count_; }
    /// Sets the live count; for the owner's own bookkeeping (a negative count
    /// is repaired by the next `Remove`).
    void SetCount(std::int32_t count) { count_ = count; }
    /// Length of the storage, holes included.
    std::size_t BufferSize() const { return buffer_->size(); }

    /// A walk over the current storage.
    Enumerator GetEnumerator() const { return Enumerator(buffer_); }
    typename Enumerator::Iterator begin() const { return typename Enumerator::Iterator(GetEnumerator()); }
    std::default_sentinel_t end() const { return {}; }

    /// "<full type name>(Count=<Count>,Buffer=<storage length>)".
    std::string Dump() const {
        return QualifiedName(typeid(*this)) + "(Count=" + std::to_string(count_) +
               ",Buffer=" + std::to_string(buffer_->size()) + ")";
    }

private:
    void empty() {
        buffer_->clear();
        if (buffer_.use_count() > 1) buffer_ = std::make_shared<std::vector<T>>();
    }

    // Compacts into a new array once at most half of 32 or more slots are live;
    // the old array is left as it is for the walks that hold it.
    void reduce() {
        const std::size_t length = buffer_->size();
        if (length < 32) return;
        if (count_ > static_cast<std::int32_t>(length / 2)) return;
        auto compacted = std::make_shared<std::vector<T>>();
        compacted->reserve(static_cast<std::size_t>(count_));
        for (const T& entry : *buffer_)
            if (entry) compacted->push_back(entry);
        buffer_ = std::move(compacted);
    }

    std::shared_ptr<std::vector<T>> buffer_;
    std::int32_t count_ = 0;
    [[no_unique_address]] Eq eq_{};
};

} // namespace Tech::Vesk::Sys
