// The bike record: one rider's bike in a race.
//
// g_Bikes holds eight, indexed by rider; the first g_NumBikes are in use, the
// humans first (below g_NumPlayers), then the computer riders or challenge
// targets. An unused slot has no model. The record lives only in memory and is
// sized by the compiler; the fields here are those the race core uses, and
// the rider dynamics, chassis step, cameras, weapons and presentation add
// theirs as they come.
#pragma once

#include <cstdint>

#include "present/lighting/object_lights.h"
#include "race/track_tracker.h"

struct BikeModelRecord;
struct BikeTypeRecord;
struct ViewCamera;

inline constexpr int kMaxBikes = 8;

enum RaceState : int32_t {
    kRaceStateHuman = 0,       // a human racing
    kRaceStateComputer = 1,    // a computer rider
    kRaceStateTarget = 3,      // a challenge target
    kRaceStateKnockedOut = 4,  // counting down to its explosion
    kRaceStateOut = 5,         // out of the race (finished and shown, or blown up)
};

struct BikeRecord {
    float position[3];
    const BikeModelRecord* model;  // null for an unused slot
    float frontPoint[3];
    float frontPointPrev[3];
    float backPoint[3];
    float backPointPrev[3];
    float up[3];
    int32_t modelIndex;
    float velocity[3];
    float speed;
    const BikeTypeRecord* bikeType;
    Lights7 lights[2];  // one per frame parity
    int32_t lapStartTime;
    float skillFactor;  // computer riders: 1.0 - 0.1 × index among them
    float energy;       // knocked out once no longer above 0
    uint16_t entityType;
    float forward[3];
    float motion[3];  // for positional sound and the wreck's blast
    TrackTracker tracker;
    int32_t finished;  // a finished human's bike is driven by the computer
    int32_t finishTime;
    int32_t finishMarker;  // 255 after an elimination
    int32_t lastLapTime;
    int32_t knockOutCounter;  // 0..255 while knocked out
    int32_t playerIndex;
    ViewCamera* camera;  // the rider's own camera, or null
    int32_t companion;   // cleared after a tick in which the bike was not touched
    int32_t touched;
    int32_t forcedCamera;
    float forwardSpeed;
    int32_t raceState;  // RaceState
    uint16_t setupCleared;
    int32_t notInBuckets;  // 1: left out of the proximity buckets
    int32_t hurryWait;     // ticks a finished human is shown before the race may end
    int32_t chassisMode;   // 1: the four-point chassis step; 0: the two-point rider update
    BikeRecord* bucketNext;
};

extern BikeRecord g_Bikes[kMaxBikes];
extern int32_t g_NumBikes;
extern int32_t g_NumPlayers;
