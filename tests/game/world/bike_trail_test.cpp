#include "world/effects/bike_trail.h"

#include <gtest/gtest.h>

#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "tests/game/race/race_globals.h"
#include "weapons/ribbon_trail.h"
#include "world/effects/weapon_effects.h"

namespace {

// The owner rides along +z from the origin; the other bikes wait far away
// until a case places them.
class BikeTrailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
        InitSpecialObjectPool();
        g_FrameTicks = 1;
        g_NumBikes = 3;
        static const BikeModelRoot kModel{};
        for (int i = 0; i < 3; ++i) {
            BikeRecord& b = g_Bikes[i];
            b.model = &kModel;
            b.velocity[2] = b.frontVelocity[2] = b.backVelocity[2] = 10.0f;
            b.position[0] = 100000.0f * static_cast<float>(i);
            b.forward[2] = 1.0f;
            b.side[0] = 1.0f;
            b.up[1] = 1.0f;
        }
        owner_ = &g_Bikes[0];
    }

    // Runs until the ring is full: points 0, -70, ..., -1050 along z, and the
    // next update moves nothing.
    BikeTrailEffect* Stretched()
    {
        CreateBikeTrailEffect(owner_);
        EXPECT_NE(g_ActiveSpecialObjects, nullptr);
        auto* trail = SpecialObjectPayload<BikeTrailEffect>(g_ActiveSpecialObjects);
        for (int tick = 0; tick < 33; ++tick)
            UpdateSpecialObjects();
        return trail;
    }

    BikeRecord* owner_ = nullptr;
};

TEST_F(BikeTrailTest, ABikeWithinReachOfTheNextPointBeyondItIsPushedAndSlowed)
{
    struct Case {
        float x, z;
        bool hit;
    };
    // The point tested is the nearest one lying farther from the trail's
    // start than the bike: at z -100 that is the point at -140 (40 away); at
    // -90 it is the same point exactly 50 away; beside the ribbon the next
    // point out is too far.
    const Case cases[] = {{0, -100, true}, {0, -90, false}, {30, -140, false}, {20, -200, true}};
    for (const Case& c : cases) {
        SetUp();
        BikeTrailEffect* trail = Stretched();
        EXPECT_FLOAT_EQ(trail->ribbon.points[(trail->ribbon.index + 1) % kTrailPoints][2], -1050.0f);
        BikeRecord& bike = g_Bikes[1];
        bike.position[0] = c.x;
        bike.position[2] = c.z;
        owner_->position[2] = -100.0f;  // the owner never hits itself
        UpdateSpecialObjects();
        EXPECT_EQ(bike.hitTimer, c.hit ? 10 : 0) << c.x << "," << c.z;
        EXPECT_FLOAT_EQ(bike.frontVelocity[2], c.hit ? 9.9f : 10.0f) << c.x << "," << c.z;
        EXPECT_FLOAT_EQ(bike.velocity[2], c.hit ? 9.9f : 10.0f);
        EXPECT_EQ(owner_->hitTimer, 0);
        EXPECT_FLOAT_EQ(owner_->frontVelocity[2], 10.0f);
        if (c.hit) {
            EXPECT_GT(bike.pendingHit[2], 0.0f) << "pushed away from the point behind it";
        }
    }
}

TEST_F(BikeTrailTest, LivesSixHundredTicksLightingTheLampsWhileItLivesAndStopsStretchingAtTheEnd)
{
    BikeTrailEffect* trail = Stretched();
    EXPECT_FLOAT_EQ(owner_->lampDrive, 0.1f);
    int updates = 33;
    bool checked = false;
    while (g_ActiveSpecialObjects != nullptr && updates < 1000) {
        if (!checked && trail->life < 16) {
            // Over a step the newer points keep their places.
            const int slot = (trail->ribbon.index + kTrailPoints - 1) % kTrailPoints;
            const float before = trail->ribbon.points[slot][2];
            const int16_t head = trail->ribbon.index;
            UpdateSpecialObjects();
            UpdateSpecialObjects();
            updates += 2;
            EXPECT_NE(trail->ribbon.index, head);
            EXPECT_FLOAT_EQ(trail->ribbon.points[slot][2], before);
            checked = true;
            continue;
        }
        UpdateSpecialObjects();
        ++updates;
    }
    EXPECT_TRUE(checked);
    EXPECT_EQ(updates, 600);
    EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects);
    EXPECT_EQ(owner_->lampDrive, 0.0f) << "the lamps stay lit after the trail";
}

// The ribbon's texture runs along it from s 8064 at the oldest ring down by
// 512 a ring to 128 at the newest (the shells' fins take 12160 and 768).
TEST_F(BikeTrailTest, TheRibbonTakesItsOwnTextureAlongTheTrail)
{
    BikeTrailEffect* trail = Stretched();
    ConsoleMemorySetup(0x80000);
    auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "test frame"));
    g_FramePoolPtr = task->pool;
    GbiCommand* dl = task->list;
    const float origin[3] = {0, 0, 0};
    DrawRibbonTrail(&trail->ribbon, &dl, origin, 0xFFFFFFFF);
    ASSERT_NE(trail->ribbon.vertices, nullptr);
    struct Ring {
        int ring;
        int s;
    };
    for (const Ring& r : {Ring{0, 8064}, Ring{1, 7168}, Ring{7, 4096}, Ring{15, 128}})
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(trail->ribbon.vertices[r.ring * 4 + v].s, r.s) << "ring " << r.ring << " vertex " << v;
}

TEST_F(BikeTrailTest, AFullPoolMakesNoTrail)
{
    while (AllocSpecialObject(1)) {
    }
    CreateBikeTrailEffect(owner_);
    EXPECT_EQ(g_FreeSpecialObjectCount, 0);
    for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
        EXPECT_NE(o->kind, kBikeTrailKind);
}

}  // namespace
