// Flash bursts: when they fire, how their flashes fade, and which one a view
// follows.
#include <gtest/gtest.h>

#include "common/random.h"
#include "data/arena.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/scenery_records.h"
#include "tools/testdata/resource_bank.h"
#include "world/objects/flash_bursts.h"
#include "world/objects/track_object_nodes_internal.h"

namespace {

using namespace scenery_test;

std::vector<uint8_t> FlashRecord(Point at, uint8_t route = 0xFF)
{
    testdata::ObjectRecord r(8, route, 24);
    r.S16(4, -4096).S32(8, at[0]).S32(12, at[1]).S32(16, at[2]);
    return r.Bytes();
}

class FlashBurstTest : public world_object_test::WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        testdata::BankBuilder common;
        while (common.Count() < 2)
            common.Add(std::vector<uint8_t>(16, 0));
        common.Add(std::vector<uint8_t>(2048, 0x77));
        world_object_test::InstallBank(0, common.Build());
        g_NumPlayers = 1;
        g_FrameTicks = 1;
        g_FrameCounter = 1000;
    }

    FlashBurstNode* Make(Point at)
    {
        records_.push_back(FlashRecord(at));
        EXPECT_EQ(CreateFlashBurstObject(AsRecord(records_.back())), 24u);
        return reinterpret_cast<FlashBurstNode*>(g_LastWorldObject);
    }

    // One tick in which the object was drawn in sight.
    void SeenTick(FlashBurstNode* node)
    {
        ++g_FrameCounter;
        node->lastSeen = g_FrameCounter;
        node->head.update(&node->head, nullptr);
    }

    // A frame to draw into and the first view: the camera at the origin
    // looking along -z, following no flash.
    static ViewCamera& ViewToDrawIn()
    {
        g_FramePoolPtr = static_cast<uint8_t*>(ArenaAlloc(4096));
        g_FramePoolEnd = g_FramePoolPtr + 4096;
        g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));
        g_MatrixCount = 0;
        ViewCamera& camera = g_ViewCameras[0];
        camera.target[2] = -100.0f;
        camera.flashObjectId = -1;
        return camera;
    }

    std::vector<std::vector<uint8_t>> records_;
};

// The flashes the next Random(256) draw gives.
int32_t NextBurst()
{
    RandomState saved = g_RandomState;
    const int32_t r = Random(256);
    g_RandomState = saved;
    return r < 16 ? 1 : r < 64 ? 2 : r < 128 ? 3 : r < 144 ? 4 : 0;
}

// A seed whose first draw starts a burst.
void SeedForABurst()
{
    g_RandomState = {1, 1};
    while (NextBurst() == 0)
        Random(2);
}

TEST_F(FlashBurstTest, NoneAreMadeForTwoPlayersAnotherRouteOrWithoutTheirTexture)
{
    struct Case {
        const char* what;
        int32_t players;
        uint8_t route;
        bool texture;
    };
    for (const Case& c : {Case{"two players", 2, 0xFF, true}, Case{"other route", 1, 0x00, true},
                          Case{"no texture", 1, 0xFF, false}}) {
        SCOPED_TRACE(c.what);
        g_NumPlayers = c.players;
        if (!c.texture)
            world_object_test::InstallBank(0, testdata::BankBuilder().Build());
        auto record = FlashRecord({0, 0, 0}, c.route);
        WorldObject* last = g_LastWorldObject;
        EXPECT_EQ(CreateFlashBurstObject(AsRecord(record)), 24u);
        EXPECT_EQ(g_LastWorldObject, last);
    }
}

TEST_F(FlashBurstTest, ABurstFadesFlashByFlashThenRestsUntilUnseenForLong)
{
    FlashBurstNode* node = Make({0, 0, 0});
    EXPECT_FLOAT_EQ(node->up[1], 1.0f);
    node->head.update(&node->head, nullptr);  // first update: not seen yet
    EXPECT_EQ(node->flashesLeft, 0);
    SeedForABurst();
    const int32_t flashes = NextBurst();
    SeenTick(node);
    ASSERT_EQ(node->flashesLeft, flashes);
    EXPECT_EQ(node->intensity, 255);
    EXPECT_GE(node->decay, 8);
    EXPECT_LE(node->decay, 39);
    int32_t ticks = 0;
    while (node->flashesLeft > 0 && ticks < 1000) {
        SeenTick(node);
        ++ticks;
    }
    EXPECT_EQ(node->intensity, 0);
    EXPECT_GE(ticks, flashes * 255 / 39);
    // Kept in sight it never fires again; out of sight for more than 300
    // ticks, it may.
    for (int i = 0; i < 400; ++i) {
        SeedForABurst();
        SeenTick(node);
        ASSERT_EQ(node->flashesLeft, 0);
    }
    g_FrameCounter += 301;
    SeedForABurst();
    SeenTick(node);
    EXPECT_GT(node->flashesLeft, 0);
}

