/*
 * Tests the handle-based allocator over a single memory type: 512 KB of reserved console RAM
 * registered as type 1. Blocks are reached through handles and locked to get a pointer. When no
 * hole fits a request, unlocked blocks may be moved using the type's copy routine, here
 * WatchedCopy, which notes any overlapping move. Each test starts from GalInit with the type
 * freshly registered, and RAM is released to the mark afterwards, so no blocks carry over between
 * tests.
 */
#include "console/gal/gal.h"

#include "console/os/console_address.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Alignment 4096 is requested for this in SetUp.
constexpr uint32_t kWorkRam = 0x80000;
// A multiple of 4, so the type's rounding does not shift the expected addresses.
constexpr uint32_t kTaskBlock = 8304;

// Cleared in SetUp and set only by WatchedCopy.
bool g_overlappingCopy = false;

// Moves like memmove and notes whether it was ever handed overlapping ranges.
void WatchedCopy(void* dst, const void* src, uint32_t len)
{
    auto* d = static_cast<uint8_t*>(dst);
    auto* s = static_cast<const uint8_t*>(src);
    // The ranges [d, d+len) and [s, s+len) overlap when each starts before the other ends.
    if (d < s + len && s < d + len)
        g_overlappingCopy = true;
    std::memmove(dst, src, len);
}

class Gal : public ::testing::Test {
protected:
    // The mark is taken before the reserve, so TearDown's release frees the work RAM.
    void SetUp() override
    {
        mark_ = console::RamMark();
        GalInit();
        ram_ = static_cast<uint8_t*>(console::RamReserve(kWorkRam, 4096, "test"));
        base_ = console::ToConsole(ram_);
        type_ = MakeType(base_, kWorkRam, 1);
        ASSERT_EQ(GalAddMemType(&type_), 1);
        g_overlappingCopy = false;
    }
    void TearDown() override { console::RamRelease(mark_); }

    static GalMemType MakeType(uint32_t base, uint32_t size, uint32_t id)
    {
        // Alignment 4, with WatchedCopy as the copy routine. The remaining fields are passed
        // through as given.
        return GalMemType{base, size, id, "Work Ram", 4, WatchedCopy, nullptr, 0xDEAD, nullptr, nullptr};
    }

    // Locking then unlocking returns the lock count to where it was, so the block stays movable.
    uint32_t AddressOf(GalHandle h)
    {
        uint32_t a = console::ToConsole(GalLock(h));
        GalUnlock(h);
        return a;
    }

    size_t mark_ = 0;
    uint8_t* ram_ = nullptr;
    uint32_t base_ = 0;
    GalMemType type_{};
};

TEST_F(Gal, TopDownBlocksStackFromTheEndAndBottomUpFromTheBase)
{
    // Requests with 0x8001 are placed from the top of the type, and requests with 1 from its base.
    GalHandle first = GalAlloc(kTaskBlock, 0x8001, "TASK");
    GalHandle second = GalAlloc(kTaskBlock, 0x8001, "TASK");
    GalHandle low = GalAlloc(100, 1, "LOW");
    ASSERT_NE(first, kGalNoHandle);
    ASSERT_NE(second, kGalNoHandle);
    ASSERT_NE(low, kGalNoHandle);

    // The first block ends exactly at the type's end, and the second sits just below it. The used
    // and free totals sum to kWorkRam.
    EXPECT_EQ(GalLock(first), ram_ + kWorkRam - kTaskBlock);
    EXPECT_EQ(AddressOf(second), base_ + kWorkRam - 2 * kTaskBlock);
    EXPECT_EQ(AddressOf(low), base_);
    EXPECT_EQ(GalSize(low), 100u);
    EXPECT_EQ(GalUsedTotal(1), static_cast<int>(2 * kTaskBlock + 100));
    EXPECT_EQ(GalFreeTotal(1), static_cast<int>(kWorkRam - 2 * kTaskBlock - 100));
    EXPECT_EQ(GalLastRequestType(), 1u);
    EXPECT_EQ(GalCheck(1), 1);
}

TEST_F(Gal, SizesAreRoundedToTheTypeAlignment)
{
    GalHandle a = GalAlloc(5, 1, "A");
    GalHandle b = GalAlloc(1, 1, "B");
    // With alignment 4, a request of 5 rounds up to 8, so b starts 8 bytes after a.
    EXPECT_EQ(GalSize(a), 8u);
    EXPECT_EQ(AddressOf(b), base_ + 8);
    // A size that would wrap round when rounded is refused, not made tiny.
    EXPECT_EQ(GalAlloc(0xFFFFFFFE, 1, "HUGE"), kGalNoHandle);
}

