#include "world/effects/blasts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/arena.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tests/game/race/race_globals.h"
#include "weapons/weapon_resources.h"
#include "world/effects/weapon_effects.h"

namespace {

class BlastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
        InitSpecialObjectPool();
        g_FrameTicks = 1;
        g_NumBikes = 4;
        for (BikeRecord& bike : g_Bikes) {
            bike.frontVelocity[2] = 10.0f;
            bike.backVelocity[2] = 10.0f;
        }
    }
    // Bike i at distance d along x from the origin.
    static void Place(int i, float d) { g_Bikes[i].position[0] = d; }

    const float origin[3] = {0, 0, 0};
    const float facing[3] = {0, 0, 1};
    const float up[3] = {0, 1, 0};
};

TEST_F(BlastTest, BikesInsideTheRadiusAreSlowedAndPushedByHowCloseTheyAre)
{
    // Small blast: r = 512, k = 0.4, impulse 5..10.
    Place(0, 0);     // f = 1
    Place(1, 256);   // f = 0.5
    Place(2, 512);   // flash band only
    Place(3, 2000);  // untouched
    CreateSmallBlast(nullptr, origin, facing, up);
    EXPECT_FLOAT_EQ(g_Bikes[0].frontVelocity[2], 6.0f);
    EXPECT_EQ(g_Bikes[0].hitStun, 3);  // (1 - 0.6f) x 10 truncates just below 4
    EXPECT_FLOAT_EQ(g_Bikes[1].backVelocity[2], 8.0f);
    EXPECT_EQ(g_Bikes[1].hitStun, 1);
    EXPECT_FLOAT_EQ(g_Bikes[1].pendingHit[0], -256.0f);
    for (int i : {2, 3}) {
        EXPECT_FLOAT_EQ(g_Bikes[i].frontVelocity[2], 10.0f) << i;
        EXPECT_EQ(g_Bikes[i].hitStun, 0) << i;
    }
}

TEST_F(BlastTest, TheOwnerAndABikeBeingPutBackAreSpared)
{
    g_Bikes[1].snapshotState = 1;
    CreateLargeBlast(&g_Bikes[0], origin, facing, up);
    EXPECT_FLOAT_EQ(g_Bikes[0].frontVelocity[2], 10.0f);
    EXPECT_FLOAT_EQ(g_Bikes[1].frontVelocity[2], 10.0f);
    EXPECT_FLOAT_EQ(g_Bikes[2].frontVelocity[2], 2.0f);  // large: k = 0.8
}

TEST_F(BlastTest, AFullPoolTouchesNoBike)
{
    while (AllocSpecialObject(1)) {
    }
    EXPECT_EQ(CreateMediumBlast(nullptr, origin, facing, up), 0u);
    EXPECT_FLOAT_EQ(g_Bikes[0].frontVelocity[2], 10.0f);
    EXPECT_EQ(g_Bikes[0].hitStun, 0);
}

TEST_F(BlastTest, ASlowInModeZeroTakesTheFactorOffAlongTheMotion)
{
    SlowBike(&g_Bikes[0], 3.0f, 0);
    EXPECT_FLOAT_EQ(g_Bikes[0].frontVelocity[2], 7.0f);
    EXPECT_FLOAT_EQ(g_Bikes[0].backVelocity[2], 7.0f);
    EXPECT_EQ(g_Bikes[0].hitStun, 0);
}

// Grows at alpha 128 for an eighth of a turn, then fades as it swells to its
// peak and returns to the pool; at many ticks a frame it still ends there,
// never inside out.
TEST_F(BlastTest, GrowsFadesAndReturnsToThePool)
{
    for (int ticks : {1, 4, 11}) {
        InitSpecialObjectPool();
        g_FrameTicks = ticks;
        CreateSmallBlast(nullptr, origin, facing, up);
        SpecialObject* blast = g_ActiveSpecialObjects;
        ASSERT_NE(blast, nullptr);
        auto* payload = SpecialObjectPayload<BlastPayload>(blast);
        int frames = 0;
        float peak = 0;
        while (g_ActiveSpecialObjects && frames < 1000) {
            UpdateSpecialObjects();
            ++frames;
            if (g_ActiveSpecialObjects) {
                EXPECT_GE(payload->scale, 0.0f) << ticks;
                EXPECT_LE(payload->alpha, 255) << ticks;
                peak = std::max(peak, payload->scale);
                if (payload->phase <= 8192.0f) {
                    EXPECT_EQ(payload->alpha, 128);
                }
            }
        }
        EXPECT_EQ(g_ActiveSpecialObjects, nullptr) << ticks;
        EXPECT_NEAR(peak, 2.5f, 0.1f);
        EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects);
        if (ticks == 1) {
            EXPECT_EQ(frames, 58);  // alpha below 1 just short of the quarter turn, freed on the next pass
        }
    }
}

TEST_F(BlastTest, TheMediumGlowStepsOncePerFrame)
{
    g_FrameTicks = 3;
    CreateMediumBlast(nullptr, origin, facing, up);
    auto* payload = SpecialObjectPayload<BlastPayload>(g_ActiveSpecialObjects);
    UpdateSpecialObjects();
    UpdateSpecialObjects();
    EXPECT_EQ(payload->glowAlpha, 255 - 64);
    EXPECT_FLOAT_EQ(payload->glowScale, 2.1f);
}

