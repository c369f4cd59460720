// The three HUD drivers, one per screen-layout size, called by the frame
// renderer after each view's world and objects.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "render/gbi_command.h"

struct BikeRecord;
struct HudRect;
struct HudView;
struct ViewCamera;

inline constexpr int kHudSetupCommands = 16;
extern GbiCommand g_HudSetupDL[kHudSetupCommands];

// The projection of the design screen the HUD quads and badge are drawn under.
extern Mtx g_ScreenProjection;

// Perspective normalisation of the HUD's projection.
inline constexpr uint32_t kHudPerspNormalise = 112;

// The frame renderer's entries: the HUD of view 0 in the one-view layout, of
// a half view (orientation 1: side by side) and of a quarter view, with the
// view's HUD box (left, right, top, bottom).
void DrawHudForOneView();
void DrawHudForHalfView(int32_t view, int32_t* box, int32_t orientation);
void DrawHudForQuarterView(int32_t view, int32_t* box);

void DrawHudOnePlayer(BikeRecord* bike, const HudView* view, ViewCamera* camera);
void DrawHudTwoPlayer(BikeRecord* bike, const HudView* view, ViewCamera* camera, float scale, HudRect* rect,
                      int32_t split);
void DrawHudMultiPlayer(BikeRecord* bike, const HudView* view, ViewCamera* camera, float scale,
                        HudRect* rect);