TEST_F(FlashBurstTest, TheStartSequenceHoldsBurstsBackButStillDraws)
{
    FlashBurstNode* node = Make({0, 0, 0});
    node->head.update(&node->head, nullptr);
    g_StartSequenceState = 1;
    SeedForABurst();
    const RandomState before = g_RandomState;
    SeenTick(node);
    EXPECT_EQ(node->flashesLeft, 0);
    EXPECT_NE(g_RandomState.a + (g_RandomState.b << 16), before.a + (before.b << 16));
    g_StartSequenceState = 0;
}

// The race's random numbers move for a flash only as a view's sight allows:
// the draw records the sight and draws nothing on them, and the next update
// draws for a burst only within 3 ticks of that sight and after a long rest.
TEST_F(FlashBurstTest, OnlyARecentSightAfterALongRestDrawsTheRacesRandomNumbers)
{
    struct Case {
        const char* what;
        float z;        // the eye at the origin looking along -z
        int32_t later;  // ticks from the draw to the update
        int32_t rest;   // ticks since the last idle tick at the draw
        bool moves;
    } cases[] = {
        {"seen 3 ticks ago", -300.0f, 3, 1000, true},
        {"seen 4 ticks ago", -300.0f, 4, 1000, false},
        {"behind the eye", 300.0f, 1, 1000, false},
        {"seen, idle 100 ticks ago", -300.0f, 1, 100, false},
    };
    for (const Case& c : cases) {
        ViewCamera& camera = ViewToDrawIn();
        FlashBurstNode* node = Make({0, 0, 0});
        node->head.update(&node->head, nullptr);
        node->head.position[2] = c.z;
        node->lastIdle = g_FrameCounter - c.rest;
        g_RandomState = {3, 5};
        node->head.draw(&camera, &node->head, 0);
        EXPECT_TRUE(g_RandomState.a == 3 && g_RandomState.b == 5) << c.what << ": the draw";
        g_FrameCounter += c.later;
        node->head.update(&node->head, nullptr);
        EXPECT_EQ(g_RandomState.a != 3 || g_RandomState.b != 5, c.moves) << c.what;
    }
}

// A flash in sight draws its own quad list, the last list its draw calls:
// fog off, one cycle, the translucent surface without depth writes, a
// four-vertex quad in one pair of triangles, then two cycles and fog again.
TEST_F(FlashBurstTest, AFlashDrawsTheFlashQuadList)
{
    ViewCamera& camera = ViewToDrawIn();
    FlashBurstNode* node = Make({0, 0, -300});
    node->intensity = 200;
    node->head.draw(&camera, &node->head, 0);
    const GbiCommand* quad = nullptr;
    for (const auto* at = console::ToHostAs<GbiCommand>(node->head.deferredList); (at->w0 >> 24) != G_ENDDL;
         ++at)
        if ((at->w0 >> 24) == G_DL)
            quad = console::ToHostAs<GbiCommand>(at->w1);
    ASSERT_NE(quad, nullptr);
    const GbiCommand expected[] = {dl::ClearGeometryMode(0x10000),
                                   dl::SetOtherModeH(kModeCycleType, kCycleOne),
                                   dl::RenderMode(0x00504A50),
                                   {},
                                   dl::Tri2(0, 1, 2, 0, 2, 3),
                                   dl::PipeSync(),
                                   dl::SetOtherModeH(kModeCycleType, kCycleTwo),
                                   dl::SetGeometryMode(0x10000),
                                   dl::End()};
    for (size_t i = 0; i < std::size(expected); ++i) {
        if (i == 3) {
            EXPECT_EQ(quad[i].w0, dl::Vertices(0, 4).w0) << "four vertices";
            continue;
        }
        EXPECT_EQ(quad[i].w0, expected[i].w0) << i;
        EXPECT_EQ(quad[i].w1, expected[i].w1) << i;
    }
}

TEST_F(FlashBurstTest, TheViewFollowsTheBrighterFlashUntilItLeavesSight)
{
    // Both flashes ahead of the camera.
    ViewCamera& camera = ViewToDrawIn();
    FlashBurstNode* dim = Make({0, 0, -300});
    FlashBurstNode* bright = Make({0, 0, -400});
    dim->intensity = 100;
    bright->intensity = 200;
    dim->head.draw(&camera, &dim->head, 0);
    EXPECT_EQ(camera.flashObjectId, dim->id);
    bright->head.draw(&camera, &bright->head, 0);
    EXPECT_EQ(camera.flashObjectId, bright->id);
    EXPECT_FLOAT_EQ(camera.flashDistanceSq, 160000.0f);
    // The holder keeps the view while in sight and no dimmer than the
    // other, its intensity overwriting.
    bright->intensity = 150;
    bright->head.draw(&camera, &bright->head, 0);
    dim->head.draw(&camera, &dim->head, 0);
    EXPECT_EQ(camera.flashObjectId, bright->id);
    EXPECT_EQ(camera.flashIntensity, 150);
    // Out of reach (0.95 far²) the holder lets go.
    bright->head.position[2] = -990.0f;
    bright->head.draw(&camera, &bright->head, 0);
    EXPECT_EQ(camera.flashObjectId, -1);
    EXPECT_EQ(camera.flashIntensity, 0);
    EXPECT_FLOAT_EQ(camera.flashDistanceSq, 2147483648.0f);
}

}  // namespace
