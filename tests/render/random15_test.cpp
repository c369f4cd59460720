/*
 * Pins the generator's first three outputs after seeding with 1, checks that 100000 draws reach
 * exactly 32767, and checks that reseeding repeats the sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "render/random15.h"

namespace {

TEST(Random15, FollowsItsGeneratorWithinFifteenBits)
{
    SeedRandom15(1);
    EXPECT_EQ(Random15(), 16838u);
    EXPECT_EQ(Random15(), 5758u);
    EXPECT_EQ(Random15(), 10113u);
    uint32_t highest = 0;
    for (int i = 0; i < 100000; ++i)
        highest = std::max(highest, Random15());
    EXPECT_EQ(highest, 32767u);
    SeedRandom15(1);
    EXPECT_EQ(Random15(), 16838u);
}

}  // namespace
