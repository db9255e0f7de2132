/*
 * Checks a pool of fixed-size memory blocks and the allocator that lets std::allocate_shared draw
 * on it. Blocks given back are handed out again newest first, up to a cap. The allocator tests
 * watch Held() to see whether a released allocation went back to the pool.
 */
#include "lite/persist/source/BlockRecycler.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>
#include <vector>

namespace Tech::Vesk::Persist::Source {
namespace {

TEST(BlockRecycler, TakesTheBlocksGivenBackBeforeNewOnes) {
    BlockRecycler blocks;
    void* a = blocks.Take();
    void* b = blocks.Take();
    ASSERT_NE(a, b);
    blocks.Give(a);
    blocks.Give(b);
    EXPECT_EQ(blocks.Held(), 2);
    // Braces evaluate left to right, so again[0] is the first Take: b, the last one given back.
    const std::array<void*, 2> again{blocks.Take(), blocks.Take()};
    EXPECT_EQ(again, (std::array<void*, 2>{b, a}));
    EXPECT_EQ(blocks.Held(), 0);
    blocks.Give(again[0]);
    blocks.Give(again[1]);
}

// The queue may release a task on its worker thread.
TEST(BlockRecycler, TakesABlockGivenBackOnAnotherThread) {
    BlockRecycler blocks;
    void* a = blocks.Take();
    std::thread([&] { blocks.Give(a); }).join();
    EXPECT_EQ(blocks.Take(), a);
    blocks.Give(a);
}

TEST(BlockRecycler, KeepsAtMostMaxHeldBlocks) {
    BlockRecycler blocks;
    std::vector<void*> taken;
    // Taking all blocks before giving any back matters: taking and giving in turn would reuse one
    // block and never reach the cap.
    for (int i = 0; i < BlockRecycler::MaxHeld + 5; ++i) taken.push_back(blocks.Take());
    for (void* block : taken) blocks.Give(block);
    EXPECT_EQ(blocks.Held(), BlockRecycler::MaxHeld);
}

struct Small {
    int value;
};
struct Large {
    // One byte over a block, so it cannot fit even before allocate_shared adds its control block.
    std::array<char, BlockRecycler::BlockSize + 1> bytes;
};

TEST(RecyclingAllocator, SharedObjectsReuseTheBlockOfAReleasedOne) {
    auto blocks = std::make_shared<BlockRecycler>();
    auto first = std::allocate_shared<Small>(RecyclingAllocator<Small>(blocks), Small{1});
    // Kept only to compare addresses; it dangles after the reset.
    const void* place = first.get();
    first.reset();
    EXPECT_EQ(blocks->Held(), 1);
    auto second = std::allocate_shared<Small>(RecyclingAllocator<Small>(blocks), Small{2});
    EXPECT_EQ(static_cast<const void*>(second.get()), place);
    EXPECT_EQ(second->value, 2);
    EXPECT_EQ(blocks->Held(), 0);
}

// Objects that do not fit a block, and arrays, come from the heap.
TEST(RecyclingAllocator, WhatDoesNotFitABlockIsNotKept) {
    auto blocks = std::make_shared<BlockRecycler>();
    std::allocate_shared<Large>(RecyclingAllocator<Large>(blocks)).reset();
    RecyclingAllocator<Small> allocator(blocks);
    Small* three = allocator.allocate(3);
    // The count must match the one passed to allocate.
    allocator.deallocate(three, 3);
    EXPECT_EQ(blocks->Held(), 0);
}

// The blocks outlive the recycler's owner while a shared object holds them.
TEST(RecyclingAllocator, ObjectsKeepTheirRecyclerAlive) {
    auto blocks = std::make_shared<BlockRecycler>();
    std::weak_ptr<BlockRecycler> watch = blocks;
    // Moving the pointer in leaves the allocator copy in the control block as the recycler's only
    // owner.
    auto object = std::allocate_shared<Small>(RecyclingAllocator<Small>(std::move(blocks)), Small{3});
    EXPECT_FALSE(watch.expired());
    object.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace Tech::Vesk::Persist::Source
