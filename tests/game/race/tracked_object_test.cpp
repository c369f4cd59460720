/*
 * Launches a tracked object from one bike during a race started and ticked by the thread fixture,
 * and follows it through the active special-object list. One test holds it on a target until it
 * arms and hits, one lets it roll free until it ends, and one checks that launching fails when the
 * pool is drained. Each test sets g_FrameTicks to 1 so one update call is one tick.
 */
#include "race/tracked_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "race/object_pool.h"
#include "tests/game/race/race_thread_fixture.h"

namespace {

using TrackedObjectTest = RaceThreadTest;

// Walks the active list through next and returns the first object of the given kind, or null once
// none is left.
SpecialObject* Find(uint16_t kind)
{
    for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
        if (o->kind == kind)
            return o;
    return nullptr;
}

TEST_F(TrackedObjectTest, ArmsBeforeItCanHitABikeThenBlowsUpOnIt)
{
    StartRace(0, 0, 2);
    for (int32_t tick = 0; tick < 400; ++tick)
        Tick(tick);
    BikeRecord& target = g_Bikes[1];
    const float up[3] = {0.0f, 1.0f, 0.0f};
    ASSERT_EQ(LaunchTrackedObject(&g_Bikes[0], target.position, up), 1);
    SpecialObject* mine = Find(kTrackedObjectKind);
    ASSERT_NE(mine, nullptr);

    // Held on the target: harmless while it arms, then it hits and blows up.
    g_FrameTicks = 1;
    int32_t hitAt = -1;
    // The mine is put back 20 above the target along its up each tick, and hitTimer is cleared, so
    // a value of 10 marks a hit made in this very tick; it arrives at tick 20, after the arming
    // time.
    for (int32_t tick = 0; tick < 40 && hitAt < 0; ++tick) {
        for (int i = 0; i < 3; ++i)
            mine->position[i] = target.position[i] + target.up[i] * 20.0f;
        target.hitTimer = 0;
        UpdateSpecialObjects();
        if (target.hitTimer == 10)
            hitAt = tick;
    }
    EXPECT_EQ(hitAt, 20);
    // Two more updates: the blast is made and the mine leaves the list.
    UpdateSpecialObjects();  // the blast is made and the mine leaves the pool
    UpdateSpecialObjects();
    EXPECT_EQ(Find(kTrackedObjectKind), nullptr);
    EXPECT_NE(Find(55), nullptr);  // a small blast where it was
}

TEST_F(TrackedObjectTest, RollsAlongTheTrackAndEndsWithinItsLifetime)
{
    StartRace(0, 0, 1);
    for (int32_t tick = 0; tick < 200; ++tick)
        Tick(tick);
    const BikeRecord& bike = g_Bikes[0];
    float from[3];
    for (int i = 0; i < 3; ++i)
        from[i] = bike.position[i] + bike.up[i] * 60.0f;
    ASSERT_EQ(LaunchTrackedObject(&g_Bikes[0], from, bike.axis), 1);
    SpecialObject* mine = Find(kTrackedObjectKind);
    ASSERT_NE(mine, nullptr);
    g_FrameTicks = 1;
    int32_t ticks = 0;
    float travelled = 0.0f;
    // The 4000-tick cap stops a mine that never ends; the expected end is within 3603 ticks.
    while (Find(kTrackedObjectKind) != nullptr && ticks < 4000) {
        UpdateSpecialObjects();
        // Positions are read only while the object found is still the one launched.
        if (Find(kTrackedObjectKind) == mine) {
            for (float c : mine->position)
                ASSERT_TRUE(std::isfinite(c)) << ticks;
            const float d[3] = {mine->position[0] - from[0], mine->position[1] - from[1],
                                mine->position[2] - from[2]};
            travelled = std::fmax(travelled, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        }
        ++ticks;
    }
    EXPECT_LE(ticks, 3603);
    EXPECT_GT(travelled, 200.0f);
}

TEST_F(TrackedObjectTest, NothingIsLaunchedFromAFullPool)
{
    StartRace(0, 0, 1);
    // Allocates until the pool returns null, so none is free for the launch.
    while (AllocSpecialObject(1) != nullptr) {
    }
    const float dir[3] = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(LaunchTrackedObject(&g_Bikes[0], g_Bikes[0].position, dir), 0);
}

}  // namespace
