// Track emitters and the wind: which records make an emitter, a puff's cycle,
// the wind's wandering and the puffs the draw writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/float_matrix.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "present/frame/game_frame.h"
#include "present/frame/screen_overlays.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "render/gbi_command.h"
#include "render/gbi_fields.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/scenery_records.h"
#include "world/objects/track_emitters.h"
#include "world/scenes/animated_scenes.h"

namespace {

using namespace scenery_test;

// Builds a 32-byte emitter record. The rise direction goes at bytes 2..6 as shorts, the position
// at 8..16, the width (16.16) at 20 and the wind byte at 24. Bytes 25..30 hold the two colours:
// the tests read 255 at byte 25 as colour1's first channel and 255 at byte 30 as colour2's third.
// The route defaults to 0xFF.
std::vector<uint8_t> EmitterRecordBytes(Point at, std::array<int16_t, 3> rise, int32_t width, uint8_t wind,
                                        uint8_t route = 0xFF)
{
    testdata::ObjectRecord r(3, route, 32);
    r.S16(2, rise[0]).S16(4, rise[1]).S16(6, rise[2]);
    r.S32(8, at[0]).S32(12, at[1]).S32(16, at[2]).S32(20, width).U8(24, wind);
    r.U8(25, 255).U8(26, 0).U8(27, 0).U8(28, 0).U8(29, 0).U8(30, 255);
    return r.Bytes();
}

class TrackEmitterTest : public world_object_test::WorldObjectTest {
protected:
    // Starts every test in the plain race case: one view, route mask 1, no mirroring, one tick a
    // frame, no scene build.
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        g_NumViews = 1;
        g_RouteMask = 1;
        g_MirrorTrack = 0;
        g_FrameTicks = 1;
        g_SceneBuildMode = 0;
    }

    // Keeps the record in records_ so a test can compare its bytes after the call. Clearing
    // g_LastWorldObject first makes a refused record come back as nullptr rather than some earlier
    // object. The creator is expected to report 32 bytes taken even when it makes nothing.
    EmitterObject* Make(std::vector<uint8_t> record)
    {
        records_.push_back(std::move(record));
        g_LastWorldObject = nullptr;
        EXPECT_EQ(CreateTrackEmitter(AsRecord(records_.back())), 32u);
        return reinterpret_cast<EmitterObject*>(g_LastWorldObject);
    }

    std::vector<std::vector<uint8_t>> records_;
};

TEST_F(TrackEmitterTest, OnlyOneViewAndTheRouteMakeAnEmitterWithItsScales)
{
    // Two views or another route: nothing, and the record is left as it was.
    for (int views : {1, 2}) {
        // With one view, route 2 misses mask 1; with two views even route 0xFF makes nothing.
        g_NumViews = views;
        std::vector<uint8_t> record =
            EmitterRecordBytes({10, 20, 30}, {0, 536, 0}, 0, 0, views == 1 ? 2 : 0xFF);
        const std::vector<uint8_t> before = record;
        EXPECT_EQ(Make(record), nullptr) << views;
        EXPECT_EQ(records_.back(), before) << views;
    }
    g_NumViews = 1;

    // Worked cases. Width 0x8000 is 0.5, raised to 1. 0x38000 is 3.5 and gives 3. A rise of 1072
    // gives height 2 and 536 gives 1, while the rise step is the direction at length 2. Mirroring
    // negates both the rise's x and the position's x.
    struct Case {
        const char* what;
        int32_t mirror;
        std::array<int16_t, 3> rise;
        int32_t width;  // 16.16
        float widthScale, heightScale, riseX, riseY, x;
    } cases[] = {
        {"width below 1 is 1", 0, {0, 1072, 0}, 0x8000, 1.0f, 2.0f, 0.0f, 2.0f, 100.0f},
        {"whole width taken", 0, {0, 536, 0}, 0x38000, 3.0f, 1.0f, 0.0f, 2.0f, 100.0f},
        {"no direction rises not at all", 0, {0, 0, 0}, 0x20000, 2.0f, 0.0f, 0.0f, 0.0f, 100.0f},
        {"mirrored x", 1, {536, 0, 0}, 0x10000, 1.0f, 1.0f, -2.0f, 0.0f, -100.0f},
    };
    for (const Case& c : cases) {
        g_MirrorTrack = c.mirror;
        EmitterObject* e = Make(EmitterRecordBytes({100, 0, 0}, c.rise, c.width, 51));
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_FLOAT_EQ(e->widthScale, c.widthScale) << c.what;
        EXPECT_FLOAT_EQ(e->depthScale, c.widthScale) << c.what;
        EXPECT_FLOAT_EQ(e->heightScale, c.heightScale) << c.what;
        EXPECT_FLOAT_EQ(e->riseStep[0], c.riseX) << c.what;
        EXPECT_FLOAT_EQ(e->riseStep[1], c.riseY) << c.what;
        EXPECT_FLOAT_EQ(e->head.position[0], c.x) << c.what;
        // Wind byte 51 becomes 51/255 = 0.2.
        EXPECT_FLOAT_EQ(e->windFactor, 0.2f) << c.what;
        EXPECT_EQ(e->colour1[0], 255) << c.what;
        EXPECT_EQ(e->colour2[2], 255) << c.what;
        // The puffs' waits are staggered 33 ticks apart: puff 0 waits 319 ticks, puff 7 waits 88.
        for (int i = 0; i < kEmitterParticles; ++i) {
            EXPECT_EQ(e->particles[i].timer, 319 - 33 * i) << c.what;
            EXPECT_EQ(e->particles[i].state, kPuffWaiting) << c.what;
            EXPECT_EQ(e->particles[i].size, 100) << c.what;
        }
    }
}

