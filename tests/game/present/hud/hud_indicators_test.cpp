#include <cmath>
#include <cstring>

#include "common/vector_math.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_elements.h"
#include "present/hud/hud_indicators.h"
#include "present/hud/hud_layout.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "tests/game/present/hud/hud_fixture.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

namespace {

class HudIndicatorsTest : public HudFixture {
protected:
    // `bikes` riders at one place, all facing along z, and the matrices
    // their quads take.
    static void RidersAlongZ(int32_t bikes, float x, float z)
    {
        g_NumBikes = bikes;
        AllocMatrixPool();
        g_MatrixCount = 0;
        for (BikeRecord& b : g_Bikes) {
            Set3(b.position, x, 0.0f, z);
            Set3(b.heading, 0.0f, 0.0f, 1.0f);
            Set3(b.side, 1.0f, 0.0f, 0.0f);
        }
    }
};

TEST_F(HudIndicatorsTest, ThreatTable)
{
    struct Case {
        int32_t aiming, armed, type;
        float c;
        bool targets, threat;
    };
    const Case cases[] = {
        {1, 0, 60, 0.99f, false, true},  {1, 0, 60, 0.9f, false, false},  {0, 1, 0, 0.99f, false, true},
        {0, 1, 11, 0.99f, false, true},  {0, 1, 11, 0.98f, false, false}, {0, 0, 5, 0.99f, false, false},
        {0, 1, 19, 0.1f, false, true},   {0, 1, 19, 0.99f, false, false}, {0, 1, 20, -0.99f, false, true},
        {0, 1, 22, -0.99f, false, true}, {0, 1, 25, 0.99f, false, false}, {0, 1, 30, 0.0f, true, true},
        {0, 1, 30, 0.99f, false, false}, {0, 1, 14, 0.99f, false, false}, {0, 1, 31, 0.99f, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RivalThreatens(c.aiming, c.armed, c.type, c.c, c.targets), c.threat)
            << c.aiming << " " << c.armed << " " << c.type << " " << c.c;
}

TEST_F(HudIndicatorsTest, RadarArcIsFlatInTheMiddleAndRoundAtTheEnds)
{
    EXPECT_FLOAT_EQ(RadarArcY(0.0f), 40.0f);
    EXPECT_FLOAT_EQ(RadarArcY(-57.0f), 40.0f);
    EXPECT_NEAR(RadarArcY(77.0f), std::sqrt(1200.0f), 1e-4);
    EXPECT_NEAR(RadarArcY(-77.0f), std::sqrt(1200.0f), 1e-4);
    EXPECT_FLOAT_EQ(RadarArcY(97.0f), 0.0f);
}

// A rival is a blip only beside or behind the viewer and within its progress
// window (16 ahead to 2047 behind, in the low progress word); the blip sits
// on the arc below the screen centre, toward the rival's side.
TEST_F(HudIndicatorsTest, RadarPlacesRivalsBesideAndBehindOnItsArc)
{
    struct Case {
        float x, z;
        int32_t viewerProgress, rivalProgress;
        bool shown;
        int32_t bx, by;
    };
    const Case cases[] = {
        {0.0f, -500.0f, 0, 0, true, 160, 176},              // straight behind: the flat middle
        {500.0f, -500.0f, 0, 0, true, 228, 174},            // behind to the right: on the round end
        {500.0f, 0.0f, 0, 0, true, 257, 136},               // level on the right: the arc's end
        {-500.0f, -500.0f, 0, 0, true, 91, 174},            // behind to the left
        {0.0f, 500.0f, 0, 0, false, 0, 0},                  // ahead
        {0.0f, 0.0f, 0, 0, false, 0, 0},                    // on the viewer's own place
        {0.0f, -500.0f, 0, 16, true, 160, 176},             // 16 ahead on the track
        {0.0f, -500.0f, 0, 17, false, 0, 0},                // 17 ahead
        {0.0f, -500.0f, 2047, 0, true, 160, 176},           // 2047 behind
        {0.0f, -500.0f, 2048, 0, false, 0, 0},              // 2048 behind
        {0.0f, -500.0f, 0x30000, 0x1FFFF, true, 160, 176},  // one behind across a lap
    };
    for (const Case& c : cases) {
        RidersAlongZ(2, 0.0f, 0.0f);
        Set3(g_Bikes[1].position, c.x, 0.0f, c.z);
        g_Bikes[0].tracker.progress = c.viewerProgress;
        g_Bikes[1].tracker.progress = c.rivalProgress;
        Rewind();
        DrawRadar(&g_Bikes[0]);
        ASSERT_EQ(g_MatrixCount, c.shown ? 1 : 0) << c.x << " " << c.z << " " << c.rivalProgress;
        if (!c.shown)
            continue;
        const float* m = g_MatrixPool[0].parity[g_FrameParity].m;
        EXPECT_EQ(static_cast<int32_t>(m[12]), c.bx) << c.x << " " << c.z;
        EXPECT_EQ(static_cast<int32_t>(m[13]), c.by) << c.x << " " << c.z;
    }
}

TEST_F(HudIndicatorsTest, ArrowFadesInAndOutOverSixteenFrames)
{
    int32_t fade = 0, frames = 0;
    for (; fade < 255; ++frames)
        fade = StepIndicatorFade(fade, false);
    EXPECT_EQ(frames, 16);
    for (frames = 0; fade > 0; ++frames)
        fade = StepIndicatorFade(fade, true);
    EXPECT_EQ(frames, 16);
}

TEST_F(HudIndicatorsTest, ARivalOnTheViewersPlaceGetsAFiniteMarker)
{
    g_PlacedStartMode = 1;
    RidersAlongZ(2, 100.0f, 100.0f);
    const HudView view = {0, 0, 320, 120};
    HudRect rect = {10, 310, 4, 116, 0, 0};
    ComputeHudLayout(&g_Bikes[0], &view, &rect, kHudUpperHalf, &g_HudLayout);
    DrawRivalMarkers(&g_Bikes[0], nullptr);
    ASSERT_EQ(g_MatrixCount, 1);
    for (float v : g_MatrixPool[0].parity[g_FrameParity].m)
        EXPECT_TRUE(std::isfinite(v));
}

// A rival's auto gun warns only the viewer it aims at: its marker grows and
// blinks for the frames its counter holds.
TEST_F(HudIndicatorsTest, AnAutoGunWarnsTheViewerItAimsAt)
{
    g_PlacedStartMode = 1;
    g_NumBikes = 3;
    AllocMatrixPool();
    static WeaponLauncher gun;
    gun = {};
    gun.type = AutoGun;
    gun.state = 4;
    for (int b = 0; b < 3; ++b) {
        Set3(g_Bikes[b].position, 600.0f * static_cast<float>(b), 0.0f, 0.0f);
        Set3(g_Bikes[b].heading, 0.0f, 0.0f, 1.0f);  // the rival faces past the viewer
        Set3(g_Bikes[b].side, 1.0f, 0.0f, 0.0f);
        g_Bikes[b].playerIndex = b;
    }
    g_Bikes[1].launcher = &gun;
    g_Bikes[1].heldWeapon = AutoGun;
    const HudView view = {0, 0, 320, 120};
    HudRect rect = {10, 310, 4, 116, 0, 0};
    struct Case {
        int32_t viewer, target, counter;
    };
    for (const Case& c : {Case{0, 0, 7}, Case{0, 2, 0}, Case{2, 2, 7}, Case{0, -1, 0}}) {
        std::memset(g_RivalWarning, 0, sizeof(g_RivalWarning));
        reinterpret_cast<int32_t*>(gun.typeArea)[21] = c.target;
        g_MatrixCount = 0;
        Rewind();
        ComputeHudLayout(&g_Bikes[c.viewer], &view, &rect, kHudUpperHalf, &g_HudLayout);
        DrawRivalMarkers(&g_Bikes[c.viewer], nullptr);
        EXPECT_EQ(g_RivalWarning[c.viewer][1], c.counter) << c.viewer << " aimed at " << c.target;
    }
}

// An effect drawn before the HUD (a spinning disc) switches the
// environment-colour mode on and, since its closing presets only switch it
// on again, leaves it on; the blips' environment colour holds only their
// alpha, so under that mode every blip came out black.
TEST_F(HudIndicatorsTest, RadarBlipsDropTheEnvironmentColourAnEffectLeftOn)
{
    RidersAlongZ(2, 0.0f, 0.0f);
    Set3(g_Bikes[1].position, 0.0f, 0.0f, -500.0f);  // right behind the viewer
    LeaveEffectModesOn();
    DrawRadar(&g_Bikes[0]);
    RunPresetsBefore(G_VTX);  // the first blip's vertices
    EXPECT_FALSE(g_Presets.envColourMode);
    // The modes the ladder before it leaves, under which the blip shows its
    // palette's colour.
    EXPECT_TRUE(g_Presets.primColourMode);
    EXPECT_TRUE(g_Presets.modulateMode);
}

// The time readout drawn before them leaves the texture scale at a sixteenth
// of what the quads' corners (texels × 4) need, so only a corner of the blip
// showed: the blips and the markers set their own scale.
TEST_F(HudIndicatorsTest, TheQuadsSetTheTextureScaleTheirCornersNeed)
{
    const HudView view = {0, 0, 320, 120};
    HudRect rect = {10, 310, 4, 116, 0, 0};
    const struct {
        const char* what;
        void (*draw)(BikeRecord*);
    } draws[] = {{"the radar", [](BikeRecord* b) { DrawRadar(b); }},
                 {"the rival markers", [](BikeRecord* b) { DrawRivalMarkers(b, nullptr); }}};
    for (const auto& d : draws) {
        SCOPED_TRACE(d.what);
        RidersAlongZ(2, 0.0f, 0.0f);
        Set3(g_Bikes[1].position, 0.0f, 0.0f, -500.0f);  // right behind the viewer
        ComputeHudLayout(&g_Bikes[0], &view, &rect, kHudUpperHalf, &g_HudLayout);
        Rewind();
        AppendGbi(dl::Texture(0x0400, 0x0400));  // as the time readout leaves it
        d.draw(&g_Bikes[0]);
        EXPECT_EQ(TextureScaleAtFirstVertices(), dl::Texture(0x4000, 0x4000).w1);
    }
}

}  // namespace
