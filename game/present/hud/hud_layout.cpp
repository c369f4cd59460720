#include "present/hud/hud_layout.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"

#include <algorithm>
#include <cmath>

HudLayout g_HudLayout;
// quirk: also written by the frame renderer's own file; one definition goes
// when both are in the same tree.

namespace {

// The switches of step 5, by kind.
struct HudSwitches {
    uint8_t ladderPanel, positionLap, largeAndLabel, badge, speedNumber, smallSpeed, speedGauge, energyGauges;
    int8_t tokenLayout;
    float iconScale;
};
constexpr HudSwitches kSwitches[4] = {
    {1, 1, 1, 1, 1, 0, 1, 1, 0, 0.75f},
    {0, 1, 1, 0, 1, 0, 1, 1, 2, 0.75f},
    {0, 1, 1, 0, 0, 1, 0, 1, 0, 0.75f},
    {0, 1, 0, 0, 0, 1, 0, 0, 1, 0.6f},
};

int32_t BikeIndex(const BikeRecord* bike)
{
    return static_cast<int32_t>(bike - g_Bikes);
}

// Runs a flash countdown down by one a frame, not while paused.
void RunDown(int32_t* countdown)
{
    if (g_RacePaused != 1)
        --*countdown;
}

void PlacedStartSwitches(HudLayout* out, const HudRect* r)
{
    out->showPosition = out->showLap = out->positionLarge = out->lapLabel = 0;
    out->badge = out->ladderPanel = out->tokens = 0;
    out->scaleX = static_cast<float>(r->right - r->left) / 276.0f;
    out->scaleY = static_cast<float>(r->bottom - r->top) / 208.0f;
    out->iconX = r->left + 16;
    out->iconY = r->top + 16;
    out->speedNumber = out->kind == kHudUpperHalf;
    out->smallSpeed = !out->speedNumber;
    out->speedGauge = out->kind == kHudUpperHalf;
    out->energyGauges = out->kind == kHudUpperHalf || out->kind == kHudLowerHalf;
    out->iconScale = out->energyGauges ? 1.0f : 0.75f;
}

void KindSwitches(HudLayout* out, const HudRect* r)
{
    const HudSwitches& s = kSwitches[out->kind & 3];
    out->ladderPanel = s.ladderPanel;
    out->showPosition = out->showLap = s.positionLap;
    out->positionLarge = out->lapLabel = s.largeAndLabel;
    out->badge = s.badge;
    out->speedNumber = s.speedNumber;
    out->smallSpeed = s.smallSpeed;
    out->tokens = 1;
    out->speedGauge = s.speedGauge;
    out->energyGauges = s.energyGauges;
    out->tokenLayout = s.tokenLayout;
    out->iconScale = s.iconScale;
    switch (out->kind) {
    case kHudUpperHalf:
        out->iconX = r->right - 24;
        out->iconY = r->top + 32;
        break;
    case kHudQuarter:
        out->iconX = r->right - 8;
        out->iconY = r->top + 24;
        break;
    default:
        out->iconX = r->left + 12;
        out->iconY = r->top + 72;
        break;
    }
}

void PositionAndLap(BikeRecord* bike, HudLayout* out)
{
    if (g_GameMode == kGameModeTimeTrial || g_GameMode == kGameModeChallenge || !out->visible) {
        out->showPosition = out->showLap = out->positionLarge = out->lapLabel = 0;
        return;
    }
    const int32_t place = HudFinishingPlace(bike);
    out->position = HudBikeIsComputerDriven(bike) && place > 0 ? place : bike->racePosition;
    out->positionMark = out->position < 4 ? out->position + 1 : 5;
    const int32_t progressLap = bike->tracker.progress >> 16;
    out->lap = progressLap != 0 ? progressLap - 1 : 0;
    if (out->lap > g_RaceLaps - 1)
        out->lap = g_RaceLaps - 1;
}

void Flashes(BikeRecord* bike, HudLayout* out)
{
    const bool flashes =
        g_GameMode != kGameModeChallenge && g_GameMode != kGameModeMultiTimed && out->visible;
    if (flashes && bike->flashCounter != 0) {
        RunDown(&bike->flashCounter);
        out->lapFlash = 1;
        const auto alpha = static_cast<int32_t>(static_cast<float>(bike->flashCounter) * 4.25f);
        out->flashAlpha = alpha > 255 ? 255 : alpha;
        if (bike->recordFlash != 0) {
            RunDown(&bike->recordFlash);
            out->recordFlash = 1;
        }
    }
    if (g_GameMode == kGameModeTimeTrial) {
        out->timeTrial = 1;
        out->record = static_cast<int32_t>(g_RecordToBeat.time);
        if (bike->bestLap > 0 && bike->bestLap < out->record)
            out->record = bike->bestLap;
        if (!out->lapFlash && !out->recordFlash)
            out->shownRecord = out->record;
    } else if (g_GameMode == kGameModeChallenge) {
        out->scoreMode = 1;
    }
}

}  // namespace

bool HudBikeIsComputerDriven(const BikeRecord* bike)
{
    // A human's bike is driven by the computer once it has finished.
    return BikeIndex(bike) >= g_NumPlayers || bike->computerDriven != 0;
}

int32_t HudFinishingPlace(const BikeRecord* bike)
{
    // A rider blown up before its last line stands in the finish order but
    // holds no finishing place and counts in no other rider's.
    // reading: one that rode over its last line while knocked out was placed
    // by the lap count before the blast and keeps that place, as the results
    // keep its row.
    return FinishingPlace(BikeIndex(bike));
}

int32_t HudFinishTick(const BikeRecord* bike)
{
    return bike->finishTime;
}

void ComputeHudLayout(BikeRecord* bike, const HudView* view, HudRect* rect, int32_t kind, HudLayout* out)
{
    (void)view;
    out->scoreMode = out->recordFlash = out->lapFlash = out->finished = out->boost = out->timeTrial = 0;
    out->visible = 1;
    out->rect = rect;
    out->kind = kind;
    rect->halfWidth = (rect->right - rect->left) / 2;
    rect->halfHeight = (rect->bottom - rect->top) / 2;

    if (g_GameMode == kGameModeDemo || bike->hudOff != 0 || g_HudFade == 0)
        out->visible = 0;
    // reading: "finished" is a rider that has finished its race, by its last
    // lap (the computer then drives it, in its own race state) or out of it
    // (race state 5): either shows the finish caption, and a podium place
    // its badge, in the HUD's place.
    const bool finished = bike->raceState == kRaceStateOut || bike->computerDriven != 0;
    if (finished && g_GameMode != kGameModeChallenge) {
        out->visible = 0;
        out->finished = 1;
    }

    if (g_PlacedStartMode) {
        PlacedStartSwitches(out, rect);
    } else {
        KindSwitches(out, rect);
        PositionAndLap(bike, out);
        Flashes(bike, out);
        if (out->scoreMode) {
            out->score = bike->raceScore;
            const TrackRecords& records =
                g_GameData.trackRecords[std::clamp(g_SelectedTrack, 0, kRecordTracks - 1)];
            out->bestScore = static_cast<int32_t>(
                records.scoreRecords[std::clamp(g_TrackVariant, 0, kCoursesPerTrack - 1)].time);
            if (out->score > out->bestScore)
                out->bestScore = out->score;
        }
    }

    if (out->visible) {
        if (!HudBikeIsComputerDriven(bike)) {
            const float* v = bike->velocity;
            bike->displayedSpeed =
                static_cast<int32_t>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) * 7.0f);
        }
        out->speed = bike->displayedSpeed;
        out->boost = bike->boostLevel > 0.0f;
    }
}
