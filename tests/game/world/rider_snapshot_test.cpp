// A lost rider put back on the track: the effect carries it to the next
// checkpoint, holds it hidden for 60 ticks and releases it there.
#include "race/bike_record.h"
#include "race/object_pool.h"
#include "race/track_section.h"
#include "world/effects/rider_snapshot.h"

#include <gtest/gtest.h>

#include "tests/game/world/effect_race_fixture.h"

namespace {

class RiderSnapshotTest : public EffectRaceTest {
protected:
    // Frames until the pool holds no active object (at most `limit`).
    static int FramesUntilFreed(int limit)
    {
        int frames = 0;
        while (g_ActiveSpecialObjects != nullptr && frames < limit) {
            UpdateSpecialObjects();
            ++frames;
        }
        return frames;
    }
};

TEST_F(RiderSnapshotTest, TheRiderIsHeldHiddenAtTheNextCheckpointThenReleased)
{
    InitSpecialObjectPool();
    BikeRecord& bike = g_Bikes[1];
    const int32_t lapsBefore = bike.tracker.progress >> 16;
    bike.snapshotFlag = bike.snapshotState = 1;
    CreateRiderSnapshot(&bike);
    ASSERT_NE(g_ActiveSpecialObjects, nullptr);
    EXPECT_EQ(bike.hideLevel, 255);

    for (int frame = 0; frame < 30; ++frame)
        UpdateSpecialObjects();
    // Held on a checkpoint section with its whole laps kept, standing still.
    const TrackSection* sections = TrackSections();
    const int32_t node = bike.tracker.node[bike.tracker.lane & 1];
    ASSERT_GE(node, 0);
    EXPECT_NE(sections[node].flags & 2, 0);
    EXPECT_EQ(bike.tracker.progress >> 16, lapsBefore);
    EXPECT_EQ(bike.speed, 0.0f);
    EXPECT_EQ(bike.snapshotState, 1);
    EXPECT_EQ(bike.hideLevel, 255);

    // 60 ticks in all, then the pool takes the effect back on the next pass.
    EXPECT_EQ(FramesUntilFreed(200), 31);
    EXPECT_EQ(bike.snapshotState, 2);
    EXPECT_EQ(bike.hideLevel, 0);
    EXPECT_LT(bike.position[1], 100000.0f);
}

TEST_F(RiderSnapshotTest, ARiderOutOfTheRaceIsLiftedAwayAndAFullPoolPutsTheRiderBackAtOnce)
{
    InitSpecialObjectPool();
    BikeRecord& out = g_Bikes[2];
    out.raceState = kRaceStateOut;
    CreateRiderSnapshot(&out);
    FramesUntilFreed(200);
    EXPECT_GT(out.position[1], 500000.0f);
    EXPECT_EQ(out.hideLevel, 255);

    InitSpecialObjectPool();
    while (AllocSpecialObject(99) != nullptr) {
    }
    BikeRecord& lost = g_Bikes[3];
    lost.snapshotFlag = lost.snapshotState = 1;
    lost.position[1] += 50000.0f;
    CreateRiderSnapshot(&lost);
    EXPECT_EQ(lost.snapshotState, 2);
    EXPECT_EQ(lost.hideLevel, 0);
    EXPECT_LT(lost.position[1], 100000.0f);
}

}  // namespace
