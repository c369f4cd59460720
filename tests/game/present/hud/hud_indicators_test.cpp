#include <cmath>

#include "common/vector_math.h"
#include "tests/game/present/hud/hud_fixture.h"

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

}  // namespace