TEST_F(TrackEmitterTest, APuffFadesInRisesFadesOutAndStartsAgain)
{
    // Wind byte 0 gives a wind factor of 0, so the strong wind set below moves nothing.
    EmitterObject* e = Make(EmitterRecordBytes({0, 0, 0}, {0, 536, 0}, 0x10000, 0));
    ASSERT_NE(e, nullptr);
    // The wind blows hard, but this emitter does not feel it.
    Set3(g_WindVector, 5.0f, 0.0f, 0.0f);
    const EmitterParticle& p = e->particles[7];  // waits 88 ticks
    int ticks = 0;
    // Steps the emitter until this puff reaches the state and returns the ticks taken. The
    // 1000-tick cap makes a stuck puff fail instead of hanging.
    auto runUntil = [&](uint8_t state) {
        const int start = ticks;
        while (p.state != state && ticks - start < 1000) {
            e->head.update(&e->head, nullptr);
            ++ticks;
        }
        return ticks - start;
    };
    EXPECT_EQ(runUntil(kPuffFadingIn), 88);
    EXPECT_EQ(p.alpha, 0);
    // The spin starts at a magnitude from 100 to 199, in either direction.
    EXPECT_TRUE((p.spinSpeed >= 100 && p.spinSpeed < 200) || (p.spinSpeed <= -100 && p.spinSpeed > -200));
    EXPECT_EQ(runUntil(kPuffRising), 32);
    EXPECT_EQ(p.alpha, 255);
    // 32 rising ticks at the rise step of 2 give a height of 64.
    EXPECT_FLOAT_EQ(p.position[1], 64.0f);
    EXPECT_EQ(runUntil(kPuffFadingOut), 32);
    // The size grows by one a tick while rising: 100 + 32.
    EXPECT_EQ(p.size, 132);
    // Fading out: the colour walks to the second one, the alpha falls in the
    // last quarter.
    EXPECT_EQ(runUntil(kPuffWaiting), 205);
    // At the end of a cycle the puff is back at its start: size 100, at the emitter, with one tick
    // left to wait.
    EXPECT_EQ(p.size, 100);
    EXPECT_FLOAT_EQ(p.position[0], 0.0f);
    EXPECT_FLOAT_EQ(p.position[1], 0.0f);
    EXPECT_EQ(p.timer, 1);
    // One tick of waiting, then the next cycle.
    EXPECT_EQ(runUntil(kPuffFadingIn), 1);

    // Two ticks a frame step twice, and a windy emitter drifts with the wind.
    EmitterObject* windy = Make(EmitterRecordBytes({0, 0, 0}, {0, 536, 0}, 0x10000, 255));
    ASSERT_NE(windy, nullptr);
    // Wind byte 255 gives a factor of 1, so with wind 5 and two ticks x moves 5·1·2 = 10. The rise
    // of 2 a tick gives 4, and the timer drops from 10 to 8.
    EmitterParticle& q = windy->particles[0];
    q.state = kPuffRising;
    q.timer = 10;
    g_FrameTicks = 2;
    windy->head.update(&windy->head, nullptr);
    EXPECT_FLOAT_EQ(q.position[0], 10.0f);
    EXPECT_FLOAT_EQ(q.position[1], 4.0f);
    EXPECT_EQ(q.timer, 8);
}

