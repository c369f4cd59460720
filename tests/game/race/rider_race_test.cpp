// Whole races of computer riders on the ring: every rider finishes, the
// motion stays finite, and a race repeats exactly.
#include <cmath>
#include <cstdio>

#include "race/bike_record.h"
#include "race/race_order.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"
#include "race/vec3.h"
#include "tests/game/race/rider_fixture.h"
#include "world/effects/rider_snapshot.h"

namespace rider_test {
namespace {

// The arrays order and times are indexed by finishing place, while bestLaps is indexed by bike
// number.
struct Result {
    int32_t order[8];
    int32_t times[8];
    int32_t bestLaps[8];
};

class RiderRaceTest : public RiderTest {
protected:
    Result Race()
    {
        // Resets every global, including the random state and g_calls. Snapshot counts therefore
        // cover only the most recent race.
        SetUp();
        // The lost riders are put back as the game does it.
        g_RiderServices.createRiderSnapshot = [](BikeRecord* bike) {
            Note("snapshot " + std::to_string(bike - g_Bikes));
            CreateRiderSnapshot(bike);
        };
        LoadRing();
        for (int i = 0; i < 8; ++i)
            Place(i, -6.0f - 3.0f * static_cast<float>(i / 2), (i & 1) ? 150.0f : -150.0f);
        // The end of the countdown: nobody moves or is lost from the grid.
        g_StartSequenceState = 1;
        g_FrameCounter = 480;
        float grid[3];
        Copy3(g_Bikes[7].position, grid);
        // Holds the countdown state for 180 ticks, ending at frame 660. Bike 7, the last on the
        // grid, must not move or be lost.
        Run(180);
        EXPECT_EQ(g_Bikes[7].position[0], grid[0]);
        EXPECT_EQ(g_Bikes[7].position[2], grid[2]);
        EXPECT_EQ(g_Bikes[7].snapshotState, 0);
        g_StartSequenceState = 0;
        // At most 20000 ticks; the loop ends early once all eight bikes have finished.
        for (int tick = 0; tick < 20000 && g_FinishOrder.count < 8; ++tick) {
            Run(1);
            for (int i = 0; i < 8; ++i) {
                const BikeRecord& b = g_Bikes[i];
                for (float v : {b.position[0], b.position[1], b.position[2], b.speed})
                    EXPECT_TRUE(std::isfinite(v)) << "bike " << i << " tick " << g_FrameCounter;
                float away[3];
                // Measured from the tracker's centre for its lane parity, not from the ring.
                Sub3(b.position, b.tracker.centre[b.tracker.lane & 1], away);
                EXPECT_LT(Len3(away), 2000.0f)
                    << "bike " << i << " left the track at tick " << g_FrameCounter;
            }
            // Stops at the first failing tick rather than reporting every tick after it.
            if (HasFailure())
                break;
        }
        Result r{};
        for (int e = 0; e < 8; ++e) {
            r.order[e] = g_FinishOrder.entry[e].bike;
            r.times[e] = g_FinishOrder.entry[e].time;
            r.bestLaps[e] = g_Bikes[e].bestLap;
        }
        return r;
    }
};

TEST_F(RiderRaceTest, EightComputerRidersFinishThreeLapsTheSameWayEveryTime)
{
    Result first = Race();
    // Race itself does not check that everyone finished.
    ASSERT_EQ(g_FinishOrder.count, 8);
    std::printf("place  rider  time  best lap\n");
    for (int e = 0; e < 8; ++e)
        std::printf("%5d  %5d  %4d  %8d\n", e + 1, first.order[e], first.times[e],
                    first.bestLaps[first.order[e]]);
    // Counted for the first race only, before the second Race clears the log. The count is
    // printed, not checked.
    int snapshots = 0;
    for (int i = 0; i < 8; ++i)
        snapshots += Count("snapshot " + std::to_string(i));
    std::printf("snapshots: %d\n", snapshots);

    // A second race from the same reset must match the first in order, times and best laps.
    Result second = Race();
    for (int e = 0; e < 8; ++e) {
        EXPECT_EQ(second.order[e], first.order[e]) << e;
        EXPECT_EQ(second.times[e], first.times[e]) << e;
        EXPECT_EQ(second.bestLaps[e], first.bestLaps[e]) << e;
    }
}

}  // namespace
}  // namespace rider_test
