// The time-trial ghost: the best lap so far, recorded from bike 0 every 8
// ticks and replayed as a translucent bike while the next lap is recorded.
#pragma once

#include <cstdint>

#include "race/track_tracker.h"

struct ViewCamera;

inline constexpr int32_t kGhostMaxSamples = 675;
inline constexpr int32_t kGhostStep = 8;

struct GhostSample {
    uint32_t motion;  // x bits 22-31, y 12-21, z 2-11: signed units per tick
    uint16_t dirA;    // x bits 11-15, y 6-10, z 1-5: signed unit component × 15
    uint16_t dirB;
};
static_assert(sizeof(GhostSample) == 8);

// Native in memory; big-endian where stored (the save data and the data files).
struct GhostRecord {
    uint8_t track;
    uint8_t variant;
    uint16_t unused;
    int32_t active;       // being recorded, or holding a lap being replayed
    int32_t sampleCount;  // 0..kGhostMaxSamples
    int32_t lapTime;      // ticks, lower is better
    float startPosition[3];
    float position[3];
    float dirA[3];  // forward
    float dirB[3];  // up
    TrackTracker tracker;
    TrackTracker startTracker;
    GhostSample samples[kGhostMaxSamples];
    uint8_t tail[64];
};
static_assert(sizeof(GhostRecord) == 5800);

// What a view needs to draw the ghost.
struct GhostDrawInfo {
    float position[3];
    float dirA[3];
    float dirB[3];
    int32_t riderCharacter;  // < 0: the bike model alone
    uint8_t tint[3];
};

// Sets the ghost up at race set-up (acts in time trial only).
void SetupGhost();
// Advances the ghost on render ticks (acts in time trial only).
void UpdateGhost();
// One tick of recording and replay for bike 0's interpolated state.
void RecordGhostSample(int32_t progress, const float back[3], const float front[3], const float up[3]);
// Converts a stored record to native order in place; the sample count is
// held to kGhostMaxSamples first. Returns 0 when the record cannot be used
// (its tracker indices lie outside the loaded track).
int32_t SwapGhostRecord(GhostRecord* record);
// The same conversion back to stored order.
void UnswapGhostRecord(GhostRecord* record);
// 1 with the ghost's tracker progress in *out while a ghost races.
int32_t GetGhostProgress(int32_t* out);
// 1 with the player's time behind (positive) or ahead of the ghost in ticks.
int32_t GetGhostTimeDiff(int32_t* out);
// After a time trial: a handle holding the stored form of the lap replayed
// last, or 0.
uint16_t KeepNewGhost();
// The same for a lap record kept elsewhere (whatever its active flag).
uint16_t KeepGhostLap(const GhostRecord& lap);
// 1 with the ghost's blended pose when it is to be drawn.
int32_t GetGhostDrawInfo(GhostDrawInfo* out);
// Draws the ghost into one view.
void DrawGhost(ViewCamera* camera);

// The two buffers (tests and the HUD read them).
extern GhostRecord* g_GhostRecording;
extern GhostRecord* g_GhostPlayback;
extern int32_t g_GhostPresent;
extern int32_t g_GhostRiderCharacter;
// 1 on the courses whose built-in ghost races without the timing display.
extern int32_t g_GhostNoTimingDisplay;