TEST_F(TrackEmitterTest, TheWindWandersAndSettlesNearItsTarget)
{
    struct Step {
        float value, target, step, out;
    } steps[] = {
        {0.0f, 5.0f, 0.2f, 0.2f}, {4.5f, 5.0f, 0.2f, 4.5f},  // less than 1 away: stays
        {3.9f, 5.0f, 0.2f, 4.1f}, {-3.0f, -5.0f, 0.2f, -3.2f}, {6.0f, 5.0f, 0.2f, 5.8f},
        {5.0f, 5.0f, 0.2f, 5.0f}, {1.0f, 0.0f, 2.0f, 0.0f},  // a step past the target lands on it
    };
    for (const Step& s : steps)
        EXPECT_FLOAT_EQ(StepTowards(s.value, s.target, s.step), s.out) << s.value << " -> " << s.target;

    CreateWindObject();
    auto* wind = reinterpret_cast<WindObject*>(g_LastWorldObject);
    ASSERT_NE(wind, nullptr);
    // The wind object only updates g_WindVector; it is flagged as never drawn.
    EXPECT_EQ(wind->head.flags & kObjectNotDrawn, kObjectNotDrawn);
    for (int i = 0; i < 100; ++i)
        wind->head.update(&wind->head, nullptr);
    // Climbing by 0.2 a step, the wind stops once it is less than 1 short of its target, so after
    // 100 updates it sits between 4 and 5.
    EXPECT_GT(g_WindVector[0], 4.0f);
    EXPECT_LT(g_WindVector[0], 5.0f);
    EXPECT_FLOAT_EQ(g_WindVector[1], 0.0f);
    // The countdown drops by one an update, so after these 100 updates it reads 400.
    EXPECT_EQ(wind->countdown, 400);
    // Each new target, from the 501st update on, lies within -5..4 across
    // and never above the ground.
    for (int i = 0; i < 401; ++i)
        wind->head.update(&wind->head, nullptr);
    // After 401 more updates the countdown has passed zero and been reloaded, so it is nonzero
    // again.
    EXPECT_NE(wind->countdown, 0);
    for (int i = 0; i < 5000; ++i) {
        wind->head.update(&wind->head, nullptr);
        ASSERT_GE(wind->target[0], -5.0f);
        ASSERT_LE(wind->target[0], 4.0f);
        ASSERT_GE(wind->target[2], -5.0f);
        ASSERT_LE(wind->target[2], 4.0f);
        ASSERT_EQ(wind->target[1], 0.0f);
        ASSERT_LT(std::fabs(g_WindVector[0]), 5.5f);
    }
}

TEST_F(TrackEmitterTest, TheDrawWritesTheSevenFirstPuffsThatAreNotWaiting)
{
    // The draw writes into the frame pool and one matrix slot, so both pools get arena memory
    // first.
    g_FramePoolPtr = static_cast<uint8_t*>(ArenaAlloc(8192));
    g_FramePoolEnd = g_FramePoolPtr + 8192;
    g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));
    g_MatrixCount = 0;
    ViewCamera& camera = g_ViewCameras[0];
    camera.target[2] = 100.0f;
    camera.up[1] = 1.0f;
    // The emitter sits at z 500, in front of the camera, which looks along +z with y up.
    EmitterObject* e = Make(EmitterRecordBytes({0, 0, 500}, {0, 536, 0}, 0x10000, 0));
    ASSERT_NE(e, nullptr);
    // Puffs 1, 4 and 7 are out; the eighth is never drawn.
    for (int i : {1, 4, 7}) {
        e->particles[i].state = kPuffRising;
        e->particles[i].alpha = 200;
        // These puffs get alpha 200 and a phase halfway through the colour walk; the other puffs
        // are still waiting.
        e->particles[i].phase = 2048;
    }
    e->head.draw(&camera, &e->head, 0);
    ASSERT_NE(e->head.deferredList, 0u);
    const auto* list = static_cast<const GbiCommand*>(console::ToHost(e->head.deferredList));
    int centres = 0, tris = 0;
    // The opcode is the top byte of w0. The scan stops at the end of the list or after 200
    // commands.
    for (int i = 0; i < 200 && (list[i].w0 >> 24) != G_ENDDL; ++i) {
        // Each drawn puff loads its centre as a single vertex, so counting one-vertex loads counts
        // puffs.
        if ((list[i].w0 >> 24) == G_VTX && GbiVtxCount::Get(list[i].w0) == 1) {
            ++centres;
            const auto* centre = static_cast<const Vtx*>(console::ToHost(list[i].w1));
            EXPECT_EQ(centre->rgba[3], 200);
            EXPECT_EQ(centre->rgba[0], 127);  // half way from red to blue
            EXPECT_EQ(centre->rgba[2], 127);
        }
        if ((list[i].w0 >> 24) == G_TRI2)
            ++tris;
    }
    // Puffs 1 and 4 are drawn and puff 7 is not. That gives two centres and four two-triangle
    // commands, all under one matrix for the emitter.
    EXPECT_EQ(centres, 2);
    EXPECT_EQ(tris, 4);
    EXPECT_EQ(g_MatrixCount, 1);

    // A full frame pool leaves an empty list.
    g_FramePoolEnd = g_FramePoolPtr + 16;
    e->head.draw(&camera, &e->head, 1);
    EXPECT_EQ(g_MatrixCount, 1);
}

