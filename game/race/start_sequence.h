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
// Forgets the handles of the sounds the start sequence runs (a race left
// during the countdown leaves them set) and the gantry's lights.
void ResetStartSequence();
// Once per logic tick unless the race has placed starts.
void RunStartCountdown();
// The fly-in step of a camera in mode 3.
void StartCameraFlyIn(ViewCamera* camera);
// Draws the gantry into the display list for one view.
void DrawStartLights(ViewCamera* camera);

// The gantry's resources in the common bank: the tower model, drawn on each
// side of the line, its lamp, and the grid markers' 32 x 32 16-bit texture.
inline constexpr uint32_t kGantryTowerEntry = 0x47;
inline constexpr uint32_t kGantryLampEntry = 0x48;
inline constexpr uint32_t kGridMarkerEntry = 0x49;
inline constexpr int32_t kGantryLamps = 4;
// Each tower stands this far out from the centre line.
inline constexpr float kGantrySideOffset = 430.0f;

// The console address of the first list of the gantry's model `which`
// (0 the tower, 1 the lamp) loaded by InitRaceRiders; 0 before or when the
// bank lacks it.
uint32_t GantryList(int32_t which);
// The console address of the grid markers' texels, 0 when missing.
uint32_t GridMarkerTexture();

// How far behind the start line grid slot i stands.
int32_t GridSlotDistance(int32_t slot);
// The brightness 0..255 of the gantry's lit lamp at a tick.
int32_t StartLampBrightness(int32_t tick);
// Which of the gantry's lamps is lit at a tick: one more at each call.
int32_t StartLampIndex(int32_t tick);
// The world light's fade-in at a tick.
float StartLightFade(int32_t tick);
// The bike grid slot i starts, from the grid order of the game data.
int32_t GridBike(int32_t slot);
