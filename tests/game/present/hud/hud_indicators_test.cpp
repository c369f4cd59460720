#include <cmath>
#include <cstring>

#include "common/vector_math.h"
#include "tests/game/present/hud/hud_fixture.h"
#include "weapons/weapons.h"

namespace {

using HudIndicatorsTest = HudFixture;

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
    g_NumBikes = 2;
    AllocMatrixPool();
    g_MatrixCount = 0;
    for (BikeRecord& b : g_Bikes) {
        Set3(b.position, 100.0f, 0.0f, 100.0f);
        Set3(b.heading, 0.0f, 0.0f, 1.0f);
        Set3(b.side, 1.0f, 0.0f, 0.0f);
        b.finishMarker = 0;
    }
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
    gun.type = kWeaponAutoGun;
    gun.state = 4;
    for (int b = 0; b < 3; ++b) {
        Set3(g_Bikes[b].position, 600.0f * static_cast<float>(b), 0.0f, 0.0f);
        Set3(g_Bikes[b].heading, 0.0f, 0.0f, 1.0f);  // the rival faces past the viewer
        Set3(g_Bikes[b].side, 1.0f, 0.0f, 0.0f);
        g_Bikes[b].playerIndex = b;
    }
    g_Bikes[1].launcher = &gun;
    g_Bikes[1].heldWeapon = kWeaponAutoGun;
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

}  // namespace
