// Swarms: which records make one, how the flying and circling members move,
// when a view's sight keeps them going, and what the draw writes.
#include <gtest/gtest.h>

#include <cmath>

#include "common/random.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "render/gbi_command.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/scenery_records.h"
#include "tools/testdata/resource_bank.h"
#include "world/objects/swarms.h"

namespace {

using namespace scenery_test;

std::vector<uint8_t> SwarmRecord(Point at, std::array<int16_t, 3> direction, int32_t variant,
                                 uint8_t route = 0xFF)
{
    testdata::ObjectRecord r(10, route, 24);
    r.S16(2, direction[0]).S16(4, direction[1]).S16(6, direction[2]);
    r.S32(8, at[0]).S32(12, at[1]).S32(16, at[2]).S32(20, variant);
    return r.Bytes();
}

// The palette mode the commands from `from` up to `to` leave set, those of
// the lists they call included; -1 when they set none.
int64_t TlutModeBefore(const GbiCommand* from, const GbiCommand* to)
{
    const GbiCommand tlut = dl::SetOtherModeH(kModeTlut, 0);
    int64_t mode = -1;
    for (const GbiCommand* at = from; at < to; ++at) {
        if (at->w0 == tlut.w0)
            mode = at->w1;
        if ((at->w0 >> 24) != G_DL)
            continue;
        for (const auto* called = console::ToHostAs<const GbiCommand>(at->w1); (called->w0 >> 24) != G_ENDDL;
             ++called)
            if (called->w0 == tlut.w0)
                mode = called->w1;
    }
    return mode;
}

class SwarmTest : public world_object_test::WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        // Textures for variants 0..2 only.
        testdata::BankBuilder common;
        while (common.Count() < 3)
            common.Add(std::vector<uint8_t>(16, 0));
        for (int v = 0; v < 3; ++v)
            common.Add(std::vector<uint8_t>(1952, 0x11));
        world_object_test::InstallBank(0, common.Build());
        g_NumPlayers = 1;
        g_RouteMask = 1;
        g_MirrorTrack = 0;
        g_FrameTicks = 1;
        g_FrameCounter = 1000;
        g_RandomState = {7, 11};
    }

    SwarmObject* Make(std::vector<uint8_t> record)
    {
        records_.push_back(std::move(record));
        g_LastWorldObject = nullptr;
        EXPECT_EQ(CreateSwarmObject(AsRecord(records_.back())), 24u);
        return reinterpret_cast<SwarmObject*>(g_LastWorldObject);
    }

    // The first update (no track: the swarm lifts straight up), then `ticks`
    // more, the swarm seen by a view each tick when `seen`.
    void Run(SwarmObject* swarm, int ticks, bool seen)
    {
        for (int i = 0; i < ticks; ++i) {
            ++g_FrameCounter;
            if (seen)
                swarm->lastSeen = g_FrameCounter;
            swarm->head.update(&swarm->head, nullptr);
        }
    }

    int Active(const SwarmObject* swarm)
    {
        int n = 0;
        for (const SwarmMember& m : swarm->members)
            n += m.phase > 0.0f ? 1 : 0;
        return n;
    }

    // A frame to draw into and the first view: the eye at the origin looking
    // along +z, far distance 1000, following no bike yet (bike_ is one to
    // follow); StartDraw opens the list.
    ViewCamera& ViewToDrawIn()
    {
        g_FramePoolPtr = static_cast<uint8_t*>(ArenaAlloc(8192));
        g_FramePoolEnd = g_FramePoolPtr + 8192;
        list_ = static_cast<GbiCommand*>(ArenaAlloc(512 * sizeof(GbiCommand)));
        g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(16 * sizeof(MatrixSlot)));
        ViewCamera& camera = g_ViewCameras[0];
        camera.target[2] = 100.0f;
        camera.up[1] = 1.0f;
        camera.farDistance = 1000;
        bike_.tracker.gravity[0][1] = -1.0f;
        return camera;
    }
    void StartDraw()
    {
        g_DisplayListPtr = list_;
        g_MatrixCount = 0;
    }

    std::vector<std::vector<uint8_t>> records_;
    GbiCommand* list_ = nullptr;
    BikeRecord bike_{};
};