TEST_F(Gal, FreedNeighboursMergeIntoOneBlock)
{
    GalHandle a = GalAlloc(0x1000, 1, "A");
    GalHandle b = GalAlloc(0x1000, 1, "B");
    GalHandle c = GalAlloc(0x1000, 1, "C");
    // The free rest of the type also holds a header, so three blocks plus that rest take four.
    ASSERT_EQ(GalHeaderPoolCount(), kGalHeaderCount - 4);

    ASSERT_EQ(GalFree(a), 1);
    ASSERT_EQ(GalFree(b), 1);
    EXPECT_EQ(GalFreeCount(1), 2);  // a+b below c, and the rest above it
    // The merged a+b hole is 0x2000, while the rest above c is kWorkRam - 0x3000, the largest.
    // Best fit for 0x2000 picks the exact hole at the base.
    EXPECT_EQ(GalLargestFree(1), static_cast<int>(kWorkRam - 0x3000));
    EXPECT_EQ(GalBestFit(1, 0x2000), base_);

    ASSERT_EQ(GalFree(c), 1);
    EXPECT_EQ(GalFreeCount(1), 1);
    EXPECT_EQ(GalLargestFree(1), static_cast<int>(kWorkRam));
    // Once everything merges back, a single header describes the whole free type.
    EXPECT_EQ(GalHeaderPoolCount(), kGalHeaderCount - 1);
    EXPECT_EQ(GalCheck(1), 1);
}

// Eight 64 KB blocks fill the type; freeing every other one leaves 256 KB
// free in pieces of 64 KB, and block 4 is locked.
TEST_F(Gal, DefragmentationMovesUnlockedBlocksAroundLockedOnes)
{
    constexpr uint32_t k64 = 0x10000;
    GalHandle blocks[8];
    for (uint32_t i = 0; i < 8; ++i) {
        blocks[i] = GalAlloc(k64, 1, "BLK");
        auto* p = static_cast<uint8_t*>(GalLock(blocks[i]));
        std::memset(p, 0x10 + i, k64);
        GalUnlock(blocks[i]);
    }
    // blocks[4] stays locked for the rest of the test, so no move may shift it.
    uint8_t* fixedAt = static_cast<uint8_t*>(GalLock(blocks[4]));
    for (uint32_t i : {0u, 2u, 5u, 7u})
        ASSERT_EQ(GalFree(blocks[i]), 1);
    // No hole is larger than 64 KB, so the 128 KB request can only succeed by moving blocks.
    ASSERT_EQ(GalLargestFree(1), static_cast<int>(k64));

    GalHandle big = GalAlloc(2 * k64, 1, "BIG");
    ASSERT_NE(big, kGalNoHandle);

    // Blocks 1 and 3 slide to the base, opening 2*64K to 4*64K for big just below the pinned block
    // 4, and block 6 slides down to 5*64K. The check below reads each block's fill byte at both
    // ends.
    EXPECT_EQ(AddressOf(blocks[4]), console::ToConsole(fixedAt));
    EXPECT_EQ(AddressOf(blocks[1]), base_);
    EXPECT_EQ(AddressOf(blocks[3]), base_ + k64);
    EXPECT_EQ(AddressOf(blocks[6]), base_ + 5 * k64);
    EXPECT_EQ(AddressOf(big), base_ + 2 * k64);
    for (uint32_t i : {1u, 3u, 4u, 6u}) {
        auto* p = static_cast<uint8_t*>(GalLock(blocks[i]));
        EXPECT_EQ(p[0], 0x10 + i);
        EXPECT_EQ(p[k64 - 1], 0x10 + i);
        GalUnlock(blocks[i]);
    }
    EXPECT_EQ(GalCheck(1), 1);
}

