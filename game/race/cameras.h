// The cameras of the race views.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "race/object_pool.h"
#include "race/track_tracker.h"

struct BikeRecord;
struct SpecialObject;

inline constexpr int kMaxViews = 4;
inline constexpr int kMaxViewCameras = kMaxViews + 1;  // the views, then the inset camera

// The fields the race core uses; the camera code owns the rest of the record.
struct ViewCamera {
    float eye[3];
    float target[3];
    float up[3];
    float eyeVelocity[3];
    int32_t farDistance;  // 6000 by default
    int32_t nearValue;    // 920 by default
    int32_t visible;      // 1 by default
    float extraOffset[3];
    BikeRecord* followedBike;
    uint8_t markerFlagA[8];
    uint8_t markerFlagB[8];
    int32_t markerShownTicks[8];
    int32_t markerHiddenTicks[8];
    uint8_t markerFade[8];
    // The brightest flash burst in sight: its id (-1 none), squared distance
    // and intensity 0..255; the set-up gives -1, 2147483648.0, 0.
    int32_t flashObjectId;
    float flashDistanceSq;
    int32_t flashIntensity;
    // Three words the set-up gives (kept), (kept), 0.
    int32_t markerWord3;
    int32_t markerWord4;
    int32_t markerWord5;
    float fieldOfView;
    TrackTracker tracker;
    uint32_t fogWord;  // first of the fog fields, 255 at set-up
    uint32_t mode;     // camera mode 0..13
    // 1: the next update snaps. While non-zero the view also shows no lens
    // flares, swarms or animated track objects.
    uint32_t cut;
    uint32_t scratch;
    float lookAheadDirection[3];
    float lookAheadWeight;
    float zoom;  // -1.0..1.0
    float forward[3];
    float eyeOffset[3];
    uint32_t pauseWord;
    uint32_t pauseWord2;
    float clearance;  // 500 by default
    float rangeScale;
    int32_t blend;  // 0..256, ramped by the camera code; the sounds heard from the view read it
    // What the view passes read and store. nearValue above is the fog start.
    uint8_t fogColour[3];
    // The shade ramp 0..256 of the track's flagged sections: the view's fog
    // turns this far towards white (255 and above: white).
    int32_t fogWhitening;
    uint32_t fixedLens;  // non-zero: no speed widening, wide aspect
    uint32_t mirrored;
    // The environment the track's sections give the view: the slots of the
    // backdrop and of the cloud grid and how strongly each is shown.
    uint8_t backdropSlot;
    uint8_t backdropAlpha;
    uint8_t gridSlot;
    uint8_t gridAlpha;
    float farFactor;
    float effectiveFov;
    uint16_t perspNorm;
    Mtx viewProjection[2];  // one per frame parity
    int32_t indicatorFade;  // 0..255, the HUD's track-ahead arrow
};

extern ViewCamera g_ViewCameras[kMaxViewCameras];
// The high view's distance behind and above the bike, shared by every camera.
extern float g_HighViewBack;
extern float g_HighViewHeight;
// The race cheat bit that puts every chase camera in the high view.
inline constexpr uint32_t kHighViewCheat = 8;
// The race cheat bit that pulls the human riders' chase cameras farther back.
inline constexpr uint32_t kFarChaseCheat = 0x400;

extern int32_t g_NumViews;    // views on screen
extern int32_t g_NumCameras;  // views plus the inset camera when there is one

// A cut-away request for the inset camera of one-player races.
struct CameraEvent {
    SpecialObjectRef object;      // or none
    int32_t key;                  // the poster's own key, 0 with an object
    const TrackTracker* tracker;  // copied into the inset camera while the poster lives, or null
    int32_t type;                 // camera mode 7..13
    int32_t hold;                 // ticks left; -1 until ended; 0 = slot free
    int32_t postTick;             // g_FrameCounter when posted
};

inline constexpr int kNumCameraEvents = 6;

extern CameraEvent g_CameraEvents[kNumCameraEvents];
extern int32_t g_CameraEventShown;            // slot shown; -1 none, -2 look-back, -3 profile cut-away
extern SpecialObjectRef g_CameraEventObject;  // the shown event's object
// The size of the camera-event inset, 0..1.0, which the frame renderer draws
// it at: the event logic grows it while an event shows and shrinks it after.
extern float g_InsetScale;

// Per-tick smoothing: value × (1 - w) + target × w with w = min(ticks × k, 1).
float CameraSmooth(float value, float target, int32_t ticks, float k);

// One camera update; cut = 1 snaps instead of smoothing.
void UpdateCamera(ViewCamera* camera, int32_t cut);
// The rider marker counts and fades, at the start of every update.
void UpdateRiderMarkers(ViewCamera* camera);

// The smallest section clearance within about 20 sections along the camera's
// forward vector (500 when there is none smaller).
int32_t CameraGroundClearance(const ViewCamera* camera);

void ClearCameraEvents();
int32_t CameraEventPriority(int32_t type);
// Picks the camera event the inset shows; once per logic tick.
void ChooseCameraEvent();
void PostObjectCameraEvent(const BikeRecord* bike, SpecialObject* object, const TrackTracker* tracker);
void PostCameraEvent(const BikeRecord* bike, int32_t key, const TrackTracker* tracker, int32_t type);
// Lets the camera event of a special object run out; when the pool takes the
// object back.
void EndObjectCameraEvent(SpecialObject* object);
void EndCameraEvent(int32_t key);

// What the inset camera asks of a special object it films, answered by the
// kind that owns the payload: the vector it moves or faces along, and its
// place on the track as three section words (marker, then the two lanes).
struct SpecialObjectCameraInfo {
    float direction[3];
    int16_t sections[3];
};
using SpecialObjectCameraQuery = bool (*)(const SpecialObject* object, SpecialObjectCameraInfo* info);
inline constexpr int kCameraQueryKinds = 64;
// Registers the query of one object kind (kinds at or above kCameraQueryKinds
// are ignored); a kind without one is filmed without a direction.
void SetSpecialObjectCameraQuery(uint16_t kind, SpecialObjectCameraQuery query);