TEST_F(SwarmTest, OnlyOnePlayerTheRouteAndItsTextureMakeASwarm)
{
    struct Case {
        const char* what;
        int32_t players;
        uint8_t route;
        int32_t variant;
        bool made;
    } cases[] = {
        {"two players", 2, 0xFF, 0, false},
        {"another route", 1, 2, 0, false},
        {"no texture for variant 3", 1, 0xFF, 3, false},
        {"variant 2", 1, 0xFF, 2, true},
        {"variant 9 draws nothing", 1, 0xFF, 9, true},
    };
    for (const Case& c : cases) {
        g_NumPlayers = c.players;
        std::vector<uint8_t> record = SwarmRecord({100, 200, 300}, {0, 0, 50}, c.variant, c.route);
        const std::vector<uint8_t> before = record;
        SwarmObject* swarm = Make(record);
        EXPECT_EQ(swarm != nullptr, c.made) << c.what;
        if (!c.made) {
            EXPECT_EQ(records_.back(), before) << c.what;
            continue;
        }
        EXPECT_EQ(swarm->variant, static_cast<uint32_t>(c.variant)) << c.what;
        EXPECT_EQ(swarm->texture != nullptr, c.variant < 4) << c.what;
        EXPECT_FLOAT_EQ(swarm->direction[2], 1.0f) << c.what;
        EXPECT_EQ(swarm->lastSeen, -65536) << c.what;
        EXPECT_FLOAT_EQ(swarm->members[11].position[1], 200.0f) << c.what;
    }
    // Mirrored: x of the place and of the direction negated; a zero
    // direction stays zero.
    g_NumPlayers = 1;
    g_MirrorTrack = 1;
    SwarmObject* mirrored = Make(SwarmRecord({100, 0, 0}, {30, 0, 40}, 0));
    ASSERT_NE(mirrored, nullptr);
    EXPECT_FLOAT_EQ(mirrored->head.position[0], -100.0f);
    EXPECT_FLOAT_EQ(mirrored->direction[0], -0.6f);
    SwarmObject* still = Make(SwarmRecord({0, 0, 0}, {0, 0, 0}, 1));
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->direction[0] + still->direction[1] + still->direction[2], 0.0f);
}

TEST_F(SwarmTest, FlyingMembersAreEmittedOnlyInSightAndExpire)
{
    SwarmObject* swarm = Make(SwarmRecord({0, 0, 0}, {0, 0, 0}, 1));
    ASSERT_NE(swarm, nullptr);
    Run(swarm, 200, false);
    EXPECT_FLOAT_EQ(swarm->lift[1], 1.0f);  // off every section
    EXPECT_EQ(Active(swarm), 0);
    Run(swarm, 200, true);
    EXPECT_GT(Active(swarm), 6);
    // With no direction a variant 1 member heads for jitter alone.
    for (const SwarmMember& m : swarm->members) {
        if (m.phase <= 0.0f)
            continue;
        for (float v : m.target) {
            EXPECT_GE(v, -3.2f);
            EXPECT_LE(v, 3.2f);
        }
    }
    // Out of sight the members fly on and die past 384 ticks.
    Run(swarm, 384, false);
    EXPECT_EQ(Active(swarm), 0);
}

TEST_F(SwarmTest, CirclingMembersFreezeOutOfSightAndKeepTheirFramesInTheStrip)
{
    SwarmObject* swarm = Make(SwarmRecord({0, 0, 0}, {0, 0, 1}, 2));
    ASSERT_NE(swarm, nullptr);
    Run(swarm, 1, false);
    EXPECT_EQ(Active(swarm), 0);
    for (int ticks : {1, 2, 3}) {
        g_FrameTicks = ticks;
        for (int i = 0; i < 400; ++i) {
            Run(swarm, 1, true);
            for (const SwarmMember& m : swarm->members) {
                ASSERT_LT(m.frameCounter, 32);
                ASSERT_GE(m.frameCounter, -24);
                ASSERT_TRUE(std::isfinite(m.position[0]) && std::isfinite(m.position[1]));
            }
        }
    }
    EXPECT_EQ(Active(swarm), kSwarmMembers);
    // Members reach points within 2048 across and -512..2560 up of the lift.
    for (const SwarmMember& m : swarm->members) {
        EXPECT_LE(std::fabs(m.target[0]), 2048.0f);
        EXPECT_GE(m.target[1], 1024.0f - 512.0f);
        EXPECT_LT(m.target[1], 1024.0f + 2560.0f);
    }
    const SwarmMember before = swarm->members[4];
    g_FrameCounter += 7;
    Run(swarm, 10, false);
    EXPECT_FLOAT_EQ(swarm->members[4].position[0], before.position[0]);
    EXPECT_FLOAT_EQ(swarm->members[4].phase, before.phase);
}