TEST_F(BlastTest, TheDrawLeavesItsListInTheFramePool)
{
    auto* pool = static_cast<uint8_t*>(ArenaAlloc(4096));
    auto* matrices = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));
    g_FramePoolPtr = pool;
    g_MatrixPool = matrices;
    g_MatrixCount = 0;
    CreateSmallBlast(nullptr, origin, facing, up);
    SpecialObject* blast = g_ActiveSpecialObjects;
    auto* payload = SpecialObjectPayload<BlastPayload>(blast);
    payload->scroll = -4;
    payload->jitter = 5;
    ViewCamera camera{};
    camera.eye[2] = -100;
    DrawSmallBlast(&camera, blast, 1);
    const auto* list = reinterpret_cast<const GbiCommand*>(pool);
    EXPECT_EQ(blast->deferredList, console::ToConsole(pool));
    EXPECT_EQ(g_MatrixCount, 1);
    EXPECT_EQ(list[0].w0, 0x01020040u);
    EXPECT_EQ(list[0].w1, console::ToConsole(&matrices[0].parity[1]));
    EXPECT_FLOAT_EQ(matrices[0].parity[1].m[14], 100.0f);
    EXPECT_EQ(list[1].w0, dl::RenderPreset(kPresetPrimColour, 1).w0);
    EXPECT_EQ(list[5].w0, 0xF2000FFCu);
    EXPECT_EQ(list[5].w1, 0u);
    EXPECT_EQ(list[6].w0, 0xF2005000u);
    EXPECT_EQ(list[6].w1, 0x01000000u);
    EXPECT_EQ(list[7].w1, 0xFFFFFF80u);
    EXPECT_EQ(list[8].w0, dl::Call(0).w0);  // the sphere
    EXPECT_EQ(list[12].w0, dl::End().w0);
    EXPECT_EQ(g_FramePoolPtr, pool + 13 * sizeof(GbiCommand));
}

// The shockwave's sphere swells for 32 ticks and is gone; the views it
// reaches flash at full, the owner's never; a blast at the point does the hurt.
TEST_F(BlastTest, TheShockwaveSphereSwellsFor32TicksFlashingTheViewsItReaches)
{
    Place(0, 0);
    Place(1, 1500);
    Place(2, 4097);
    SpecialObject* flash = CreateShockwaveFlash(&g_Bikes[0], origin);
    ASSERT_NE(flash, nullptr);
    int blasts = 0;
    for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
        blasts += o->kind == kMediumBlastKind ? 1 : 0;
    EXPECT_EQ(blasts, 1);
    int ticks = 0;
    while (ticks < 100) {
        g_SpecialObjectKill = 0;
        flash->update(flash, nullptr);
        ++ticks;
        if (g_SpecialObjectKill != 0)
            break;
    }
    EXPECT_EQ(ticks, 32);
    EXPECT_FLOAT_EQ(g_Bikes[1].viewFlashStrength, 1.0f);  // inside 40 x 40 at the end
    EXPECT_FLOAT_EQ(g_Bikes[0].viewFlashStrength, 0.0f);
    EXPECT_FLOAT_EQ(g_Bikes[2].viewFlashStrength, 0.0f);
}

// The sphere is part 3 of the common model table the shockwave's resources
// load, scaled by the flash's size (the model is 40 across at size 1, as far
// as the hit reaches); without the table the flash draws nothing.
TEST_F(BlastTest, TheShockwaveDrawsTheCommonSphereAtItsSize)
{
    auto* pool = static_cast<uint8_t*>(ArenaAlloc(4096));
    auto* matrices = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));
    const uint32_t table[5] = {0x80001000u, 0x80002000u, 0x80003000u, 0x80004000u, 0};
    void* kept = g_DisplayListSlots[kCommonModelSlot];
    ViewCamera camera{};
    SpecialObject* flash = CreateShockwaveFlash(&g_Bikes[0], origin);
    ASSERT_NE(flash, nullptr);
    flash->update(flash, nullptr);
    for (const bool loaded : {true, false}) {
        g_DisplayListSlots[kCommonModelSlot] = loaded ? const_cast<uint32_t*>(table) : nullptr;
        g_FramePoolPtr = pool;
        g_MatrixPool = matrices;
        g_MatrixCount = 0;
        flash->draw(&camera, flash, 0);
        const auto* list = reinterpret_cast<const GbiCommand*>(pool);
        int commands = 1;
        int spheres = 0;
        for (const GbiCommand* c = list; c->w0 != dl::End().w0; ++c, ++commands)
            spheres += c->w0 == dl::Call(table[3]).w0 && c->w1 == table[3] ? 1 : 0;
        EXPECT_EQ(spheres, loaded ? 1 : 0);
        EXPECT_EQ(g_MatrixCount, loaded ? 1 : 0);
        if (loaded) {
            EXPECT_FLOAT_EQ(matrices[0].parity[0].m[0], 0.5f + 39.5f * 128.0f / 4096.0f);
        } else {
            EXPECT_EQ(commands, 1);  // the end alone
        }
    }
    g_DisplayListSlots[kCommonModelSlot] = kept;
}

}  // namespace
