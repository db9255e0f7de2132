#pragma once
// BlockRecycler: memory blocks of one size that go back to a free list when
// released, so that the save task a change makes costs no heap allocation in
// steady state. One thread (the source's) takes blocks; any thread may give
// them back (the queue releases tasks on the appending thread, or on the
// worker once its queue has run empty). At most MaxHeld blocks are kept.
//
//   auto blocks = std::make_shared<BlockRecycler>();
//   auto task = std::allocate_shared<TextDataSaveTask>(RecyclingAllocator<TextDataSaveTask>(blocks), ...);

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

namespace Tech::Vesk::Persist::Source {

class BlockRecycler {
public:
    /// The size of every block; a save task with its shared count fits.
    static constexpr std::size_t BlockSize = 192;
    /// Blocks kept for reuse at most; more are freed when given back.
    static constexpr int MaxHeld = 64;

    BlockRecycler() = default;
    BlockRecycler(const BlockRecycler&) = delete;
    BlockRecycler& operator=(const BlockRecycler&) = delete;
    ~BlockRecycler();

    /// A block of BlockSize bytes: a recycled one, or a new one. The owning
    /// thread only.
    void* Take();
    /// Gives `block` (from Take) back. Any thread.
    void Give(void* block) noexcept;

    /// Blocks held for reuse now (approximate while other threads give).
    int Held() const { return held_.load(std::memory_order_relaxed); }

private:
    struct Node {
        Node* next;
    };

    // Given back by any thread: a stack pushed with compare-and-swap and
    // taken whole by the owner, so no node is ever popped under another
    // thread's feet.
    std::atomic<Node*> returned_{nullptr};
    std::atomic<int> held_{0};
    // The owner's own list, taken from `returned_` when it runs empty.
    Node* ready_ = nullptr;
};

/// A standard allocator over a BlockRecycler for single objects of at most
/// BlockSize bytes (as std::allocate_shared makes them); anything else goes
/// to the heap.
template <class T>
class RecyclingAllocator {
public:
    using value_type = T;

    explicit RecyclingAllocator(std::shared_ptr<BlockRecycler> blocks) noexcept : blocks_(std::move(blocks)) {}
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>& other) noexcept : blocks_(other.blocks_) {}

    T* allocate(std::size_t n) {
        if (!fits(n)) return std::allocator<T>().allocate(n);
        return static_cast<T*>(blocks_->Take());
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (!fits(n)) return std::allocator<T>().deallocate(p, n);
        blocks_->Give(p);
    }

    template <class U>
    bool operator==(const RecyclingAllocator<U>& other) const noexcept {
        return blocks_ == other.blocks_;
    }

private:
    template <class U>
    friend class RecyclingAllocator;

    static constexpr bool fits(std::size_t n) {
        return n == 1 && sizeof(T) <= BlockRecycler::BlockSize &&
               alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    }

    std::shared_ptr<BlockRecycler> blocks_;
};

} // namespace Tech::Vesk::Persist::Source
