/*
 * Tests the rider particle burst, a special object taken from the shared pool. Spawning picks a
 * lamp side, an offset and a life from the mode and the owner's race state, or follows a lent
 * source object. Each update streams particles while the life lasts, fades them out and then frees
 * the record back to the pool. Along the way it flashes other bikes near the ribbon white. The
 * draw loads the ribbon's vertices in batches and colours it by who owns it.
 */
#include "world/effects/rider_particle_burst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/os/console_address.h"
#include "data/arena.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/track_tracker.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "render/gbi_fields.h"
#include "tests/game/race/race_globals.h"
#include "world/objects/bike_lights.h"

namespace {

class BurstTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
        InitSpecialObjectPool();
        g_FrameTicks = 1;
        g_NumBikes = 4;
        // Every bike faces +z with its side along +x, and sits at y 100000, far from every
        // particle, unless a test moves it closer.
        for (BikeRecord& bike : g_Bikes) {
            bike.tracker.forward[0][2] = 1.0f;
            bike.tracker.side[0][0] = 1.0f;
            bike.position[1] = 100000.0f;  // far from every particle
        }
    }
    // The burst's payload, read from the special object.
    static RiderBurstPayload* Payload(SpecialObject* object)
    {
        return SpecialObjectPayload<RiderBurstPayload>(object);
    }
    // Runs frames until the pool is empty again; the number of frames.
    static int FramesUntilFreed()
    {
        int frames = 0;
        // Capped at 5000 frames so a burst that is never freed fails instead of hanging.
        while (g_ActiveSpecialObjects != nullptr && frames < 5000) {
            UpdateSpecialObjects();
            ++frames;
        }
        return frames;
    }
};

TEST_F(BurstTest, TheModeAndRaceStatePickTheLampSideAndLife)
{
    struct Case {
        int32_t mode;
        int32_t raceState;
        int32_t side;
        float offsetZ;
        int32_t life;
    };
    // Mode 0 uses lamp 0 on side 1 and mode 1 uses lamp 1 on side -1, each pushed 25 along z, with
    // a life of 600. A knocked-out owner takes side -1, z -100 and a life of 1000 in either mode.
    const Case cases[] = {
        {0, kRaceStateHuman, 1, g_DefaultLampPoints[0][2] + 25.0f, 600},
        {1, kRaceStateHuman, -1, g_DefaultLampPoints[1][2] + 25.0f, 600},
        {0, kRaceStateKnockedOut, -1, -100.0f, 1000},  // the knocked-out pair both take the second lamp
        {1, kRaceStateKnockedOut, -1, -100.0f, 1000},
    };
    for (const Case& c : cases) {
        InitSpecialObjectPool();
        g_Bikes[0].raceState = c.raceState;
        SpecialObject* burst = SpawnRiderParticleBurst(&g_Bikes[0], nullptr, c.mode);
        ASSERT_NE(burst, nullptr);
        const RiderBurstPayload* p = Payload(burst);
        EXPECT_EQ(p->side, c.side) << c.mode << "/" << c.raceState;
        EXPECT_FLOAT_EQ(p->offset[2], c.offsetZ) << c.mode << "/" << c.raceState;
        EXPECT_EQ(p->life, c.life) << c.mode << "/" << c.raceState;
        // The first particle is laid at spawn. Its drift and across vectors are the bike's forward
        // (z) and side (x) directions scaled to 127.
        EXPECT_EQ(p->particles[0].state, 1);
        EXPECT_EQ(p->particles[0].drift[2], 127);
        EXPECT_EQ(p->particles[0].across[0], 127);
    }
}

TEST_F(BurstTest, AFullPoolMakesNoBurst)
{
    // Takes records until the pool refuses, so none are left.
    while (AllocSpecialObject(1)) {
    }
    EXPECT_EQ(SpawnRiderParticleBurst(&g_Bikes[0], nullptr, 0), nullptr);
    // Spawning fails with no free record, both for a bike's burst and for a mode-2 burst with no
    // bike.
    EXPECT_EQ(SpawnRiderParticleBurst(nullptr, nullptr, 2), nullptr);
}

