#include "world/effects/delayed_blast.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/vector_math.h"

#include "race/bike_record.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "tests/game/world/effect_race_fixture.h"
#include "weapons/weapon_types.h"
#include "world/effects/blasts.h"

namespace {

class DelayedBlastTest : public EffectRaceTest {
protected:
    // Dropped `height` above rider 0 along the lane's way up.
    SpecialObject* Drop(float height)
    {
        BikeRecord& b = g_Bikes[0];
        const float* g = b.tracker.gravity[b.tracker.lane & 1];
        const float length = std::sqrt(Dot3(g, g));
        float at[3];
        for (int i = 0; i < 3; ++i)
            at[i] = b.position[i] - g[i] / length * height;
        return SpawnDelayedBlastObject(&b, at);
    }

    static int32_t Count(uint16_t kind)
    {
        int32_t n = 0;
        for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
            n += o->kind == kind;
        return n;
    }
};

TEST_F(DelayedBlastTest, OnTheRoadItFiresEveryFiveTicksSweepingTheLaneThenBursts)
{
    SpecialObject* bomb = Drop(40.0f);
    ASSERT_NE(bomb, nullptr);
    auto* d = SpecialObjectPayload<DelayedBlastObject>(bomb);
    ASSERT_EQ(d->attached, 1);
    ASSERT_GT(d->sweepLength, 0.0f);
    const float start[3] = {bomb->position[0], bomb->position[1], bomb->position[2]};
    int32_t shots = 0, turns = 0, side = d->side;
    const int32_t blastsBefore = Count(kMediumBlastKind);
    for (int tick = 1; tick < kDelayedBlastLife; ++tick) {
        UpdateSpecialObjects();
        shots += d->flash == 3;
        turns += d->side != side;
        side = d->side;
        ASSERT_LE(d->sweepProgress, d->sweepLength + kDelayedBlastSweepSpeed);
    }
    EXPECT_EQ(shots, (kDelayedBlastLife - 1) / kDelayedBlastFireTicks);
    EXPECT_GT(turns, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(bomb->position[i], start[i]) << "it clings where it landed";
    EXPECT_EQ(Count(kMediumBlastKind), blastsBefore);
    UpdateSpecialObjects();
    EXPECT_EQ(Count(kMediumBlastKind), blastsBefore + 1);
}

TEST_F(DelayedBlastTest, WithNoSurfaceBelowItFallsUntilItLands)
{
    SpecialObject* bomb = Drop(600.0f);
    ASSERT_NE(bomb, nullptr);
    auto* d = SpecialObjectPayload<DelayedBlastObject>(bomb);
    EXPECT_EQ(d->attached, 0);
    const float height = bomb->position[1];
    const float* lane = g_Bikes[0].tracker.gravity[g_Bikes[0].tracker.lane & 1];
    float before[3];
    Copy3(bomb->position, before);
    UpdateSpecialObjects();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(bomb->position[i] - before[i], lane[i] * static_cast<float>(g_FrameTicks), 0.01f)
            << "its first step is the lane vector";
    for (int tick = 0; tick < 200 && d->attached == 0 && bomb->kind == TimedBomb; ++tick)
        UpdateSpecialObjects();
    EXPECT_EQ(d->attached, 1);
    EXPECT_LT(bomb->position[1], height);
}

TEST_F(DelayedBlastTest, AFullPoolGivesNoBomb)
{
    while (AllocSpecialObjectAfterHead(1)) {
    }
    EXPECT_EQ(Drop(40.0f), nullptr);
}

}  // namespace