// The puffs compare depth only while the depth compare is on; with it off
// they draw over whatever lies in front of them.
TEST_F(TrackEmitterTest, ThePuffsCompareDepthOnlyWhileTheDepthCompareIsOn)
{
    g_FramePoolPtr = static_cast<uint8_t*>(ArenaAlloc(8192));
    g_FramePoolEnd = g_FramePoolPtr + 8192;
    g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));
    ViewCamera& camera = g_ViewCameras[0];
    camera.target[2] = 100.0f;
    camera.up[1] = 1.0f;
    EmitterObject* e = Make(EmitterRecordBytes({0, 0, 500}, {0, 536, 0}, 0x10000, 0));
    ASSERT_NE(e, nullptr);
    e->particles[0].state = kPuffRising;
    e->particles[0].alpha = 200;
    e->particles[0].phase = 2048;
    // The render-mode command's w0 is fixed, so the scan can find it by an exact match and then
    // compare its w1.
    const uint32_t renderMode = dl::RenderMode(0).w0;
    for (int32_t compare : {1, 0}) {
        g_DepthCompareOn = compare;
        g_MatrixCount = 0;
        e->head.draw(&camera, &e->head, 0);
        const auto* at = static_cast<const GbiCommand*>(console::ToHost(e->head.deferredList));
        while ((at->w0 >> 24) != G_ENDDL && at->w0 != renderMode)
            ++at;
        EXPECT_EQ(at->w0, renderMode) << compare;
        // The two modes differ only by whether depth is compared; the constants are the expected
        // packed modes.
        EXPECT_EQ(at->w1, compare ? 0xC8104B50u : 0xC8104340u) << compare;
    }
    // Restores the depth-compare flag for later tests.
    g_DepthCompareOn = 1;
}

// In an animated scene the puffs turn about the scene's direction to show
// the eye their front (local -z, as a race's puffs face back along the view),
// wherever the eye stands round the emitter; turned away they are culled.
TEST_F(TrackEmitterTest, ASceneEmitterTurnsAboutItsDirectionToFaceTheEye)
{
    g_FramePoolPtr = static_cast<uint8_t*>(ArenaAlloc(8192));
    g_FramePoolEnd = g_FramePoolPtr + 8192;
    g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));
    g_SceneBuildMode = 1;
    EmitterObject* e = Make(EmitterRecordBytes({0, 0, 500}, {0, 536, 0}, 0x10000, 0));
    ASSERT_NE(e, nullptr);
    // In scene build mode the puffs turn about this direction (z) rather than facing along the
    // view.
    Set3(e->sceneDirection, 0.0f, 0.0f, 2.0f);
    ViewCamera& camera = g_ViewCameras[0];
    // Three eyes placed around the emitter in the plane z = 500: on +x, on +y and diagonally
    // between -x and +y.
    const float eyes[][3] = {{1000.0f, 0.0f, 500.0f}, {0.0f, 1000.0f, 500.0f}, {-700.0f, 700.0f, 500.0f}};
    for (const auto& eye : eyes) {
        Copy3(eye, camera.eye);
        Set3(camera.target, 0.0f, 0.0f, 500.0f);
        g_MatrixCount = 0;
        e->head.draw(&camera, &e->head, 0);
        ASSERT_EQ(g_MatrixCount, 1);
        float m[16];
        // Converts the fixed-point matrix slot to floats. The third column, negated, is the puffs'
        // local -z front.
        MatL2F(m, &g_MatrixPool[0].parity[0]);
        float front[3] = {-m[8], -m[9], -m[10]}, toEye[3];
        Sub3(eye, e->head.position, toEye);
        SafeNormalise3(&front[0], &front[1], &front[2]);
        SafeNormalise3(&toEye[0], &toEye[1], &toEye[2]);
        // A dot product of 1 between the unit front and the unit direction to the eye means the
        // front faces the eye exactly.
        EXPECT_NEAR(Dot3(front, toEye), 1.0f, 1e-3f) << eye[0] << ", " << eye[1];
    }
    // Turns scene build mode back off for later tests.
    g_SceneBuildMode = 0;
}

}  // namespace