// A particle every 2 ticks for 600 ticks, a fade from 255 by 4 a tick, then
// freed on the next pass, whatever the ticks per frame.
TEST_F(BurstTest, StreamsThenFadesThenReturnsToThePool)
{
    for (int ticks : {1, 3, 7}) {
        InitSpecialObjectPool();
        g_FrameTicks = ticks;
        SpecialObject* burst = SpawnRiderParticleBurst(&g_Bikes[0], nullptr, 0);
        RiderBurstPayload* p = Payload(burst);
        // Runs for about 9 ticks: 9 frames of 1 tick, 3 of 3, or 1 of 7.
        for (int k = 0; k < 9 / ticks; ++k)
            UpdateSpecialObjects();
        int live = 0;
        for (const BurstParticle& q : p->particles)
            live += q.state;
        // One particle at spawn plus one per 2 ticks run. Ticks 1 and 3 both run 9 ticks, giving 1
        // + 4 = 5; ticks 7 runs 7, giving 1 + 3 = 4.
        EXPECT_EQ(live, 1 + (9 / ticks) * ticks / 2) << ticks;
        // 600 ticks of stream plus 64 of fade make 664 ticks, rounded up to whole frames, plus one
        // pass to free. For example, 3 ticks a frame gives 222 + 1 = 223 frames.
        EXPECT_EQ(FramesUntilFreed() + 9 / ticks, (664 + ticks - 1) / ticks + 1) << ticks;
        EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects);
    }
}

TEST_F(BurstTest, AnOwnerOutOfTheRaceStopsItAndItFadesOver64Ticks)
{
    SpawnRiderParticleBurst(&g_Bikes[0], nullptr, 0);
    RiderBurstPayload* p = Payload(g_ActiveSpecialObjects);
    g_Bikes[0].raceState = kRaceStateOut;
    UpdateSpecialObjects();
    // The owner leaving the race sends the burst straight to the fade, already one tick in: 255 -
    // 4 = 251.
    EXPECT_EQ(p->phase, 2);
    EXPECT_EQ(p->life, 251);
    EXPECT_EQ(FramesUntilFreed(), 64);
}

TEST_F(BurstTest, OtherBikesNearItsParticlesAreFlashedWhite)
{
    struct Case {
        float y;  // distance across the ribbon
        float strength;
    };
    // The particle drifts by (-10, 0, 5) in the frame, hence the small
    // excess over the given distance.
    const Case cases[] = {{100.0f, 1.0f}, {384.0f, 0.5494f}, {600.0f, 0.0f}};
    for (const Case& c : cases) {
        InitSpecialObjectPool();
        for (BikeRecord& bike : g_Bikes)
            bike.viewFlashStrength = 0.0f;
        g_Bikes[1].position[1] = c.y;
        SpawnRiderParticleBurst(&g_Bikes[0], nullptr, 0);
        UpdateSpecialObjects();
        EXPECT_NEAR(g_Bikes[1].viewFlashStrength, c.strength, 0.001f) << c.y;
        EXPECT_FLOAT_EQ(g_Bikes[0].viewFlashStrength, 0.0f);
    }
    // A knocked-out owner's ribbon flashes nobody.
    InitSpecialObjectPool();
    g_Bikes[1].viewFlashStrength = 0.0f;
    g_Bikes[1].position[1] = 100.0f;
    g_Bikes[0].raceState = kRaceStateKnockedOut;
    SpawnRiderParticleBurst(&g_Bikes[0], nullptr, 0);
    UpdateSpecialObjects();
    EXPECT_FLOAT_EQ(g_Bikes[1].viewFlashStrength, 0.0f);
}

TEST_F(BurstTest, ABikesBurstFollowsTheCopyOfItsBackChassisPoint)
{
    SpecialObject* own = SpawnRiderParticleBurst(&g_Bikes[0], nullptr, 0);
    ASSERT_NE(own, nullptr);
    g_Bikes[0].backPoint[0] = 10.0f;
    // The burst follows backPointPrev (20), not the current back point (10).
    g_Bikes[0].backPointPrev[0] = 20.0f;
    UpdateSpecialObjects();
    EXPECT_FLOAT_EQ(own->position[0], 20.0f);
}

TEST_F(BurstTest, AFollowingBurstDoesNotDriftAndLetsGoOfAFreedSource)
{
    SpecialObject* source = AllocSpecialObject(7);
    TrackTracker tracker{};
    tracker.forward[0][2] = 1.0f;
    float speed = 0.0f;
    // Lends the burst a source object, a tracker and a speed, so mode 2 follows the source instead
    // of a bike.
    const BurstSource lent{source, &tracker, &speed};
    SpecialObject* burst = SpawnRiderParticleBurst(nullptr, &lent, 2);
    ASSERT_NE(burst, nullptr);
    RiderBurstPayload* p = Payload(burst);
    source->position[0] = 50.0f;
    UpdateSpecialObjects();
    EXPECT_FLOAT_EQ(burst->position[0], 50.0f);
    // The first particle stays where it was laid, even after the source moved 50 along x.
    EXPECT_FLOAT_EQ(p->particles[0].position[0], 0.0f);  // laid at the start, never drifted
    source->update = KillSpecialObject;
    p->life = 0;  // the source ends its burst as it goes
    // The killed source and the burst's life of 0 end this pass; on the next pass the burst must
    // not follow the freed record.
    UpdateSpecialObjects();
    SpecialObject* reused = AllocSpecialObject(7);  // the freed record is reused
    ASSERT_EQ(reused, source);
    reused->update = nullptr;  // it stays, of the same kind, somewhere else
    reused->position[0] = 9999.0f;
    // Although the reused record is at the same address and of the same kind, the fading burst
    // stays at 50.
    UpdateSpecialObjects();
    EXPECT_EQ(p->phase, 2);
    EXPECT_FLOAT_EQ(burst->position[0], 50.0f);
}

