/*
 * Tests a heap that hands out numbered handles from 1 to 63 and maps each to an address in a heap
 * placed right after the handle table in the arena. Every test starts from freshly reset arenas
 * and a newly initialised heap, so it sees an empty heap. Stats reports the free space, and the
 * tests compare it with the addresses and sizes that handles resolve to.
 */
#include "data/handle_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "data/arena.h"

namespace {

// Free space as the tests read it: free bytes in all, the largest free block, and the number of
// free blocks.
struct HeapStats {
    uint32_t total, largest, blocks;
};

HeapStats Stats()
{
    HeapStats s{};
    HandleHeapStats(&s.total, &s.largest, &s.blocks);
    return s;
}

class HandleHeapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        console::Addr table = g_ArenaPtr;
        HandleHeapInit();  // no data image: no directory
        // The table of kHandleCount entries is at the arena's start and the heap follows it, so
        // this is where the first block must land.
        heap_ = table + kHandleCount * sizeof(HandleEntry);
    }

    console::Addr Address(uint16_t handle) const { return console::ToConsole(HandleToPointer(handle)); }

    console::Addr heap_ = 0;
};

TEST_F(HandleHeapTest, TheFirstBlocksComeFromTheHeapsStart)
{
    EXPECT_EQ(Stats().total, kHandleHeapSize);
    uint16_t first = HandleAlloc(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(Address(first), heap_);
    EXPECT_EQ(HandleSize(first), 16u);
    uint16_t second = HandleAlloc(0);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(Address(second), heap_ + 16);
    EXPECT_EQ(HandleSize(second), 8u);
}

TEST_F(HandleHeapTest, AnExactFitIsGivenWholeAndEightSpareBytesAreSplitOff)
{
    // Holes of 16 and 24 bytes at the start, kept apart by live blocks.
    uint16_t hole16 = HandleAlloc(16);
    uint16_t keep1 = HandleAlloc(16);
    uint16_t a = HandleAlloc(0), b = HandleAlloc(16);
    uint16_t keep2 = HandleAlloc(16);
    HandleFree(hole16);
    HandleFree(a);
    HandleFree(b);
    // The three free blocks are the 16-byte hole, the 24-byte hole merged from a and b, and the
    // tail after keep2.
    ASSERT_EQ(Stats().blocks, 3u);

    uint16_t exact = HandleAlloc(16);  // the 16-byte hole, nothing left over
    EXPECT_EQ(Address(exact), heap_);
    EXPECT_EQ(HandleSize(exact), 16u);
    EXPECT_EQ(Stats().blocks, 2u);

    // With hole16 at 0, keep1 at 16, a (8 bytes) at 32 and b (16 bytes) at 40, the hole runs from
    // 32 to 56. A 16-byte block at 32 leaves 8 free bytes at 48.
    uint16_t split = HandleAlloc(16);  // the 24-byte hole, 8 bytes stay free
    EXPECT_EQ(Address(split), heap_ + 32);
    EXPECT_EQ(HandleSize(split), 16u);
    EXPECT_EQ(Stats().blocks, 2u);
    uint16_t rest = HandleAlloc(0);
    EXPECT_EQ(Address(rest), heap_ + 48);
    (void)keep1;
    (void)keep2;
}

TEST_F(HandleHeapTest, FreedNeighboursMergeInEveryOrder)
{
    std::array<int, 3> order = {0, 1, 2};
    do {
        std::array<uint16_t, 3> handles = {HandleAlloc(20), HandleAlloc(40), HandleAlloc(60)};
        for (int i : order)
            HandleFree(handles[i]);
        HeapStats s = Stats();
        // next_permutation runs all six free orders. One free block the size of the whole heap
        // means each neighbour merged both ways, and with the tail.
        EXPECT_EQ(s.blocks, 1u) << order[0] << order[1] << order[2];
        EXPECT_EQ(s.total, kHandleHeapSize);
        EXPECT_EQ(s.largest, kHandleHeapSize);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(HandleHeapTest, SixtyThreeHandlesAreAllThereIs)
{
    for (int i = 1; i <= 63; ++i)
        ASSERT_EQ(HandleAlloc(1), i);
    // The 64th request fails even though most of the heap is still free, so the limit comes from
    // handles, not memory.
    EXPECT_EQ(HandleAlloc(1), 0);
    EXPECT_GT(Stats().total, 0x70000u);
}

TEST_F(HandleHeapTest, AFailedAllocationKeepsItsHandle)
{
    // Taking the whole heap leaves no free block. Failed requests must not use up handles, or
    // fewer than 63 would succeed after the free.
    uint16_t all = HandleAlloc(kHandleHeapSize);
    ASSERT_NE(all, 0);
    EXPECT_EQ(Stats().blocks, 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(HandleAlloc(16), 0);
    EXPECT_EQ(HandleAlloc(0xFFFFFFF8u), 0);  // would wrap when rounded
    HandleFree(all);
    for (int i = 0; i < 63; ++i)
        ASSERT_NE(HandleAlloc(16), 0) << i;
}

TEST_F(HandleHeapTest, FreesOfHandlesNotInUseAreRefused)
{
    uint16_t a = HandleAlloc(32);
    uint16_t b = HandleAlloc(32);
    HandleFree(a);
    HeapStats before = Stats();
    // The frees tried are of handle 0, the already-freed a, 64 and 9000. None may change the free
    // space.
    for (uint16_t bad : {uint16_t{0}, a, uint16_t{64}, uint16_t{9000}}) {
        HandleFree(bad);
        HeapStats after = Stats();
        EXPECT_EQ(after.total, before.total) << bad;
        EXPECT_EQ(after.blocks, before.blocks) << bad;
    }
    // The handle freed twice is on the chain once: two allocations differ.
    uint16_t c = HandleAlloc(8), d = HandleAlloc(8);
    EXPECT_NE(c, d);
    EXPECT_NE(Address(c), Address(d));
    EXPECT_EQ(HandleSize(c), 16u);
    EXPECT_EQ(HandleSize(d), 16u);
    EXPECT_NE(Address(b), 0u);
}

TEST_F(HandleHeapTest, PermanentMemoryComesFromTheTop)
{
    uint16_t low = HandleAlloc(64);
    void* top = HandleHeapAllocTop(100);
    // A request of 100 takes 112 bytes at the heap's end. It is not found through a handle, and it
    // leaves low blocks where they were.
    EXPECT_EQ(console::ToConsole(top), heap_ + kHandleHeapSize - 112);
    EXPECT_EQ(Stats().total, kHandleHeapSize - 64 - 112);
    EXPECT_EQ(HandleHeapAllocTop(kHandleHeapSize), nullptr);
    EXPECT_EQ(Address(low), heap_);
}

}  // namespace
