// The front-end thread: menus, results and the screens between races. It
// runs the panel stack once per frame tick, draws it once per frame, fades
// between the menus and the race and hands the frames to the race when the
// race-start screen has closed every panel.
#pragma once

#include <cstdint>

#include "console/os/os_types.h"
#include "frontend/panels.h"

// Its own queue (32 slots).
extern OSMesgQueue g_FrontEndQueue;

extern uint32_t g_FrontEndTick;
// 0 none, 1 race requested (panels closing), 2 event caption, 3 caption over.
extern uint32_t g_CaptionPhase;
extern uint32_t g_CaptionStart;
extern uint32_t g_DemoRace;
extern uint32_t g_FrontEndDraws;
extern uint32_t g_BackToMenu;
// Two vertex pools taken at each start of the front end, by frame parity;
// the pak dialogs draw from them.
inline constexpr uint32_t kFrontEndPoolBytes = 0x20000;
extern void* g_FrontEndFramePools[2];

// The thread's state (0 created, 1 race running, 2 fading the race out, 3
// black, 4 menus, 5 race being set up, 6 race ready, 7 fading into the race)
// and its 16.16 black fade.
struct FrontEndThreadState {
    int32_t state;
    int32_t fade;
    uint32_t drawCount;
};
extern FrontEndThreadState g_FrontEnd;

// Creates the front-end queue and thread 5 (priority 8), which replies to
// replyQueue. The game manager then sends it set-up.
void StartFrontEndThread(OSMesgQueue* replyQueue);

// Handles one message as the thread does (the thread body's step).
void HandleFrontEndMessage(int32_t code);

void InitFrontEnd(uint32_t firstTime);
void ResetFrontEndView();
void ResetFrontEndScene();
void DrawFrontEndFrame(int32_t state, int32_t fade);
void OpenRaceStartScreen(uint32_t demo);
void BeginRaceHandOver();
extern const PanelDescriptor RaceStartPanel;
// The random-track cheat of the race start: below track 13 one of the open
// courses of tracks 0 to 11, chosen by the retrace count (the selection stays
// when none is open); from track 13 on one of the six arenas.
void ChooseRandomTrack();
// The race tune for the selected track and the music choice.
int32_t ChooseRaceTune();
