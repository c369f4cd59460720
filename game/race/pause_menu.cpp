/*
 * On each call, PausedTick lowers the race volumes, lets only the pausing player work the menu
 * through PauseMenuControl, keeps each human rider's camera updating, and then stores every pad's
 * buttons and stick so the next call can spot new presses and stick flicks. The menu keeps target
 * values for the entry and the level, which the code sets to 0 or 255, plus shown values that
 * trail them by 48 per call, and a fade that rises by 12 or falls by 8. Choosing an entry writes
 * g_RacePaused, g_MotorsOff, g_RaceOver and g_RaceQuit.
 */
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/game_manager.h"
#include "race/race_thread.h"
#include "race/race_thread_internal.h"
#include "race/rider_dynamics.h"

// The pause menu has two levels, each with a top and a bottom entry: at the
// first level the top entry resumes and the bottom one asks for confirmation;
// at the confirmation level the top entry quits and the bottom one resumes.

namespace {

constexpr int32_t kStickDeadZone = 25;
constexpr int32_t kEntryBottom = 255;
constexpr int32_t kLevelMiddle = 128;
constexpr int32_t kShownStep = 48;
constexpr uint16_t kButtonL = 0x0020;
constexpr uint16_t kButtonR = 0x0010;
constexpr uint32_t kHideMenuCheat = 0x4000;
constexpr uint32_t kCameraKeysOff = 0x8000;

RaceThreadServices& S = g_RaceThreadServices;
RaceThreadLocals& L = g_RaceThreadLocals;

void MenuSound()
{
    S.soundPlay(25, 1.0f, 0x10000, 64, 32);
}

void Resume()
{
    g_RacePaused = 0;
    g_MotorsOff = 0;
    S.soundPlay(15, 1.0f, 50000, 64, 0);
}

// Moves toward the target by at most step without passing it; from 0 toward 255 with step 48 it
// gives 48, 96, 144, 192, 240 and then 255.
int32_t StepToward(int32_t shown, int32_t target, int32_t step)
{
    if (shown < target)
        return shown + step < target ? shown + step : target;
    return shown - step > target ? shown - step : target;
}

// Each call takes 0.1 off the factor and stops at 0, so ApplyRaceVolumes runs only while there is
// still volume to lower.
void FadeVolumesOut()
{
    if (L.volumeFactor <= 0.0f)
        return;
    L.volumeFactor -= 0.1f;
    if (L.volumeFactor < 0.0f)
        L.volumeFactor = 0.0f;
    ApplyRaceVolumes();
}

}  // namespace

void PauseMenuControl(int32_t player)
{
    const OSContPad& pad = g_PlayerPads[player];
    uint16_t last = g_LastButtons[player];
    uint16_t pressed = pad.button & ~last;

    int32_t lastY = g_LastStickY[player];
    // The stick moves the selection only if it was inside the dead zone on the previous call, so
    // holding it moves the selection once. Up takes 255 to 0 and down takes 0 to 255.
    if (lastY > -kStickDeadZone && lastY < kStickDeadZone) {
        if (pad.stickY >= kStickDeadZone && g_PauseSelTarget > 0) {
            S.soundPlay(24, 1.0f, 0x10000, 64, 0);
            g_PauseSelTarget -= kEntryBottom;
        } else if (pad.stickY <= -kStickDeadZone && g_PauseSelTarget < kEntryBottom) {
            S.soundPlay(24, 1.0f, 0x10000, 64, 0);
            g_PauseSelTarget += kEntryBottom;
        }
    }

    // One shoulder button must be newly pressed while the other is held. With the cheat flag set,
    // this toggles the hidden menu and ignores the rest of this call's input.
    bool shoulders = ((pressed & kButtonL) != 0 && (pad.button & kButtonR) != 0) ||
                     ((pressed & kButtonR) != 0 && (pad.button & kButtonL) != 0);
    if (shoulders && (g_RaceCheatFlags & kHideMenuCheat) != 0) {
        MenuSound();
        g_PauseMenuHidden ^= 1;
        return;
    }

    if ((pressed & kPausePressMask) == 0)
        return;
    // Targets are compared with 128 to split them into top and bottom.
    bool bottom = g_PauseSelTarget >= kLevelMiddle;
    if (g_PauseConfirmTarget < kLevelMiddle) {
        if (bottom) {
            g_KeepRaceResult = 0;
            // Opening the confirmation level also puts the cursor on its bottom entry, which
            // resumes.
            g_PauseConfirmTarget = kEntryBottom;
            g_PauseSelTarget = kEntryBottom;
            MenuSound();
        } else {
            Resume();
        }
        return;
    }
    if (bottom) {
        Resume();
        g_KeepRaceResult = 0;
        return;
    }
    // Quit: the race stays paused until the race-over message ends it.
    if (g_RaceOver == 0) {
        // Only the first quit marks the race over.
        g_RaceOver = 1;
        if (g_KeepRaceResult == 0)
            g_RaceQuit = 1;
    }
    g_MotorsOff = 0;
    MenuSound();
}

void PausedTick()
{
    FadeVolumesOut();
    for (int32_t k = 0; k < g_NumPlayers; ++k) {
        if (k == g_PausingPlayer)
            PauseMenuControl(k);
        BikeRecord& bike = g_Bikes[k];
        const OSContPad& pad = g_PlayerPads[k];
        if (bike.raceState == kRaceStateHuman && bike.camera != nullptr) {
            const RiderControlMap& map = g_RiderControlMaps[k];
            if (map.word[kControlCameraA] != kCameraKeysOff && map.word[kControlCameraB] != kCameraKeysOff)
                S.riderCameraControl(&bike, &pad, g_LastButtons[k], &map);
            S.updateCamera(bike.camera, 0);
        }
        // These are stored after PauseMenuControl has run, so its comparisons always use the
        // previous call's values.
        g_LastButtons[k] = pad.button;
        g_LastStickX[k] = pad.stickX;
        g_LastStickY[k] = pad.stickY;
        L.startButtons[k] = pad.button;
    }
    g_PauseSelShown = StepToward(g_PauseSelShown, g_PauseSelTarget, kShownStep);
    g_PauseConfirmShown = StepToward(g_PauseConfirmShown, g_PauseConfirmTarget, kShownStep);
    // Hiding takes 255 down to 0 in 32 calls. Showing takes 0 up to 255 in 22 calls: 240, then
    // 252, then 255.
    if (g_PauseMenuHidden != 0)
        g_PauseFade = g_PauseFade > 8 ? g_PauseFade - 8 : 0;
    else
        g_PauseFade = g_PauseFade < 255 - 12 ? g_PauseFade + 12 : 255;
}