TEST_F(Gal, BlocksSlidingByLessThanTheirSizeKeepTheirContents)
{
    // Sliding moved from offset 16 to the base covers most of its own old range, yet WatchedCopy
    // must never be handed overlapping ranges.
    GalHandle gap = GalAlloc(16, 1, "GAP");
    GalHandle moved = GalAlloc(1000, 1, "MOVED");
    // Sizes 16 + 1000 + (kWorkRam - 1016) fill the type exactly.
    GalHandle rest = GalAlloc(kWorkRam - 1016, 1, "REST");
    auto* p = static_cast<uint8_t*>(GalLock(moved));
    for (int i = 0; i < 1000; ++i)
        p[i] = static_cast<uint8_t>(i * 7);
    GalUnlock(moved);
    GalFree(gap);
    GalFree(rest);

    // 16 + (kWorkRam - 1016) bytes are free, but not in one piece.
    ASSERT_NE(GalAlloc(kWorkRam - 1000, 1, "ALL"), kGalNoHandle);
    EXPECT_FALSE(g_overlappingCopy);
    p = static_cast<uint8_t*>(GalLock(moved));
    EXPECT_EQ(p, ram_);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(p[i], static_cast<uint8_t>(i * 7)) << i;
}

TEST_F(Gal, DefragmentationNeedsACopyRoutine)
{
    // The change reaches the allocator through type_, which SetUp registered by address. After a
    // is freed, MID splits its 0x40000 hole so that no 0x30000 hole exists without a move.
    type_.copy = nullptr;
    GalHandle a = GalAlloc(0x40000, 1, "A");
    GalAlloc(0x40000, 1, "B");
    GalFree(a);
    GalAllocAt(16, base_ + 0x20000, 1, "MID");
    EXPECT_EQ(GalAlloc(0x30000, 1, "D"), kGalNoHandle);
    EXPECT_EQ(GalLastError(), kGalErrNoCopy);
}

TEST_F(Gal, ErrorsSetTheCodeAndItsText)
{
    struct Case {
        int code;
        const char* text;
    };
    // Codes outside 0 to 9, including 10 and negative values, share the text "Invalid error code".
    const Case texts[] = {
        {0, ""},
        {1, "Run out of mem handles"},
        {2, "Mem type already existed"},
        {3, "Mem type added overlaps previously defined one"},
        {4, "Invalid mem type"},
        {5, "Invalid handle"},
        {6, "Handle already unlocked"},
        {7, "Memory blocks in type overlap"},
        {8, "Not all memory of type covered"},
        {9, "Defrag attempted but no mem functions available"},
        {10, "Invalid error code"},
        {12, "Invalid error code"},
        {-1, "Invalid error code"},
    };
    for (const Case& c : texts)
        EXPECT_STREQ(GalErrorText(c.code), c.text) << c.code;

    EXPECT_EQ(GalAlloc(16, 7, "NOTYPE"), kGalNoHandle);
    EXPECT_EQ(GalLastError(), kGalErrInvalidType);
    // -1 stands for an unknown type rather than a total.
    EXPECT_EQ(GalFreeTotal(7), -1);

    EXPECT_EQ(GalLock(kGalNoHandle), nullptr);
    EXPECT_EQ(GalLastError(), kGalErrInvalidHandle);
    EXPECT_EQ(GalLock(3), nullptr);  // a header that never held a block
    EXPECT_STREQ(GalLastErrorText(), "Invalid handle");

    GalHandle h = GalAlloc(16, 1, "X");
    // GalAlloc returns the block unlocked, so unlocking it first is an error, while a lock
    // followed by an unlock succeeds.
    EXPECT_EQ(GalUnlock(h), 0);
    EXPECT_EQ(GalLastError(), kGalErrAlreadyUnlocked);
    ASSERT_NE(GalLock(h), nullptr);
    EXPECT_EQ(GalUnlock(h), 1);
}

TEST_F(Gal, ErrorsAreReportedFromDebugLevel1)
{
    // QUARNEL_DEBUG is set to 1 so that the debug level is the only thing that differs between the
    // two passes.
    setenv("QUARNEL_DEBUG", "1", 1);
    for (int level : {0, 1}) {
        GalSetDebugLevel(level);
        testing::internal::CaptureStderr();
        GalFree(kGalNoHandle);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), level ? "GAL Error: Invalid handle \n" : "");
    }
}

