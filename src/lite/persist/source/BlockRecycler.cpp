/*
 * Keeps free blocks in linked lists threaded through the blocks' own memory. Give pushes onto the
 * shared stack, and Take pops from the private list, refilling it with one exchange.
 */
#include "lite/persist/source/BlockRecycler.h"

namespace Tech::Vesk::Persist::Source {

namespace {

void freeAll(void* list) {
    struct Node {
        Node* next;
    };
    for (auto* node = static_cast<Node*>(list); node;) {
        // Read before the delete, which ends the node's memory.
        Node* next = node->next;
        ::operator delete(node);
        node = next;
    }
}

} // namespace

BlockRecycler::~BlockRecycler() {
    freeAll(ready_);
    freeAll(returned_.load(std::memory_order_acquire));
}

void* BlockRecycler::Take() {
    if (!ready_) ready_ = returned_.exchange(nullptr, std::memory_order_acquire);
    if (!ready_) return ::operator new(BlockSize);
    Node* node = ready_;
    ready_ = node->next;
    held_.fetch_sub(1, std::memory_order_relaxed);
    return node;
}

void BlockRecycler::Give(void* block) noexcept {
    if (held_.load(std::memory_order_relaxed) >= MaxHeld) {
        ::operator delete(block);
        return;
    }
    // Counted before the push, so Take cannot subtract a block that was not yet added.
    held_.fetch_add(1, std::memory_order_relaxed);
    Node* node = ::new (block) Node{returned_.load(std::memory_order_relaxed)};
    // A failed exchange stores the current head in node->next, so the loop needs no body. Release
    // pairs with the acquire in Take, which then sees the link.
    while (!returned_.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

} // namespace Tech::Vesk::Persist::Source
