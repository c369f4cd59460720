// The return gates: the first waits for the second shot (or 300 ticks), the
// open second gate sends a human rider back through the first.
#include "race/bike_record.h"
#include "race/object_pool.h"
#include "race/race_order.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "world/effects/return_gates.h"

#include <cmath>

#include <gtest/gtest.h>

#include "common/vector_math.h"
#include "tests/game/world/effect_race_fixture.h"

namespace {

class ReturnGatesTest : public EffectRaceTest {
protected:
    void SetUp() override
    {
        EffectRaceTest::SetUp();
        InitSpecialObjectPool();
    }

    // Updates until the bike's gate word leaves `from` (at most `limit`).
    static int UpdatesWhile(const BikeRecord& bike, int32_t from, int limit)
    {
        int n = 0;
        while (bike.decoyMark == from && n < limit) {
            UpdateSpecialObjects();
            ++n;
        }
        return n;
    }

    static void Update(int n)
    {
        for (int i = 0; i < n; ++i)
            UpdateSpecialObjects();
    }

    // The tracker as a gate holds it: updated at its own lane point.
    static TrackTracker Settled(TrackTracker t)
    {
        float gravity[3], at[3];
        for (int i = 0; i < 3; ++i)
            at[i] = t.centre[t.lane & 1][i];
        TrackTrackerUpdate(&t, at, gravity);
        return t;
    }
};

TEST_F(ReturnGatesTest, TheFirstGateWaitsForTheSecondShotOrThreeHundredTicks)
{
    struct Case {
        int shotAfter;  // updates before the second shot; 0: none
        int32_t word;   // the gate word once open
        int opensAfter;
    };
    // The wait starts once the first gate has faded in (32 ticks).
    for (const Case& c : {Case{0, -2, 32 + kGateArmTicks}, Case{40, -1, 41}, Case{10, -1, 33}}) {
        SCOPED_TRACE(c.shotAfter);
        InitSpecialObjectPool();
        BikeRecord& bike = g_Bikes[1];
        bike.decoyMark = 0;
        ASSERT_NE(CreateRiderSnapshotPair(&bike), 0u);
        EXPECT_EQ(bike.decoyMark, -1);
        int n = 0;
        if (c.shotAfter != 0) {
            n = UpdatesWhile(bike, -1, c.shotAfter);
            bike.decoyMark = bike.tracker.progress | 1;  // the weapon writes the progress
            n += UpdatesWhile(bike, bike.decoyMark, 1000);
        } else {
            n = UpdatesWhile(bike, -1, 1000);
        }
        EXPECT_EQ(n, c.opensAfter);
        EXPECT_EQ(bike.decoyMark, c.word);
        // The first is open for 1800 ticks and fades in 32; the second fades
        // in from the opening, is open for 1800 and fades.
        Update(kGateOpenTicks + 31);
        EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects - 2);
        Update(1);
        EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects - 1);
        Update(32);
        EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects);
    }
}

TEST_F(ReturnGatesTest, AHumanThroughTheSecondGateGoesBackThroughTheFirstAndComputerRidersDoNot)
{
    BikeRecord& layer = g_Bikes[0];
    BikeRecord& rider = g_Bikes[2];
    const TrackTracker first = Settled(layer.tracker);
    ASSERT_NE(CreateRiderSnapshotPair(&layer), 0u);
    // The layer fires again from another place on the track.
    const TrackTracker second = Settled(g_Bikes[3].tracker);
    layer.tracker = g_Bikes[3].tracker;
    layer.decoyMark = layer.tracker.progress;
    Update(33 + 32);  // armed, opened, second gate faded in

    const int l = second.lane & 1, l1 = first.lane & 1;
    const float width = (second.extent1 + second.extent2) / 400.0f;
    const float width1 = (first.extent1 + first.extent2) / 400.0f;
    ASSERT_GT(width, 0.0f);
    const float a = 30.0f * width;
    float at[3];
    for (int i = 0; i < 3; ++i)
        at[i] = second.centre[l][i] + a * second.side[l][i] + 50.0f * second.forward[l][i] -
                30.0f * second.gravity[l][i];
    const auto put = [&](int32_t state) {
        rider.raceState = state;
        for (int i = 0; i < 3; ++i) {
            rider.position[i] = at[i];
            rider.motion[i] = i == 0 ? 40.0f : 0.0f;
        }
        rider.tracker = second;
        RebuildProximityBuckets();
    };
    put(kRaceStateComputer);
    Update(1);
    EXPECT_EQ(rider.position[0], at[0]);
    EXPECT_EQ(rider.position[2], at[2]);

    put(kRaceStateHuman);
    const int32_t laps = rider.lapsCounted;
    rider.viewFlashStrength = 0.0f;
    Update(1);
    // Back at the first gate, 40 along its direction, the offset scaled.
    float d[3], off[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = rider.velocity[i] / 40.0f;
        off[i] = rider.frontPoint[i] - first.centre[l1][i];
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(d[i], first.forward[l1][i], 1e-3f) << i;
    // It faces the way it goes: the back chassis point trails the front one.
    float facing[3];
    Sub3(rider.frontPoint, rider.backPoint, facing);
    EXPECT_GT(Dot3(facing, rider.velocity), 0.0f);
    EXPECT_NEAR(std::sqrt(Dot3(rider.velocity, rider.velocity)), 40.0f, 1e-2f);
    EXPECT_NEAR(Dot3(off, first.side[l1]), a / width * width1, 0.5f);
    EXPECT_EQ(rider.tracker.node[l1], first.node[l1]);
    EXPECT_EQ(rider.lapsCounted, laps - ((second.progress >> 16) - (first.progress >> 16)));
    EXPECT_FLOAT_EQ(rider.viewFlashStrength, 1.0f);

    // The pair warps one rider only, then fades away.
    put(kRaceStateHuman);
    Update(1);
    EXPECT_EQ(rider.position[0], at[0]);
    Update(31);
    EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects);
}