TEST_F(SwarmTest, AViewDrawsTheActiveMembersAndKeepsTheSwarmGoingWithinReach)
{
    ViewCamera& camera = ViewToDrawIn();

    SwarmObject* circling = Make(SwarmRecord({0, 0, 800}, {0, 0, 1}, 2));
    ASSERT_NE(circling, nullptr);
    for (int i = 0; i < 5; ++i)
        circling->members[i].phase = 1.0f;
    struct Case {
        const char* what;
        bool followsBike;
        float z;  // of the swarm, the eye at the origin looking along +z
        int members;
        bool seen;
        uint32_t noFlares = 0;  // the camera's word that keeps flares and swarms out
    } cases[] = {
        {"no bike followed", false, 800.0f, 0, false},
        {"a view that shows no flares", true, 800.0f, 0, false, 1},
        {"near: drawn", true, 800.0f, 5, true},
        {"behind the eye", true, -800.0f, 0, false},
        {"beyond 1.5 far², within 2: seen, not drawn", true, 1300.0f, 0, true},
        {"beyond 2 far²: not seen", true, 1600.0f, 0, false},
        {"beyond 5 far²", true, 2300.0f, 0, false},
    };
    for (const Case& c : cases) {
        camera.followedBike = c.followsBike ? &bike_ : nullptr;
        camera.cut = c.noFlares;
        circling->head.position[2] = c.z;
        circling->lastSeen = 0;
        StartDraw();
        circling->head.draw(&camera, &circling->head, 0);
        int tris = 0;
        for (GbiCommand* at = list_; at < g_DisplayListPtr; ++at)
            tris += (at->w0 >> 24) == G_TRI2 ? 1 : 0;
        EXPECT_EQ(tris, c.members) << c.what;
        EXPECT_EQ(g_MatrixCount, c.members) << c.what;
        // The palette is read as RGBA whatever mode the list before left.
        for (GbiCommand* at = list_ + 1; at < g_DisplayListPtr; ++at)
            if ((at->w0 >> 24) == G_SETTLUT16) {
                EXPECT_EQ(TlutModeBefore(list_, at), int64_t{kTlutRgba16}) << c.what;
            }
        EXPECT_EQ(circling->lastSeen == g_FrameCounter, c.seen) << c.what;
    }
}

// The race's random numbers move for a swarm only as a view's sight allows:
// the draw records the sight and draws nothing on them; emission (variant 1)
// and the circling's seeding (variant 2) draw only within 6 ticks of that
// sight, while a flying member of variant 0 turns at random wherever it is.
TEST_F(SwarmTest, OnlyARecentSightDrawsTheRacesRandomNumbers)
{
    ViewCamera& camera = ViewToDrawIn();
    camera.followedBike = &bike_;
    struct Case {
        int32_t variant;
        float z;        // the eye at the origin looking along +z
        int32_t later;  // ticks from the draw to the update
        bool flying;    // a member of the swarm in flight
        bool moves;
    } cases[] = {
        {1, 800.0f, 6, false, true}, {1, 800.0f, 7, false, false}, {1, -800.0f, 1, false, false},
        {2, 800.0f, 6, false, true}, {2, 800.0f, 7, false, false}, {2, 1600.0f, 1, false, false},
        {0, -800.0f, 7, true, true},
    };
    for (const Case& c : cases) {
        SwarmObject* swarm = Make(SwarmRecord({0, 0, 0}, {0, 0, 1}, c.variant));
        ASSERT_NE(swarm, nullptr);
        Run(swarm, 1, false);
        swarm->head.position[2] = c.z;
        swarm->members[3].phase = c.flying ? 1.0f : 0.0f;
        g_RandomState = {3, 5};
        StartDraw();
        swarm->head.draw(&camera, &swarm->head, 0);
        EXPECT_TRUE(g_RandomState.a == 3 && g_RandomState.b == 5)
            << c.variant << " at " << c.z << ": the draw";
        g_FrameCounter += c.later;
        swarm->head.update(&swarm->head, nullptr);
        EXPECT_EQ(g_RandomState.a != 3 || g_RandomState.b != 5, c.moves)
            << "variant " << c.variant << " at " << c.z << ", " << c.later << " ticks later";
    }
}

}  // namespace
