// The race thread.
//
// It sets a race up on demand, advances it by one logic tick per tick message
// of the game manager, renders it into the frame the manager opened, runs the
// pause menu and decides when the race is over. Every per-bike simulation is
// called from its logic tick in a fixed order that the rest of the race code
// relies on: first the bikes one by one with g_FrameTicks = 1, then the
// cameras and, on the tick before a frame (a render tick), the once-per-frame
// updates with g_FrameTicks = the ticks since the previous frame.
//
// The random generator is shared with the frame renderer: the thread saves
// its state before each render and, while paused, restores it, so a paused
// picture draws the same random sequence every frame and does not move.
#pragma once

#include <cstdint>

#include "common/random.h"
#include "console/os/cont_pad.h"
#include "console/os/os_types.h"
#include "race/bike_record.h"
#include "race/rider_dynamics.h"

struct TaskRecord;
struct ViewCamera;
struct BurstSource;
struct SpecialObject;
struct PickupRecord;

struct RaceThreadArgs {
    OSMesgQueue* managerQueue;
    OSMesgQueue* ownQueue;
};

inline constexpr int kRacePlayers = 4;
inline constexpr uint16_t kPausePressMask = 0x9000;  // start or A

extern int32_t g_RenderTick;       // set while this tick is the last before a frame
extern int32_t g_TicksSinceFrame;  // ticks since the last render tick, this one included
extern int32_t g_FrameTicks;       // ticks the current update covers
extern int32_t g_FrameCounter;     // race ticks since set-up
extern int32_t g_PrevFrameCounter;
extern int32_t g_RaceTickCount;  // race ticks counted for the scripted models
extern int32_t g_RenderedFrames;
extern int32_t g_IntroSkip;  // render ticks left until the start jumps to tick 420
extern int32_t g_RacePaused;
extern int32_t g_PausedThisTick;
// A test hook: while set the computer rides the players' bikes too, as it
// rides a finished player's (headless runs through a whole race).
extern int32_t g_ComputerRidesPlayers;
extern int32_t g_PausingPlayer;
extern int32_t g_PauseFade;       // 0..255
extern int32_t g_PauseSelTarget;  // 0 top entry, 255 bottom entry
extern int32_t g_PauseSelShown;
extern int32_t g_PauseConfirmTarget;  // 0 first level, 255 confirmation
extern int32_t g_PauseConfirmShown;
extern int32_t g_PauseMenuHidden;
extern int32_t g_RaceOver;   // a latch, cleared only by the next set-up
extern int32_t g_RaceQuit;   // the player abandoned the race
extern int32_t g_MotorsOff;  // rumble stopped while paused
extern int32_t g_KeepRaceResult;
extern uint16_t g_LastButtons[kMaxBikes];  // each bike's pad of the previous tick
extern int8_t g_LastStickX[kMaxBikes];
extern int8_t g_LastStickY[kMaxBikes];
extern OSContPad g_CpuPads[kMaxBikes];
extern RiderControlMap g_RiderControlMaps[kRacePlayers];
extern RiderControlMap g_DefaultControlMap;  // computer-driven bikes
extern RandomState g_SavedRandomState;

void RaceThreadMain(TaskRecord* self);

// The pause-menu input of the pausing player; once per paused tick.
void PauseMenuControl(int32_t player);

// True when the rider is to be knocked out now.
bool RiderEndTest(const BikeRecord* bike);

// What the race thread calls of the rest of the game, as one table so that a
// test can run the thread with recording fakes. The defaults are the
// functions of the same names.
struct RaceThreadServices {
    void (*raceSetup)();
    void (*renderGameFrame)();
    void (*runStartCountdown)();
    void (*setBikeViewFlash)(BikeRecord* bike, float strength, float holdTicks, int32_t colour);
    void (*updateScriptModels)(int32_t tick, int32_t previousTick);
    void (*setMusicVolume)(int32_t level);
    void (*setSfxVolume)(int32_t level);
    void (*setSpeechVolume)(int32_t level);
    void (*updateChallengeMode)();
    void (*riderUpdate)(const OSContPad* pad, int32_t bike, int32_t player, uint16_t previousButtons,
                        const RiderControlMap* map, int32_t renderTick, int32_t raceTickCount);
    void (*cpuRiderDrive)(OSContPad* pad, BikeRecord* bike, const RiderControlMap* map);
    void (*riderWeaponControl)(const OSContPad* pad, BikeRecord* bike, uint16_t previousButtons,
                               const RiderControlMap* map);
    SpecialObject* (*spawnRiderParticleBurst)(BikeRecord* bike, const BurstSource* source, int32_t mode);
    void (*playBikeSoundEx)(BikeRecord* bike, int32_t wav, float pitch, int32_t volume);
    void (*createLargeBlast)(BikeRecord* bike, const float placement[6], const float motion[3],
                             const float up[3]);
    void (*queueAnnouncer)(int32_t wav, int32_t player);
    void (*updateCamera)(ViewCamera* camera, int32_t cut);
    void (*markPickupTaken)(PickupRecord* pickup, BikeRecord* bike);
    void (*chooseCameraEvent)();
    void (*rebuildProximityBuckets)();
    void (*sortRaceOrder)();
    void (*updateWorldObjects)();
    void (*decayBikeViewFlash)();
    void (*updateEngineSounds)();
    void (*trackAnimsUpdate)();
    void (*updateGhost)();
    void (*updateAnnouncer)();
    void (*saveScriptModelMatrices)();
    uint32_t (*soundPlay)(int32_t wav, float pitch, int32_t volume, int32_t pan, int32_t extra);
    void (*riderCameraControl)(BikeRecord* bike, const OSContPad* pad, uint16_t previousButtons,
                               const RiderControlMap* map);
};
extern RaceThreadServices g_RaceThreadServices;