TEST_F(Gal, RegisteringTypes)
{
    // The spacer keeps the other range from touching type 1's end, as the next assertion checks.
    console::RamReserve(4096, 4096, "spacer");
    uint8_t* other = static_cast<uint8_t*>(console::RamReserve(0x10000, 4096, "other"));
    uint32_t otherBase = console::ToConsole(other);
    ASSERT_GT(otherBase, base_ + kWorkRam);  // disjoint and not touching

    struct Case {
        uint32_t base;
        uint32_t size;
        uint32_t id;
        int result;
        int error;
    };
    // Every case re-initialises the allocator and registers type 1 first. A duplicate id returns 2
    // with no error, and a refused range must leave type 1 and the header pool unchanged.
    const Case cases[] = {
        {otherBase, 0x10000, 1, 2, 0},                      // same id: first stays
        {base_ + 0x100, 0x100, 2, 0, kGalErrTypeOverlaps},  // inside type 1
        {base_ + kWorkRam - 4, 0x100, 2, 0, kGalErrTypeOverlaps},
    };
    for (const Case& c : cases) {
        GalMemType t = MakeType(c.base, c.size, c.id);
        GalInit();
        ASSERT_EQ(GalAddMemType(&type_), 1);
        EXPECT_EQ(GalAddMemType(&t), c.result) << c.base;
        EXPECT_EQ(GalLastError(), c.error) << c.base;
        EXPECT_EQ(GalTypeBase(1), base_);
        EXPECT_EQ(GalTypeSize(1), kWorkRam);
        EXPECT_EQ(GalHeaderPoolCount(), kGalHeaderCount - 1);
    }

    // A range that starts right at type 1's end does not touch it.
    GalMemType after = MakeType(base_ + kWorkRam, 0x1000, 3);
    EXPECT_EQ(GalAddMemType(&after), 1);
    EXPECT_EQ(after.cleared, 0u);
    // The new type starts wholly free, with all 0x1000 bytes counted.
    EXPECT_EQ(GalFreeTotal(3), 0x1000);
}

// Ranges are compared with their ends included: one that ends exactly where
// type 1 begins is refused, though one that starts at type 1's end is taken.
TEST_F(Gal, QuirkARangeEndingWhereAnotherBeginsOverlapsIt)
{
    GalMemType before = MakeType(base_ - 0x1000, 0x1000, 2);
    EXPECT_EQ(GalAddMemType(&before), 0);
    EXPECT_EQ(GalLastError(), kGalErrTypeOverlaps);
    // The refused type took no header from the pool.
    EXPECT_EQ(GalHeaderPoolCount(), kGalHeaderCount - 1);
}

TEST_F(Gal, FreeingTwiceOrThroughAStaleHandleIsRefused)
{
    GalHandle a = GalAlloc(0x100, 1, "A");
    GalHandle b = GalAlloc(0x100, 1, "B");
    GalHandle c = GalAlloc(0x100, 1, "C");
    ASSERT_EQ(GalFree(a), 1);
    EXPECT_EQ(GalFree(a), 0);  // its header now describes a free block
    EXPECT_EQ(GalLastError(), kGalErrInvalidHandle);
    ASSERT_EQ(GalFree(b), 1);  // merges a into b; a's header goes back to the pool
    EXPECT_EQ(GalFree(a), 0);
    // b's handle now leads the merged free block, so locking it is refused as well.
    EXPECT_EQ(GalLock(b), nullptr);
    EXPECT_EQ(GalLastError(), kGalErrInvalidHandle);

    EXPECT_EQ(GalCheck(1), 1);
    // What remains is c in use, the freed a+b hole below it and the free rest above it.
    EXPECT_EQ(GalUsedCount(1), 1);
    EXPECT_EQ(GalFreeCount(1), 2);
    EXPECT_EQ(GalFreeTotal(1), static_cast<int>(kWorkRam - 0x100));
    EXPECT_EQ(GalFree(c), 1);
    EXPECT_EQ(GalFreeCount(1), 1);
    EXPECT_EQ(GalCheck(1), 1);
}

TEST_F(Gal, CompoundAllocationFillsInTheOffsets)
{
    // Offsets are running totals with sizes rounded to 4. The piece of 10 rounds to 12, so the
    // next starts at 12; adding 20 gives 32; the zero-size piece also sits at 32; adding 4 gives
    // 36. The end marker receives the total, 36, and every 99 is overwritten.
    GalPiece pieces[] = {{10, 99}, {20, 99}, {0, 99}, {4, 99}, {kGalPieceEnd, 99}};
    GalHandle h = GalAllocCompound(pieces, 1, "COMP");
    ASSERT_NE(h, kGalNoHandle);
    const uint32_t offsets[] = {0, 12, 32, 32, 36};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pieces[i].offset, offsets[i]) << i;
    EXPECT_EQ(GalSize(h), 36u);
}

