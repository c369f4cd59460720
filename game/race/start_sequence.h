// The start sequence of a race with a normal start.
//
// The riders stand on a grid behind the start line while each view's camera
// flies in from the gantry over the first 480 ticks; ambient sounds swell and
// fade, lights run along the start straight, the announcer counts down at
// ticks 480, 540, 600 and 660 and racing begins at 660. The tick is
// g_FrameCounter, 0 after set-up.
#pragma once

#include <cstdint>

#include "race/track_tracker.h"

struct BikeRecord;
struct ViewCamera;

inline constexpr int32_t kStartIntroTicks = 480;
inline constexpr int32_t kStartGoTick = 660;

// 3 after set-up, 1 from tick 481, 0 once racing has begun.
extern int32_t g_StartSequenceState;
// The world light: 0 during the fly-in, 1.0 from the go.
extern float g_LightFade;

extern float g_StartLinePos[3];
extern float g_StartLineDir[3];
extern float g_StartLineUp[3];
extern float g_StartLineSide[3];
extern float g_GridPoints[8][3];
extern TrackTracker g_StartTrackers[8];
extern int32_t g_CountdownStep;
extern int32_t g_StartGantryVisible;

// The gantry's resources and each rider's attached objects.
void InitRaceRiders();
// Puts the riders on the grid behind the start line.
void PlaceRidersOnStartLine();
// Sends every view's camera to the gantry for the fly-in.
void SetupStartCameras();
// Once per logic tick unless the race has placed starts.
void RunStartCountdown();
// The fly-in step of a camera in mode 3.
void StartCameraFlyIn(ViewCamera* camera);
// Draws the gantry into the display list for one view.
void DrawStartLights(ViewCamera* camera);

// The gantry display lists loaded by InitRaceRiders (0 or 1); null before.
void* GantryList(int32_t which);

// How far behind the start line grid slot i stands.
int32_t GridSlotDistance(int32_t slot);
// The brightness 0..255 of the gantry's lamps at a tick.
int32_t StartLampBrightness(int32_t tick);
// The world light's fade-in at a tick.
float StartLightFade(int32_t tick);
// The bike grid slot i starts, from the grid order of the game data.
int32_t GridBike(int32_t slot);
