#include "tests/game/present/hud/hud_fixture.h"
#include <cmath>

#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_badge_art.h"
#include "present/hud/hud_elements.h"
#include "present/hud/hud_layout.h"
#include "present/hud/hud_readouts.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "race/race_thread.h"

namespace {

using HudLayoutTest = HudFixture;

HudRect Rect()
{
    return {22, 298, 16, 224, 0, 0};
}

TEST_F(HudLayoutTest, SwitchesFollowTheViewKind)
{
    struct Case {
        int32_t kind;
        uint32_t ladder, large, badge, speedNumber, smallSpeed, speedGauge, energy;
        int32_t tokenLayout, iconX, iconY;
    };
    const Case cases[] = {
        {kHudOneView, 1, 1, 1, 1, 0, 1, 1, 0, 34, 88},
        {kHudUpperHalf, 0, 1, 0, 1, 0, 1, 1, 2, 274, 48},
        {kHudLowerHalf, 0, 1, 0, 0, 1, 0, 1, 0, 34, 88},
        {kHudQuarter, 0, 0, 0, 0, 1, 0, 0, 1, 290, 40},
    };
    const HudView view = {0, 0, 320, 240};
    for (const Case& c : cases) {
        HudRect r = Rect();
        ComputeHudLayout(&g_Bikes[0], &view, &r, c.kind, &g_HudLayout);
        const HudLayout& l = g_HudLayout;
        EXPECT_EQ(l.visible, 1u);
        EXPECT_EQ(r.halfWidth, 138);
        EXPECT_EQ(l.ladderPanel, c.ladder) << c.kind;
        EXPECT_EQ(l.positionLarge, c.large) << c.kind;
        EXPECT_EQ(l.badge, c.badge) << c.kind;
        EXPECT_EQ(l.speedNumber, c.speedNumber) << c.kind;
        EXPECT_EQ(l.smallSpeed, c.smallSpeed) << c.kind;
        EXPECT_EQ(l.speedGauge, c.speedGauge) << c.kind;
        EXPECT_EQ(l.energyGauges, c.energy) << c.kind;
        EXPECT_EQ(l.tokenLayout, c.tokenLayout) << c.kind;
        EXPECT_EQ(l.iconX, c.iconX) << c.kind;
        EXPECT_EQ(l.iconY, c.iconY) << c.kind;
    }
}

TEST_F(HudLayoutTest, VisibilityPositionLapAndFlashes)
{
    const HudView view = {0, 0, 320, 240};
    HudRect r = Rect();
    g_Bikes[0].tracker.progress = 10 << 16;  // far past the last lap
    g_Bikes[0].velocity[0] = 10.0f;
    ComputeHudLayout(&g_Bikes[0], &view, &r, kHudOneView, &g_HudLayout);
    EXPECT_EQ(g_HudLayout.lap, 2);
    EXPECT_EQ(g_HudLayout.position, 1);
    EXPECT_EQ(g_HudLayout.positionMark, 2);
    EXPECT_EQ(g_HudLayout.speed, 70);

    // A computer rider shows its finishing place.
    SetFinishingPlace(2, 5);
    ComputeHudLayout(&g_Bikes[2], &view, &r, kHudOneView, &g_HudLayout);
    EXPECT_EQ(g_HudLayout.position, 5);
    EXPECT_EQ(g_HudLayout.positionMark, 5);

    // The lap flash runs down, but not while paused.
    g_Bikes[0].flashCounter = 10;
    ComputeHudLayout(&g_Bikes[0], &view, &r, kHudOneView, &g_HudLayout);
    EXPECT_EQ(g_Bikes[0].flashCounter, 9);
    EXPECT_EQ(g_HudLayout.flashAlpha, 38);
    g_RacePaused = 1;
    ComputeHudLayout(&g_Bikes[0], &view, &r, kHudOneView, &g_HudLayout);
    EXPECT_EQ(g_Bikes[0].flashCounter, 9);
    EXPECT_EQ(g_HudLayout.lapFlash, 1u);
    g_RacePaused = 0;

    g_HudFade = 0;
    ComputeHudLayout(&g_Bikes[0], &view, &r, kHudOneView, &g_HudLayout);
    EXPECT_EQ(g_HudLayout.visible, 0u);
    g_HudFade = 255;
    g_GameMode = 14;
    ComputeHudLayout(&g_Bikes[0], &view, &r, kHudOneView, &g_HudLayout);
    EXPECT_EQ(g_HudLayout.visible, 0u);
    g_GameMode = 0;
    g_Bikes[0].raceState = kRaceStateOut;
    ComputeHudLayout(&g_Bikes[0], &view, &r, kHudOneView, &g_HudLayout);
    EXPECT_EQ(g_HudLayout.visible, 0u);
    EXPECT_EQ(g_HudLayout.finished, 1u);
    g_GameMode = 2;  // the challenge keeps its HUD
    ComputeHudLayout(&g_Bikes[0], &view, &r, kHudOneView, &g_HudLayout);
    EXPECT_EQ(g_HudLayout.visible, 1u);
    EXPECT_EQ(g_HudLayout.scoreMode, 1u);
}

// A rider that has finished, by its last lap or knocked out, shows the
// finish caption in its HUD's place; one still racing, and any in a
// challenge, keeps its HUD.
TEST_F(HudLayoutTest, ARiderFinishedByLapsOrOutShowsTheCaptionButInAChallenge)
{
    const HudView view = {0, 0, 320, 240};
    struct Case {
        int32_t mode, raceState, computerDriven;
        uint32_t visible;
    } cases[] = {
        {0, kRaceStateHuman, 0, 1}, {0, kRaceStateHuman, 1, 0}, {0, kRaceStateOut, 1, 0},
        {6, kRaceStateHuman, 1, 0}, {1, kRaceStateHuman, 1, 0}, {2, kRaceStateHuman, 1, 1},
        {2, kRaceStateOut, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.raceState << " " << c.computerDriven);
        HudRect r = Rect();
        g_GameMode = c.mode;
        BikeRecord& bike = g_Bikes[0];
        bike.raceState = c.raceState;
        bike.computerDriven = c.computerDriven;
        bike.finishTime = g_FrameCounter - 30;
        SetFinishingPlace(0, 2);
        ComputeHudLayout(&bike, &view, &r, kHudOneView, &g_HudLayout);
        EXPECT_EQ(g_HudLayout.visible, c.visible);
        EXPECT_EQ(g_HudLayout.finished, 1 - c.visible);
    }
}

// quirk kept: the time trial's record is the stored word read as a signed
// number, so a stored time of 2^31 or more shows as negative and no lap
// replaces it.
TEST_F(HudLayoutTest, TimeTrialRecordIsTheStoredTimeReadSigned)
{
    const HudView view = {0, 0, 320, 240};
    HudRect r = Rect();
    g_GameMode = 1;
    struct Case {
        uint32_t stored;
        int32_t bestLap;
        int32_t shown;
    };
    const Case cases[] = {
        {3000, 2500, 2500},              // a faster own lap is shown
        {3000, 0, 3000},                 // no lap yet
        {0x80000000u, 2500, INT32_MIN},  // the top bit makes it negative
        {0xFFFFFFFFu, 2500, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        g_RecordToBeat.time = c.stored;
        g_Bikes[0].bestLap = c.bestLap;
        ComputeHudLayout(&g_Bikes[0], &view, &r, kHudOneView, &g_HudLayout);
        EXPECT_EQ(g_HudLayout.timeTrial, 1u);
        EXPECT_EQ(g_HudLayout.record, c.shown);
        EXPECT_EQ(g_HudLayout.shownRecord, c.shown);
    }
}

TEST_F(HudLayoutTest, PlainBarsAreFillRectanglesWhenTheGaugesAreOff)
{
    const HudView view = {0, 0, 320, 240};
    HudRect r = Rect();
    g_Bikes[0].energy = 100.0f;
    ComputeHudLayout(&g_Bikes[0], &view, &r, kHudQuarter, &g_HudLayout);
    DrawHudLabels(&g_Bikes[0]);
    size_t fills = 0;
    for (const GbiCommand& c : Written()) {
        if ((c.w0 >> 24) == 0xF6) {
            ++fills;
            if (fills == 1) {
                EXPECT_EQ(c.w0 & 0xFFFFFF, static_cast<uint32_t>((32 + 20) * 4) << 12 | (224 - 15) * 4);
                EXPECT_EQ(c.w1, static_cast<uint32_t>(32 * 4) << 12 | (224 - 17) * 4);
            }
        }
    }
    EXPECT_EQ(fills, 2u);
}

TEST_F(HudLayoutTest, BadgeOnlyForAComputerDrivenPodiumFinish)
{
    struct Case {
        int32_t mode, place, bike, placedStart;
        bool shown;
    };
    const Case cases[] = {
        {0, 1, 2, 0, true},  {3, 3, 2, 0, true},  {6, 2, 2, 0, true},   {11, 1, 2, 0, true},
        {0, 4, 2, 0, false}, {0, 0, 2, 0, false}, {1, 1, 2, 0, false},  {2, 1, 2, 0, false},
        {4, 1, 2, 0, false}, {5, 1, 2, 0, false}, {12, 1, 2, 0, false}, {0, 1, 0, 0, false},
        {0, 1, 2, 1, false},
    };
    for (const Case& c : cases) {
        g_GameMode = c.mode;
        g_PlacedStartMode = c.placedStart;
        SetFinishingPlace(c.bike, c.place);
        EXPECT_EQ(HudBadgeShown(&g_Bikes[c.bike]), c.shown) << c.mode << " " << c.place << " " << c.bike;
    }
    // A human who has finished is driven by the computer.
    g_GameMode = 0;
    g_PlacedStartMode = 0;
    g_Bikes[0].computerDriven = 1;
    SetFinishingPlace(0, 1);
    EXPECT_TRUE(HudBadgeShown(&g_Bikes[0]));

    // Riders blown up stand in the finish order but hold no place: the
    // human after two of them finished first, and they get no badge.
    g_FinishOrder.count = 3;
    g_FinishOrder.entry[0] = {3, 100};
    g_FinishOrder.entry[1] = {4, 200};
    g_FinishOrder.entry[2] = {0, 300};
    g_Bikes[3].raceState = g_Bikes[4].raceState = kRaceStateOut;
    g_Bikes[3].finishMarker = g_Bikes[4].finishMarker = 255;
    EXPECT_EQ(HudFinishingPlace(&g_Bikes[0]), 1);
    EXPECT_EQ(HudFinishingPlace(&g_Bikes[4]), 0);
    EXPECT_FALSE(HudBadgeShown(&g_Bikes[3]));
    // Knocked out, the human rode over its last line before the blast: the
    // lap count placed it then, and out of the race it keeps that place and
    // its badge.
    g_Bikes[0].raceState = kRaceStateOut;
    EXPECT_EQ(HudFinishingPlace(&g_Bikes[0]), 1);
    EXPECT_TRUE(HudBadgeShown(&g_Bikes[0]));
    // and the rider over the line after it is second, as the results row it.
    g_FinishOrder.count = 4;
    g_FinishOrder.entry[3] = {2, 400};
    EXPECT_EQ(HudFinishingPlace(&g_Bikes[2]), 2);
}

// The badge fades in over 50 frames after the finish, in its place's tint,
// and draws that place's model.
TEST_F(HudLayoutTest, BadgeFadesInWithItsPlacesTintAndModel)
{
    AllocMatrixPool();
    struct Case {
        int32_t place, sinceFinish;
        uint32_t renderMode, prim;
    };
    const Case cases[] = {
        {1, 25, 0x0C1849D8, 0xFFD2647F},
        {2, 0, 0x0C1849D8, 0xFFFFFF00},
        {3, 50, 0x0C192078, 0xFFB462FF},
    };
    HudRect r = Rect();
    r.halfWidth = 138;
    r.halfHeight = 104;
    g_HudLayout.rect = &r;
    for (const Case& c : cases) {
        Rewind();
        g_MatrixCount = 0;
        SetFinishingPlace(2, c.place);
        g_Bikes[2].finishTime = g_FrameCounter - c.sinceFinish;
        DrawHudModel(nullptr, &g_Bikes[2], &g_HudLayout, 0.5f);
        uint32_t mode = 0, prim = 0, model = 0;
        for (const GbiCommand& w : Written()) {
            if (w.w0 == dl::RenderMode(0).w0 && (w.w1 >> 24) == 0x0C)
                mode = w.w1;
            if (w.w0 == dl::SetPrimColor(0).w0)
                prim = w.w1;
            if (w.w0 == dl::Call(0).w0)
                model = w.w1;
        }
        EXPECT_EQ(mode, c.renderMode) << c.place;
        EXPECT_EQ(prim, c.prim) << c.place;
        EXPECT_EQ(model, BadgeModel(c.place)) << c.place;
        EXPECT_EQ(g_MatrixCount, 1);
        // Centred on the HUD rectangle, at half size in a split view.
        const Mtx& m = g_MatrixPool[0].parity[g_FrameParity & 1];
        EXPECT_FLOAT_EQ(m.m[12], 160.0f);
        EXPECT_FLOAT_EQ(m.m[13], 120.0f);
        const float sx = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]);
        EXPECT_NEAR(sx, 0.5f, 1e-5f);
    }
    // A rider off the podium writes nothing.
    Rewind();
    SetFinishingPlace(2, 4);
    DrawHudModel(nullptr, &g_Bikes[2], &g_HudLayout, 1.0f);
    EXPECT_TRUE(Written().empty());
}

}  // namespace
