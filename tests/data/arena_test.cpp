/*
 * Checks the arenas' pointer arithmetic: 16-byte rounding, mark and release, reset to g_ArenaBase,
 * a temporary arena used first while requests fit, the high arena, ArenaTop's override and the
 * exits when space runs out. SetUp calls InitArenas so each test starts from fresh pointers.
 */
#include "data/arena.h"

#include <gtest/gtest.h>

#include "data/resource_bank.h"

namespace {

class ArenaTest : public ::testing::Test {
protected:
    void SetUp() override { InitArenas(); }
};

TEST_F(ArenaTest, AllocationsRoundUpToSixteenBytes)
{
    struct {
        uint32_t size, advance;
    } cases[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}};
    for (auto c : cases) {
        console::Addr before = g_ArenaPtr;
        void* block = ArenaAlloc(c.size);
        EXPECT_EQ(console::ToConsole(block), before) << c.size;
        EXPECT_EQ(g_ArenaPtr - before, c.advance) << c.size;
    }
}

TEST_F(ArenaTest, ReleaseReturnsToTheMarkAndResetToTheBase)
{
    ArenaAlloc(40);
    ArenaMark();
    void* marked = ArenaAlloc(100);
    ArenaAlloc(7);
    ArenaRelease();
    EXPECT_EQ(ArenaAlloc(1), marked);

    ArenaReset();
    EXPECT_EQ(g_ArenaPtr, ArenaStart());
    // Reset goes to g_ArenaBase, not to the start; the end stays at start plus kMainArenaSize.
    g_ArenaBase = g_ArenaPtr + 64;
    ArenaReset();
    EXPECT_EQ(g_ArenaPtr, ArenaStart() + 64);
    EXPECT_EQ(g_ArenaEnd, ArenaStart() + kMainArenaSize);
}

TEST_F(ArenaTest, TheTemporaryArenaServesWhatFitsAndTheMainArenaTheRest)
{
    auto* area = static_cast<uint8_t*>(ArenaAlloc(128));
    area[3] = 0xAA;
    TempArenaSet(area + 3, 100);  // starts 13 bytes up, at the next boundary
    EXPECT_EQ(area[3], 0);
    EXPECT_EQ(g_TempArenaLeft, 87);

    console::Addr mainBefore = g_ArenaPtr;
    // 70 rounds to 80, leaving 87 - 80 = 7, too few for the next 16, which comes from the main
    // arena.
    EXPECT_EQ(ArenaAlloc(70), area + 16);
    EXPECT_EQ(g_TempArenaLeft, 7);
    EXPECT_EQ(console::ToConsole(ArenaAlloc(1)), mainBefore);  // 16 > 7 left

    TempArenaOff();
    EXPECT_EQ(g_TempArena, 0u);
}

TEST_F(ArenaTest, TheHighArenaRoundsToSixteenBytes)
{
    console::Addr before = g_HighArena;
    HighArenaAlloc(3);
    EXPECT_EQ(console::ToConsole(HighArenaAlloc(5)), before + 16);
    EXPECT_EQ(g_HighArena, before + 32);
    EXPECT_EQ(HighArenaLeft(), kHighArenaSize - 32);
}

TEST_F(ArenaTest, ArenaTopFollowsThePointerUnlessOverridden)
{
    ArenaAlloc(32);
    EXPECT_EQ(console::ToConsole(ArenaTop()), g_ArenaPtr);
    g_ArenaTopOverride = g_ArenaPtr + 160;
    EXPECT_EQ(console::ToConsole(ArenaTop()), g_ArenaPtr + 160);
}

using ArenaDeathTest = ArenaTest;

TEST_F(ArenaDeathTest, TheMainArenaStopsAtTheLowestBank)
{
    g_BankTop = g_ArenaPtr + 32;
    // The bank top sits exactly 32 bytes up, so this fills the arena and one more byte must exit
    // with code 1.
    ArenaAlloc(32);  // up to the bank exactly
    EXPECT_EXIT(ArenaAlloc(1), ::testing::ExitedWithCode(1), "main arena.*resource banks");
}

TEST_F(ArenaDeathTest, TheHighArenaStopsAtItsEnd)
{
    HighArenaAlloc(kHighArenaSize - 20);
    HighArenaAlloc(4);
    EXPECT_EXIT(HighArenaAlloc(1), ::testing::ExitedWithCode(1), "high arena is full");
}

}  // namespace
