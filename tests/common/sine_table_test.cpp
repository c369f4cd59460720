/*
 * Checks the quarter-wave sine table and the SinS and CosS lookups built on it. Table entries rise
 * from 0 at index 0 to 32767 at index 1023. A 16-bit angle spans a full turn, with 0x4000 as a
 * quarter turn, and its low four bits play no part in the result.
 */
#include "common/sine_table.h"

#include <gtest/gtest.h>

namespace {

TEST(SineTable, EntriesFollowTheQuarterWave)
{
    struct Case {
        int index;
        uint16_t value;
    };
    // Entries 511 and 512 straddle 45 degrees, and they are the two values the 0x2000 case below
    // expects.
    const Case cases[] = {{0, 0}, {1, 50}, {511, 23151}, {512, 23187}, {1022, 32766}, {1023, 32767}};
    for (const Case& c : cases) {
        EXPECT_EQ(SineTable()[c.index], c.value) << "entry " << c.index;
    }
}

TEST(SineTable, SinAndCosAtKeyAngles)
{
    struct Case {
        uint16_t angle;
        int16_t sin, cos;
    };
    // At 0x2000, dropping four bits leaves 0x200 = 512. Sin comes out as entry 512 (23187) and cos
    // as the mirrored entry 1023 - 512 = 511 (23151).
    const Case cases[] = {
        {0x0000, 0, 32767},  {0x4000, 32767, 0},     {0x8000, 0, -32767},
        {0xC000, -32767, 0}, {0x2000, 23187, 23151},  // 45 degrees folds onto neighbouring entries
        {0x000F, 0, 32767},  {0x400F, 32767, 0},      // the low 4 bits are ignored
        {0xC00F, -32767, 0}, {0xFFFF, 0, 32767},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SinS(c.angle), c.sin) << std::hex << c.angle;
        EXPECT_EQ(CosS(c.angle), c.cos) << std::hex << c.angle;
    }
}

TEST(SineTable, HalfTurnNegates)
{
    // Steps of 16 visit every angle that differs in the kept bits exactly once. ASSERT stops at
    // the first mismatch instead of reporting thousands of failures.
    for (unsigned a = 0; a < 0x10000; a += 16) {
        ASSERT_EQ(SinS(static_cast<uint16_t>(a + 0x8000)), -SinS(static_cast<uint16_t>(a))) << a;
    }
}

}  // namespace
