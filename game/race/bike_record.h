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

#include "common/gbi_types.h"
#include "present/present.h"
#include "race/track_tracker.h"

struct BikeModelRoot;
struct BikeTypeRecord;
struct ViewCamera;
struct WeaponLauncher;
struct WorldObject;

inline constexpr int kMaxBikes = 8;

// A link of a bike to a place on the track, kept for the restart logic:
// six words 0, then -1, 0, -1 when cleared.
struct TrackerLink {
    int32_t words[9];
};
static_assert(sizeof(TrackerLink) == 36);

enum RaceState : int32_t {
    kRaceStateHuman = 0,       // a human racing
    kRaceStateComputer = 1,    // a computer rider
    kRaceStateTarget = 3,      // a challenge target
    kRaceStateKnockedOut = 4,  // counting down to its explosion
    kRaceStateOut = 5,         // out of the race (finished and shown, or blown up)
};

struct BikeRecord {
    float position[3];
    const BikeModelRoot* model;  // null for an unused slot; a rider's is its character record
    float frontPoint[3];
    float frontPointPrev[3];
    float backPoint[3];
    float backPointPrev[3];
    float up[3];
    int32_t modelIndex;
    float velocity[3];
    float speed;
    const BikeTypeRecord* bikeType;
    ObjectLights lights;  // one Lights7 block per frame parity
    int32_t lapStartTime;
    float skillFactor;  // computer riders: 1.0 - 0.1 × index among them
    float energy;       // knocked out once no longer above 0
    uint16_t entityType;
    float forward[3];
    float motion[3];  // for positional sound and the wreck's blast
    // What the sounds read besides: the rider update keeps them.
    float soundBarrier;       // deafness, 0 hears normally .. 1 deaf; scales what the bike's view hears
    int32_t throttle;         // 1 while the throttle drives the bike
    float boostLevel;         // engine boost
    int32_t collisionResult;  // surface of the last contact; the idle engine layer sounds on 0, 1 and 14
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

    // Set when the bike is placed on the track (PlaceRider); the rider
    // update, the restart logic and the weapons give these their meaning.
    Mtx orientation;          // basis of the placing direction and up
    float upSmoothed[3];      // (0, 1, 0) at placement, like up
    float upGoal[3];          // (0, 1, 0) at placement, like up
    float axis[3];            // unit vector from the back point to the front point
    float wheelbase;          // distance between the two points
    float gravity[3];         // (0, -0.7, 0) at placement
    float heading[3];         // unit front-minus-back direction
    float wheelHeading[3];    // the same at placement
    float side[3];            // unit heading x up
    int32_t noneIndex[3];     // -1: no index yet
    int32_t pairFlag;         // 1: one bike of a pair
    int32_t counterPair[2];   // 6, 6 for a pair; else 3, 3, or 1, 1 in time trial
    uint16_t sectionList[8];  // 0xFFFF: none
    int32_t slots[7];         // -1: empty
    int32_t timer;            // 10800 ticks in game mode 4
    float scale;              // 1.0
    int32_t restartHold;      // 1020 at placement
    TrackerLink trackerLinks[4];

    // Weapon fields.
    int32_t weaponObjectsMade;  // the launcher and glow exist (made once per bike)
    WeaponLauncher* launcher;
    WorldObject* chargeGlow;
    int32_t heldWeapon;     // 60: none held
    int32_t weaponRequest;  // -1: none
    int32_t fireLatch;
    float chargeEnergy;
    float shieldEnergy;
    int32_t fadeLevel;
    int32_t stunTime;
    int32_t weaponActiveHold;
    int32_t weaponReleaseCount;

    // Race order, rebuilt every rendered frame.
    int32_t racePosition;     // 1-based place by progress
    int32_t overtakes;        // places gained since the start
    int32_t lapFractionRank;  // 0-based place by position within the lap
};

extern BikeRecord g_Bikes[kMaxBikes];
extern int32_t g_NumBikes;
extern int32_t g_NumPlayers;
