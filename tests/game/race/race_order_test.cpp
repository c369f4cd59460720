#include "race/race_order.h"

#include <gtest/gtest.h>

#include <vector>

#include "race/bike_record.h"
#include "tests/game/race/race_globals.h"

namespace {

class RaceOrderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRaceGlobals(); }

    void Race(const std::vector<int32_t>& progress)
    {
        g_NumBikes = static_cast<int32_t>(progress.size());
        for (size_t i = 0; i < progress.size(); ++i)
            g_Bikes[i].tracker.progress = progress[i];
    }
};

TEST_F(RaceOrderTest, PositionsFollowProgressAndTheLapFractionOrderItsLowHalf)
{
    // Bikes 0 and 3 are level and keep their index order; bike 4 leads but
    // is out of the race and counts as 0, still ahead of bike 2, which has
    // backed over the start line.
    Race({0x10800, 0x20100, -0x7000, 0x10800, 0x30500});
    g_Bikes[4].raceState = kRaceStateOut;
    SortRaceOrder();

    const int32_t positions[] = {2, 1, 5, 3, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g_Bikes[i].racePosition, positions[i]) << i;
    // Fractions: 0x0800, 0x0100, 0x9000, 0x0800, 0 (out).
    const int32_t byFraction[] = {4, 1, 0, 3, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g_RaceOrderByFraction[i], byFraction[i]) << i;
        EXPECT_EQ(g_Bikes[byFraction[i]].lapFractionRank, i) << i;
    }
}

TEST_F(RaceOrderTest, OnlyGainedPlacesCountAsOvertakes)
{
    Race({0x10000, 0x20000, 0x30000});
    SortRaceOrder();  // from position 0 (none yet): nobody gains
    EXPECT_EQ(g_Bikes[0].racePosition, 3);
    EXPECT_EQ(g_Bikes[0].overtakes, 0);

    Race({0x40000, 0x20000, 0x30000});  // bike 0 passes both
    SortRaceOrder();
    EXPECT_EQ(g_Bikes[0].racePosition, 1);
    EXPECT_EQ(g_Bikes[0].overtakes, 1);
    EXPECT_EQ(g_Bikes[1].overtakes, 0);
    EXPECT_EQ(g_Bikes[2].overtakes, 0);
    EXPECT_EQ(g_Bikes[2].racePosition, 2);
}

TEST_F(RaceOrderTest, BucketsAndTheirNeighbours)
{
    Race({0x10000 + 256, 0x10000 + 255, 0x1FF80, 0x10000 + 1000});
    RebuildProximityBuckets();
    EXPECT_EQ(ProximityBucket(0x10000), &g_Bikes[3]);  // the last pushed heads the bucket
    EXPECT_EQ(g_Bikes[3].bucketNext, &g_Bikes[1]);
    EXPECT_EQ(ProximityBucket(0xFF80), &g_Bikes[2]);
    EXPECT_EQ(ProximityBucketPrev(0x10000), &g_Bikes[2]);
    EXPECT_EQ(ProximityBucketNext(0x1FF80), &g_Bikes[3]);

    struct {
        int32_t progress;
        BikeRecord* neighbour;
    } cases[] = {
        {0x10000 + 256, nullptr},                                 // bucket 0, clear of its edges
        {0x10000 + 255, &g_Bikes[2]},                             // near the start: bucket 31
        {0x1FF80, &g_Bikes[3]},                                   // near the end of bucket 31: bucket 0
        {0x10000 + 1792, nullptr},    {0x10000 + 1793, nullptr},  // bucket 1 is empty
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProximityNeighbourBucket(c.progress), c.neighbour) << std::hex << c.progress;
}

}  // namespace
