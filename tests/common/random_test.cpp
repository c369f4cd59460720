/*
 * Tests the shared generator whose whole state is the two fields of g_RandomState. Also tests
 * DrawNoise, which derives values from a frame and a salt without touching that state.
 */
#include "common/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, FirstValuesFromTheStartState)
{
    EXPECT_EQ(g_RandomState.a, 0xF676);
    EXPECT_EQ(g_RandomState.b, 0x8770);
    g_RandomState = {0xF676, 0x8770};

    // Pins the state after one step and the four draws after it.
    EXPECT_EQ(Random(100), 14);
    EXPECT_EQ(g_RandomState.a, 0xE21A);
    EXPECT_EQ(g_RandomState.b, 0x245B);
    const int16_t next[] = {17, 94, 86, 17};
    for (int16_t want : next) {
        EXPECT_EQ(Random(100), want);
    }
}

TEST(Random, SavedStateRepeatsTheSequence)
{
    g_RandomState = {0x1234, 0xABCD};
    // Copying the struct is enough to replay the sequence.
    RandomState saved = g_RandomState;
    int16_t first[8];
    for (int16_t& v : first) {
        v = Random(1000);
    }
    g_RandomState = saved;
    for (int16_t v : first) {
        EXPECT_EQ(Random(1000), v);
    }
}

TEST(Random, RangeFollowsTheMagnitudeOfN)
{
    g_RandomState = {0xF676, 0x8770};
    for (int i = 0; i < 2000; ++i) {
        // The range follows the magnitude of n: 1 always gives 0, -7 gives 0 to 6, and -32768
        // stays non-negative.
        ASSERT_EQ(Random(1), 0);
        int16_t neg = Random(-7);
        ASSERT_GE(neg, 0);
        ASSERT_LT(neg, 7);
        int16_t wide = Random(-32768);
        ASSERT_GE(wide, 0);
    }
}

TEST(Random, ZeroRangeGivesZeroAndStillSteps)
{
    g_RandomState = {0xF676, 0x8770};
    // A zero range returns 0 but still advances the state by exactly one step.
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(g_RandomState.a, 0xE21A);
    EXPECT_EQ(g_RandomState.b, 0x245B);
}

// The draws' numbers: the same for the same frame and salt (two views of
// one frame agree), spread over the whole range as frames go by, and never
// stepping the race's generator.
TEST(Random, DrawNoiseIsFixedByFrameAndSaltAndSpreadsOverTheRange)
{
    g_RandomState = {0x1234, 0x5678};
    int hits[8] = {};
    for (uint32_t frame = 0; frame < 800; ++frame) {
        const int32_t v = DrawNoise(frame, 3, 360);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 360);
        ASSERT_EQ(v, DrawNoise(frame, 3, 360));
        // 800 draws over 8 bins expect 100 per bin; each bin must get more than 60.
        ++hits[v * 8 / 360];
    }
    for (int h : hits)
        EXPECT_GT(h, 60) << "an eighth of the range is rarely drawn";
    int differ = 0;
    for (uint32_t salt = 0; salt < 16; ++salt)
        differ += DrawNoise(5, salt, 1024) != DrawNoise(5, salt + 1, 1024) ? 1 : 0;
    // At least 14 of 16 neighbouring salt pairs must give different values. A range of zero or
    // below gives 0.
    EXPECT_GE(differ, 14);
    EXPECT_EQ(DrawNoise(5, 1, 0), 0);
    EXPECT_EQ(DrawNoise(5, 1, -4), 0);
    EXPECT_EQ(g_RandomState.a, 0x1234);
    EXPECT_EQ(g_RandomState.b, 0x5678);
}

}  // namespace
