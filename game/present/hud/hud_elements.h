// HUD elements the drivers call beyond the readouts: gauges, panels and
// icons, rival and track indicators, captions, and the position badge.
#pragma once

#include <cstdint>

struct BikeRecord;
struct HudLayout;
struct HudView;
struct ViewCamera;

void DrawHudPanels(BikeRecord* bike);
void DrawWeaponGauge(BikeRecord* bike);
void DrawHeldWeaponIcon(BikeRecord* bike, ViewCamera* camera);
void DrawHudTokens(BikeRecord* bike);
void DrawProgressLadder(BikeRecord* bike);
void DrawRadar(BikeRecord* bike);
void DrawRivalMarkers(BikeRecord* bike, ViewCamera* camera);
void DrawTrackAheadIndicator(const HudView* view, ViewCamera* camera, BikeRecord* bike, int32_t x, int32_t y,
                             float scale);
void DrawWrongWayWarning(BikeRecord* bike, int32_t x, int32_t y);
void DrawFinishCaption(const HudView* view);
void DrawScoreCaption(int32_t x, int32_t y);

// Whether a bike's view shows the podium badge (game mode, placed start,
// computer-driven, place 1 to 3).
bool HudBadgeShown(const BikeRecord* bike);
void DrawHudModel(ViewCamera* camera, BikeRecord* bike, HudLayout* layout, float scale);
void DrawHudBadge();
