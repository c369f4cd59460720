#include "race/race_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/rider_dynamics.h"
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

// How a rider stands when the race ends.
enum class Ended {
    kRacing,       // no entry yet: a projected time, or none for a human
    kFinished,     // over its last line, entered by the lap count
    kLineThenOut,  // knocked out, over its last line, then blown up
    kEliminated,   // blown up before its last line
};

TEST_F(RaceOrderTest, TheFinishOrderPutsEliminatedRidersLastAndKeepsEveryFinish)
{
    struct Rider {
        Ended ended;
        int32_t time;      // of its entry: a race time, or the blast's tick
        int32_t progress;  // while racing
    };
    struct Case {
        const char* what;
        int32_t mode, placedStart;
        std::vector<Rider> riders;  // bike i; entered in the order of their times
        std::vector<FinishEntry> want;
    };
    // Two laps, 1340 ticks since the start signal: half a lap done projects
    // 2680 a lap.
    const Case cases[] = {
        {"a rider blown up after its line keeps its place and time",
         0,
         0,
         {{Ended::kLineThenOut, 900, 0},
          {Ended::kFinished, 1000, 0},
          {Ended::kEliminated, 1500, 0},
          {Ended::kRacing, 0, 0x18000}},
         {{0, 900}, {1, 1000}, {3, 5360}, {2, -1}}},
        {"eliminated riders after the human without a time, the later blast first",
         0,
         0,
         {{Ended::kRacing, 0, 0x28000},
          {Ended::kEliminated, 700, 0},
          {Ended::kEliminated, 800, 0},
          {Ended::kFinished, 1200, 0}},
         {{3, 1200}, {0, -1}, {2, -1}, {1, -1}}},
        {"the timed elimination keeps the blasts' ticks",
         kGameModeMultiTimed,
         0,
         {{Ended::kEliminated, 700, 0}, {Ended::kEliminated, 900, 0}, {Ended::kRacing, 0, 0x18000}},
         {{2, -1}, {1, 900}, {0, 700}}},
        {"so does a placed start",
         0,
         1,
         {{Ended::kEliminated, 700, 0}, {Ended::kRacing, 0, 0x18000}, {Ended::kEliminated, 900, 0}},
         {{1, -1}, {2, 900}, {0, 700}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRaceGlobals();
        g_GameMode = c.mode;
        g_PlacedStartMode = c.placedStart;
        g_RaceLaps = 2;
        g_NumBikes = static_cast<int32_t>(c.riders.size());
        // One player against the computer, or players only.
        g_HumanCount = c.mode == kGameModeMultiTimed || c.placedStart ? g_NumBikes : 1;
        g_FinishOrder = FinishOrder{};
        std::vector<int32_t> byTime;
        for (int32_t i = 0; i < g_NumBikes; ++i) {
            const Rider& r = c.riders[i];
            BikeRecord& bike = g_Bikes[i];
            bike.raceState = i < g_HumanCount ? kRaceStateHuman : kRaceStateComputer;
            bike.tracker.progress = r.progress;
            if (r.ended == Ended::kRacing)
                continue;
            bike.computerDriven = 1;
            if (r.ended != Ended::kFinished)
                bike.raceState = kRaceStateOut;
            if (r.ended == Ended::kEliminated)
                bike.finishMarker = kEliminatedMarker;
            byTime.push_back(i);
        }
        std::stable_sort(byTime.begin(), byTime.end(),
                         [&](int32_t a, int32_t b) { return c.riders[a].time < c.riders[b].time; });
        for (int32_t i : byTime)
            AppendFinishOrder(i, c.riders[i].time);
        g_FrameCounter = 2000;
        BuildFinishOrder();
        ASSERT_EQ(g_FinishOrder.count, static_cast<int32_t>(c.want.size()));
        for (size_t k = 0; k < c.want.size(); ++k) {
            EXPECT_EQ(g_FinishOrder.entry[k].bike, c.want[k].bike) << "row " << k;
            EXPECT_EQ(g_FinishOrder.entry[k].time, c.want[k].time) << "row " << k;
        }
    }
}

}  // namespace
