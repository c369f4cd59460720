/*
 * Tests the per-bike view flash: setting it stores a colour and strength, each decay call holds
 * then fades it by the frame's ticks, and a flash at a point reaches the bikes near enough to it.
 */
#include "race/bike_record.h"
#include "race/race_thread.h"
#include "world/objects/bike_lights.h"

#include <gtest/gtest.h>

#include "tests/game/race/race_globals.h"

namespace {

TEST(BikeViewFlash, HoldsThenFadesToNothingInAHundredTicks)
{
    ResetRaceGlobals();
    g_FrameTicks = 1;
    BikeRecord& bike = g_Bikes[0];
    SetBikeViewFlash(&bike, 1.0f, 3.0f, 5);
    EXPECT_EQ(bike.viewFlashColour[1], 128);
    for (int i = 0; i < 3; ++i)
        DecayBikeViewFlash();
    EXPECT_FLOAT_EQ(bike.viewFlashStrength, 1.0f);
    // After the three held ticks, 99 ticks of the hundred-tick fade leave some strength; two more
    // pass the end and it stops at exactly zero.
    g_FrameTicks = 99;
    DecayBikeViewFlash();
    EXPECT_GT(bike.viewFlashStrength, 0.0f);
    g_FrameTicks = 2;
    DecayBikeViewFlash();
    EXPECT_EQ(bike.viewFlashStrength, 0.0f);
    SetBikeViewFlash(&bike, 1.0f, 0.0f, 1007);  // beyond the table: wraps into it
    EXPECT_EQ(bike.viewFlashColour[3], 0);
}

TEST(BikeViewFlash, BikesInRangeAreFlashedUpTo4096Away)
{
    ResetRaceGlobals();
    const float point[3] = {0, 0, 0};
    g_Bikes[1].position[0] = 100.0f;
    g_Bikes[2].position[0] = 4096.0f;
    g_Bikes[3].position[0] = 4097.0f;
    // Bike 0, the flash's source, stays unflashed; the reach includes 4096 and excludes 4097.
    FlashBikesInRange(&g_Bikes[0], point, 100.0f);
    EXPECT_EQ(g_Bikes[0].viewFlashStrength, 0.0f);
    EXPECT_EQ(g_Bikes[1].viewFlashStrength, 1.0f);
    EXPECT_GT(g_Bikes[2].viewFlashColour[3], 0);
    EXPECT_EQ(g_Bikes[3].viewFlashColour[3], 0);
}

}  // namespace