TEST_F(ReturnGatesTest, TheWarpTakesTheRidersOwnLapsAndALaneWithoutAVectorStandsItBelowTheGate)
{
    BikeRecord& layer = g_Bikes[0];
    BikeRecord& rider = g_Bikes[2];
    const TrackTracker first = Settled(layer.tracker);
    const TrackTracker second = Settled(g_Bikes[3].tracker);
    ASSERT_NE(first.progress >> 16, (second.progress + 0x10000) >> 16);
    struct {
        const char* name;
        int32_t lapsAhead;  // of the rider over the gates' layer
        bool laneVectors;
    } cases[] = {{"a rider a lap ahead of the layer", 1, true}, {"lanes without a lane vector", 0, false}};
    for (const auto& c : cases) {
        InitSpecialObjectPool();
        layer.tracker = first;
        layer.decoyMark = -1;
        ASSERT_NE(CreateRiderSnapshotPair(&layer), 0u) << c.name;
        layer.tracker = second;
        layer.decoyMark = layer.tracker.progress;
        if (!c.laneVectors) {
            for (uint32_t s = 0; s < TrackSectionCount(); ++s)
                for (int16_t& g : TrackSections()[s].gravity)
                    g = 0;
        }
        Update(33 + 32);
        const int l = second.lane & 1, l1 = first.lane & 1;
        float at[3];
        for (int i = 0; i < 3; ++i)
            at[i] = second.centre[l][i] + 50.0f * second.forward[l][i] + 30.0f * (i == 1 ? 1.0f : 0.0f);
        rider.raceState = kRaceStateHuman;
        for (int i = 0; i < 3; ++i) {
            rider.position[i] = at[i];
            rider.motion[i] = i == 0 ? 40.0f : 0.0f;
        }
        rider.tracker = second;
        rider.tracker.progress += c.lapsAhead << 16;
        rider.lapsCounted = 5;
        RebuildProximityBuckets();
        Update(1);
        ASSERT_EQ(rider.tracker.node[l1], first.node[l1]) << c.name << ": warped";
        EXPECT_EQ(rider.lapsCounted, 5 - ((second.progress >> 16) - (first.progress >> 16))) << c.name;
        if (!c.laneVectors) {
            // (0, 0.7, 0) stands in for the lane vector: 40 of it is 28 down.
            float off[3];
            Sub3(rider.frontPoint, first.centre[l1], off);
            EXPECT_NEAR(off[1], -28.0f, 1.0f) << c.name;
        }
    }
}

TEST_F(ReturnGatesTest, APoolWithOneRecordLeftGivesNoGateAndKeepsTheRecord)
{
    while (g_FreeSpecialObjectCount > 1)
        AllocSpecialObject(99);
    BikeRecord& bike = g_Bikes[1];
    bike.decoyMark = 0;
    EXPECT_EQ(CreateRiderSnapshotPair(&bike), 0u);
    EXPECT_EQ(g_FreeSpecialObjectCount, 1);
    EXPECT_EQ(bike.decoyMark, 0);
}

}  // namespace
