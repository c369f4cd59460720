// A lost rider put back on the track: the effect carries it to the next
// checkpoint, holds it hidden for 60 ticks and releases it there.
#include "race/bike_record.h"
#include "race/object_pool.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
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

// Lost halfway along any section of the lap, a rider is held no more than
// that section's length behind where it was and less than half a lap ahead,
// its laps kept: put back from the last bend it must not land past the line
// with the lap it had, and ride most of that lap again before it counts.
TEST_F(RiderSnapshotTest, ARiderLostAnywhereOnTheLapIsPutBackNearlyWhereItWasOnTheSameLap)
{
    const TrackSection* sections = TrackSections();
    ASSERT_NE(sections, nullptr);
    BikeRecord& bike = g_Bikes[1];
    constexpr int32_t kLap = 0x10000;
    int32_t sectionsSeen = 0;
    int32_t n = 1;
    do {
        SCOPED_TRACE(testing::Message() << "lost on section " << n);
        const int32_t b = TrackNodeNext(sections, n);
        const int32_t d = TrackNodeNext(sections, b);
        ASSERT_GE(d, 0);
        float at[3];
        for (int k = 0; k < 3; ++k)
            at[k] =
                (static_cast<float>(sections[n].position[k]) + static_cast<float>(sections[b].position[k])) /
                2;
        TrackTracker& t = bike.tracker;
        t.lane = 0;
        t.node[0] = static_cast<int16_t>(n);
        t.node[1] = -1;
        TrackSegmentLocate(&t, at, &sections[n], &sections[b], &sections[d], 0, 1);
        t.progress = kLap | (t.progress & 0xFFFF);
        const int32_t lost = t.progress;
        const int32_t length = (sections[b].lapPosition - sections[n].lapPosition) & 0xFFFF;

        InitSpecialObjectPool();
        bike.snapshotFlag = bike.snapshotState = 1;
        CreateRiderSnapshot(&bike);
        UpdateSpecialObjects();
        EXPECT_GE(bike.tracker.progress, lost - length) << "put back on section " << bike.tracker.node[0];
        EXPECT_LT(bike.tracker.progress, lost + kLap / 2) << "put back on section " << bike.tracker.node[0];
        ++sectionsSeen;
        n = b;
    } while (n != 1 && sectionsSeen < 1000);
    EXPECT_GT(sectionsSeen, 20);
}

// Track 10's lap window names a section that the test data's track 10,
// some 70 sections long, does not hold: a rider lost inside the window is
// still held at the checkpoint ahead, not where it was lost.
TEST_F(RiderSnapshotTest, ARiderLostInTheLapWindowOfAShortTrack10GoesToTheCheckpointAhead)
{
    ASSERT_TRUE(SetUpComputerRace(0, 10, 4, 3));
    ASSERT_LT(TrackSectionCount(), 775u);
    const TrackSection* sections = TrackSections();
    BikeRecord& bike = g_Bikes[1];
    TrackTracker& t = bike.tracker;
    constexpr int32_t kLost = 10;
    const int32_t b = TrackNodeNext(sections, kLost);
    const int32_t d = TrackNodeNext(sections, b);
    ASSERT_GE(d, 0);
    t.lane = 0;
    t.node[0] = static_cast<int16_t>(kLost);
    t.node[1] = -1;
    float at[3];
    for (int k = 0; k < 3; ++k)
        at[k] = static_cast<float>(sections[kLost].position[k]);
    TrackSegmentLocate(&t, at, &sections[kLost], &sections[b], &sections[d], 0, 1);
    t.progress = 1 << 16 | (t.progress & 0xFFFF);
    ASSERT_GE(t.progress & 0xFFFF, 1000);
    ASSERT_LE(t.progress & 0xFFFF, 13300);
    ASSERT_EQ(sections[kLost].flags & 2, 0);

    InitSpecialObjectPool();
    bike.snapshotFlag = bike.snapshotState = 1;
    CreateRiderSnapshot(&bike);
    UpdateSpecialObjects();
    const int32_t held = t.node[t.lane & 1];
    ASSERT_GE(held, 0);
    EXPECT_NE(sections[held].flags & 2, 0) << "held on section " << held;
    EXPECT_GT(held, kLost);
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
