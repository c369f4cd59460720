// The track's animated set pieces: keyframe animations placed in four tracks
// that start when the player's bike comes within range on chosen laps, play
// once or loop, and are drawn in each view by the scene renderer.
#pragma once

#include <cstdint>

#include "world/scenes/keyframe_player.h"

struct ViewCamera;

struct TrackAnimRow {
    uint32_t resource;  // in the track's bank
    int32_t track;
    uint8_t routeMask;  // applies when it shares a bit with g_RouteMask
    uint8_t maxViews;   // applies up to this many views
    uint8_t lapMask;    // bit n: laps whose (lap - 1) mod 3 is n
    uint8_t loop;       // 1: loops and starts playing at once
    float rangeFactor;  // of the view's far distance
    float farLimit;     // far cull distance when beyond the view's far + 500
};

inline constexpr int kTrackAnimRows = 13;
extern const TrackAnimRow kTrackAnimTable[kTrackAnimRows];

struct TrackAnimObject {
    AnimInstance anim;
    const TrackAnimRow* row;
    const void* data;
    uint32_t playing;
    int32_t lastTriggered;  // g_FrameCounter of the last trigger
    int32_t lastUpdate;
    int32_t lastLap;  // last lap that triggered it
    uint32_t firstModelSlot;
    float triggerPoint[3];
    TrackAnimObject* next;
};

// The animated objects of this race, newest first; null when the track has
// none.
extern TrackAnimObject* g_TrackAnimList;

// Builds the track's animated objects; at race set-up.
void TrackAnimsCreate(int32_t track);

// Advances them; once per rendered race frame.
void TrackAnimsUpdate();

// Draws them in a view and tests their triggers; by the view's object pass.
void TrackAnimsDrawView(ViewCamera* view);