class BurstDrawTest : public BurstTest {
protected:
    void SetUp() override
    {
        BurstTest::SetUp();
        // A 16 KB frame pool and eight matrix slots for the draw, with the camera 500 behind the
        // origin looking along z.
        pool = static_cast<uint8_t*>(ArenaAlloc(16384));
        g_FramePoolPtr = pool;
        g_FramePoolEnd = pool + 16384;
        g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));
        g_MatrixCount = 0;
        camera.eye[2] = -500.0f;
        camera.up[1] = 1.0f;
    }
    // Clears the pool end so no later test writes into this fixture's pool.
    void TearDown() override { g_FramePoolEnd = nullptr; }
    // The vertex loads and the prim colours of the burst's list.
    void Read(SpecialObject* burst, std::vector<uint32_t>* loads, std::vector<uint32_t>* colours)
    {
        DrawRiderParticleBurst(&camera, burst, 0);
        auto* list = console::ToHostAs<const GbiCommand>(burst->deferredList);
        // Scans the burst's list up to its end, at most 400 commands. Loads are matched by opcode
        // byte, colours by the whole w0, and each load's vertex count and each colour's w1 are
        // recorded.
        for (int i = 0; i < 400 && list[i].w0 != dl::End().w0; ++i) {
            if (list[i].w0 >> 24 == dl::Vertices(0, 1).w0 >> 24)
                loads->push_back(GbiVtxCount::Get(list[i].w0));
            if (list[i].w0 == dl::SetPrimColor(0).w0)
                colours->push_back(list[i].w1);
        }
    }
    uint8_t* pool = nullptr;
    ViewCamera camera{};
};

TEST_F(BurstDrawTest, ALongRibbonIsLoadedInBatchesOf32AndFadesTowardsItsTail)
{
    // Speed 40 along x over 60 updates gives a ribbon long enough to need several loads.
    g_Bikes[0].motion[0] = 40.0f;  // fast: the samples lie close together
    SpawnRiderParticleBurst(&g_Bikes[0], nullptr, 0);
    SpecialObject* burst = g_ActiveSpecialObjects;
    for (int k = 0; k < 60; ++k)
        UpdateSpecialObjects();
    std::vector<uint32_t> loads, colours;
    Read(burst, &loads, &colours);
    ASSERT_GT(loads.size(), 1u);
    for (size_t i = 0; i + 1 < loads.size(); ++i)
        EXPECT_EQ(loads[i], 32u);
    // The head is white at alpha 0x7F, and the tail is fainter.
    EXPECT_EQ(colours.front(), 0xFFFFFF7Fu);  // white, alpha 255 / 2
    EXPECT_LT(colours.back() & 0xFF, 0x7Fu);
    EXPECT_EQ(g_MatrixCount, 1);
}

TEST_F(BurstDrawTest, ColourByWhoItBelongsTo)
{
    struct Case {
        int32_t raceState;
        bool ownView;
        bool follows;
        uint32_t first;
    };
    // The first prim colour depends on the owner. A human's ribbon is white at 0x7F, or 0x3F in
    // its own view. A knocked-out owner's is black. A burst following an object is cyan.
    const Case cases[] = {
        {kRaceStateHuman, false, false, 0xFFFFFF7Fu},
        {kRaceStateHuman, true, false, 0xFFFFFF3Fu},  // the owner's own view sees half
        {kRaceStateKnockedOut, false, false, 0x0000007Fu},
        {kRaceStateHuman, false, true, 0x00FFFF7Fu},  // cyan when following an object
    };
    // One source serves every case. The pool is not reset, so each case spawns a new burst beside
    // the earlier ones.
    SpecialObject* source = AllocSpecialObject(7);
    const BurstSource lent{source, &g_Bikes[0].tracker, nullptr};
    for (const Case& c : cases) {
        g_Bikes[0].raceState = c.raceState;
        g_Bikes[0].camera = c.ownView ? &camera : nullptr;
        SpecialObject* burst = c.follows ? SpawnRiderParticleBurst(nullptr, &lent, 2)
                                         : SpawnRiderParticleBurst(&g_Bikes[0], nullptr, 0);
        ASSERT_NE(burst, nullptr);
        std::vector<uint32_t> loads, colours;
        Read(burst, &loads, &colours);
        ASSERT_FALSE(colours.empty());
        EXPECT_EQ(colours.front(), c.first) << c.raceState << c.ownView << c.follows;
    }
}

}  // namespace