TEST_F(Gal, RunningOutOfHeadersFailsCleanly)
{
    // Type 1 holds one header; every allocation below takes one more for
    // the free rest above it.
    for (uint32_t i = 0; i < kGalHeaderCount - 1; ++i)
        ASSERT_NE(GalAlloc(4, 1, "SMALL"), kGalNoHandle) << i;
    // The pool is now empty: kGalHeaderCount - 1 blocks plus the header for the free rest.
    EXPECT_EQ(GalHeaderPoolCount(), 0u);
    int freeBefore = GalFreeTotal(1);

    EXPECT_EQ(GalAlloc(4, 1, "ONEMORE"), kGalNoHandle);
    EXPECT_EQ(GalLastError(), kGalErrNoHandles);
    // The failed request changed no free space.
    EXPECT_EQ(GalFreeTotal(1), freeBefore);
    EXPECT_EQ(GalCheck(1), 1);
    // The whole free rest needs no new header.
    EXPECT_NE(GalAlloc(freeBefore, 1, "REST"), kGalNoHandle);
}

// One record per callback. The name is copied into a std::string so the record keeps none of the
// callback's pointers.
struct Walked {
    GalHandle handle;
    uint32_t size;
    std::string name;
    uint32_t lockCount;
    uint32_t group;
};
std::vector<Walked> g_walked;

void Record(GalHandle handle, uint32_t, uint32_t size, const char* name, uint32_t lockCount, uint32_t group)
{
    g_walked.push_back({handle, size, name, lockCount, group});
}

TEST_F(Gal, SplitAllocAtWalksAndSorts)
{
    GalSetGroup(4);
    GalHandle a = GalAlloc(0x100, 1, "LONGNAME");
    // The address 0x1002 is rounded up to the type's alignment, giving 0x1004.
    GalHandle at = GalAllocAt(0x20, base_ + 0x1002, 1, "AT");
    ASSERT_NE(at, kGalNoHandle);
    EXPECT_EQ(AddressOf(at), base_ + 0x1004);
    // 0x1010 falls inside AT, which spans 0x1004 to 0x1024, so the request is refused.
    EXPECT_EQ(GalAllocAt(0x20, base_ + 0x1010, 1, "CLASH"), kGalNoHandle);

    EXPECT_EQ(GalNextGroup(), 5);
    // A split at 0x3F rounds to 0x40, leaving a at 0x40 and tail at the remaining 0xC0 bytes.
    // Splitting a at its full size leaves nothing to split off and fails.
    GalHandle tail = GalSplit(a, 0x3F);
    ASSERT_NE(tail, kGalNoHandle);
    EXPECT_EQ(GalSize(a), 0x40u);
    EXPECT_EQ(AddressOf(tail), base_ + 0x40);
    EXPECT_EQ(GalSplit(a, 0x40), kGalNoHandle);

    g_walked.clear();
    // Sorting by size puts the largest first: tail 0xC0, then a 0x40, then at 0x20. The address
    // sort below also runs from the highest address, at 0x1004, down to a at the base.
    EXPECT_EQ(GalSortUsedBySize(1), 3);
    EXPECT_EQ(GalWalkUsed(1, Record), 3);
    ASSERT_EQ(g_walked.size(), 3u);
    EXPECT_EQ(g_walked[0].handle, tail);
    EXPECT_EQ(g_walked[0].size, 0xC0u);
    // Only the first seven characters of the block's name are reported.
    EXPECT_EQ(g_walked[0].name, "LONGNAM");
    EXPECT_EQ(g_walked[0].lockCount, 1u);
    EXPECT_EQ(g_walked[0].group, 4u);
    EXPECT_EQ(g_walked[1].handle, a);
    EXPECT_EQ(g_walked[2].handle, at);

    g_walked.clear();
    GalSortUsedByAddress(1);
    GalWalkUsed(1, Record);
    EXPECT_EQ(g_walked[0].handle, at);
    EXPECT_EQ(g_walked[1].handle, tail);
    EXPECT_EQ(g_walked[2].handle, a);
    EXPECT_EQ(GalCheck(1), 1);
}

uint32_t g_hookSize = 0;

TEST_F(Gal, TheAllocHookSeesTheRoundedSize)
{
    GalAllocHook hook = [](uint32_t, uint32_t size, const char*) { g_hookSize = size; };
    // Setting a hook returns the one it replaces, null at first.
    EXPECT_EQ(GalSetAllocHook(hook), nullptr);
    GalAlloc(13, 1, "H");
    EXPECT_EQ(g_hookSize, 16u);
    EXPECT_EQ(GalSetAllocHook(nullptr), hook);
}

}  // namespace
