// The race frame: every view of a race, its HUD, the borders between views
// and the full-screen overlays, appended to the open game frame.
#pragma once

#include <cstdint>

#include "present/frame/game_frame.h"

struct BikeRecord;
struct ViewCamera;
struct ViewLayout;
struct Lights7;
struct ObjectLights;
struct TrackGroupRecord;
struct TrackPieceRecord;
struct TrackTracker;

// HUD opacity 0..255 of the frame; the frame renderer sets it before each HUD.
extern uint32_t g_HudFade;
// Full-screen overlay level; above 0 the overlay is drawn over the views.
extern int32_t g_ScreenOverlayLevel;
// The matrix pool of the third and fourth views (taken only when more than
// two views are set up), the main pool, and the main pool's count while the
// second is in use.
extern MatrixSlot* g_SecondMatrixPool;
extern MatrixSlot* g_MatrixPoolBase;
extern int32_t g_SavedMatrixCount;

// Takes the second matrix pool once, when `views` is above 2.
void AllocSecondMatrixPool(int32_t views);

// What a race frame draws with. The view passes and the models are reached
// through this table so that each can be replaced on its own.
struct RaceFrameDraws {
    void (*viewWorld)(int32_t view, float farScale, float fieldOfView);
    void (*viewObjects)(int32_t view, float farScale);
    void (*hudOnePlayer)();
    void (*hudTwoPlayer)(int32_t view, int32_t* hudBox, int32_t orientation);
    void (*hudMultiPlayer)(int32_t view, int32_t* hudBox);
    void (*riderLights)(BikeRecord* bike);
    void (*relightTrack)();
    void (*clearCharacterCache)();
    void (*screenOverlay)();
    void (*captions)();
    void (*bikeModel)(BikeRecord* bike, ViewCamera* camera, int32_t fade, Lights7* lights, int32_t lod);
    void (*riderModel)(BikeRecord* bike, ViewCamera* camera, int32_t fade, Lights7* lights, int32_t lod);
    void (*ownBikeFlames)(BikeRecord* bike, ViewCamera* camera);
    // Fills `out` with a track group's model matrix for a view.
    void (*groupMatrix)(Mtx* out, const TrackGroupRecord* group, const TrackPieceRecord* piece,
                        const ViewCamera* camera);
    // A placed start's rider (model kind 1), drawn from its chassis record.
    void (*vehicleRider)(BikeRecord* bike, ViewCamera* camera, int32_t fade, Lights7* lights, int32_t lod);
};
extern RaceFrameDraws g_RaceFrameDraws;
extern const RaceFrameDraws kDefaultRaceFrameDraws;

// The HUD opacity for a race frame counter: 0 up to 480, 255 from 660.
uint32_t HudFadeForFrame(int32_t frameCounter);

// The inset rectangle in screen pixels for an inset scale.
struct InsetRect {
    float x, y, w, h;
};
InsetRect InsetRectForScale(float scale);

// The HUD box of a view's layout rectangle: its first four words.
void FillHudBox(int32_t* box, const ViewLayout& layout);

void RenderGameFrame();

// The border fills of the split layouts; each appends at g_DisplayListPtr.
void FillBordersStacked();
void FillBordersSideBySide();
void FillBordersQuarters();
void FillBordersThreeQuarters();
void FillBordersTopHalf();
void FillBordersLeftHalf();

// A full-view colour wash asked for during a view (by the lens flares): drawn
// at the end of that view's object pass when its level is above 0, and
// cleared by the next view's world pass.
struct ViewTint {
    uint8_t r, g, b;
    uint32_t level;  // the wash's alpha in its low byte; 0 = off
};
extern ViewTint g_ViewTint;
void SetViewTint(uint8_t r, uint8_t g, uint8_t b, uint32_t level);

// The world pass and the object pass of one view.
void RenderViewWorld(int32_t view, float farScale, float fieldOfView);
void RenderViewObjects(int32_t view, float farScale);
// The camera's table of a bike's levels of detail (0 finest .. 3) below 830,
// from 830 up to 2700 and from 2700 on: through a fixed lens, in a single
// view, in split views.
const int32_t* BikeLevelsOfDetail(const ViewCamera& cam);
// The pieces' translucent groups, blended over the view's objects.
void RenderViewTranslucentTrack(int32_t view, float farScale);
// The names of the other human riders the view's rider can see, fading in
// and out by the camera's tag alpha (present/frame/rider_tags.cpp).
void DrawRiderTags(int32_t view);

// The fog colour of a camera with its whitening applied.
void FogColourOfCamera(const ViewCamera& camera, uint8_t out[3]);
// The fog word (multiplier << 16 | offset) for a fog start.
uint32_t FogWordForStart(int32_t fogStart);
// Whether a group's box lies within the far cube around the eye and has a
// corner in front of the eye plane (d is the view direction).
bool TrackGroupVisible(const TrackGroupRecord& group, const float eye[3], const float d[3], int32_t far);

// The object set-up lists (normal and mirrored) and the view passes' static
// lists.
extern GbiCommand* g_ObjectSetupDL;
