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
#include "present/lighting/object_lights.h"
#include "race/collision.h"
#include "race/track_tracker.h"

struct BikeModelRoot;
// The bike record's name for the model root it points at (race/race_world.h).
using BikeModelRecord = BikeModelRoot;
struct BikeTypeRecord;
struct SteerTarget;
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

// The finish marker of a rider blown up before it finished.
inline constexpr int32_t kEliminatedMarker = 255;

struct BikeRecord {
    float position[3];
    const BikeModelRecord* model;  // null for an unused slot; a rider's is its character record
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
    // The rider's one energy, 0 to 100, full at placement: the weapons and
    // the shield call it shieldEnergy. Hits and damaging ground lower it, the
    // shield pads and challenge kills restore it, the gauge and the results
    // read it, and the rider is knocked out once it is no longer above 0.
    // reading: one field under two names, not two fields: apart it would be a
    // shield nothing reads beside an energy nothing lowers.
    float energy;
    uint16_t entityType;
    float forward[3];
    float motion[3];  // for positional sound and the wreck's blast
    // What the sounds read besides: the rider update keeps them.
    int32_t collisionResult;  // surface of the last contact; the idle engine layer sounds on 0, 1 and 14
    TrackTracker tracker;
    int32_t computerDriven;  // 1 once a human has finished: the computer drives its bike from then on
    int32_t finishTime;
    int32_t finishMarker;  // kEliminatedMarker after an elimination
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
    int32_t outOfBuckets;  // 1: left out of the proximity buckets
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
    int32_t counterPair[2];   // boost count first: 6, 6 for a pair; else 3, 3, or 1, 1 in time trial
    uint16_t sectionList[8];  // 0xFFFF: none
    int32_t slots[7];         // boost slot countdowns, -1: unused (the rider update uses six)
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
    int32_t rearFire;  // non-zero: the charge gun's discharge also fires a shot backwards
    int32_t fadeLevel;
    int32_t stunTime;       // weapons refused for this many ticks from stunStartTime
    int32_t stunStartTime;  // g_FrameCounter when the static pulse last caught the bike
    int32_t hitStun;        // a blast's stun, one less each tick down to 0
    int32_t weaponActiveHold;
    int32_t weaponReleaseCount;
    int32_t lastWeapon;       // held before the last ClearHeldWeapon
    int32_t weaponAmmo;       // uses left of the held weapon
    uint32_t weaponFireTime;  // g_FrameCounter of the last firing
    int32_t bikeState;        // 6: invulnerable
    int32_t pendingHitFlag;   // a hit impulse waits for the shield
    float damageFactor;       // shield cost per unit of hit strength
    int32_t hitTimer;         // 10 after every weapon hit
    int32_t lastVoiceTime;    // g_FrameCounter of the last hit voice
    int32_t decoyMark;        // -1 a decoy is out, -2 it asks for the second stage, else progress
    int32_t chargeWarnTime;   // g_FrameCounter of the last empty-charge warning
    int32_t hitHandlerHold;   // 60 after every hit, pad or damaging ground the shield handles

    // The start: the marker the weapons keep on the bike.
    WorldObject* marker;

    // Race order, rebuilt every rendered frame.
    int32_t racePosition;     // 1-based place by progress
    int32_t overtakes;        // places gained since the start
    int32_t lapFractionRank;  // 0-based place by position within the lap

    // Two-point motion (rider update and chassis alignment). The forward
    // axis is `axis`, the wheel heading `wheelHeading`, the average velocity
    // `velocity`; `heading` is kept equal to the forward axis.
    float frontVelocity[3];
    float backVelocity[3];
    float frontBody[3];  // body points on their springs above the wheels
    float backBody[3];
    float frontBodyVelocity[3];
    float backBodyVelocity[3];
    float frontSpringAxis[3];  // spring axis of the previous step
    float backSpringAxis[3];
    float axle[3];        // unit axis between the wheel centres
    float leanOffset[3];  // smoothed lean of the up vector
    float revLevel;
    float wheelAngle;       // 0..65536
    float boostLevel;       // engine boost
    float wobble;           // counts down by 1 per update
    int32_t pendingTicks;   // ticks since the last update
    CollisionHit frontHit;  // contact of this tick, or held for up to 20 ticks
    CollisionHit backHit;
    CollisionHit frontHitSaved;
    CollisionHit backHitSaved;
    int32_t frontHold;  // ticks the saved contact still counts
    int32_t backHold;
    // The way the sparks a wheel throws on a sparking surface fly, negated.
    float sparkDirection[3];
    int32_t pushTimer;   // lateral friction is off while non-zero
    float soundBarrier;  // deafness, 0 hears normally .. 1 deaf; scales what the bike's view hears
    int32_t throttle;    // 1 while the throttle drives the bike
    int32_t started;     // the first racing tick has run
    int32_t snapshotFlag;
    int32_t snapshotState;  // 0..3
    uint32_t skidSound;     // loop id of the skid sound, 0 = none
    float skidVolume;
    float skidPitch;
    int32_t lastImpactSound;  // g_FrameCounter of the last crash or shove sound
    float condition;
    float thrustFactor;  // 1 plus this tick's slipstream
    // 1 boost, 2 weapon, 4 damaging ground, 8 hit, 0x10 pickup, 0x20/0x40 lap
    // marks, 0x80 sound barrier (values, see bike_hits.cpp).
    uint32_t actionFlags;
    int32_t stuckHold;
    int32_t stuckCount;
    int32_t shoveExempt;
    int32_t barrierActive;  // a weapon barrier pushes the bike
    float barrierEnds[2][3];
    float barrierPush[3];
    float pendingHit[3];  // stored by the weapons' hit impulse
    int32_t hitTick;

    // Laps.
    int32_t lapsCounted;  // highest lap counted; a lap backed over is not counted twice
    int32_t bestLap;      // 0: none yet
    int32_t lapTimes[8];
    int32_t flashCounter;

    // The coloured veil over the rider's view: held, then faded.
    float viewFlashStrength;  // 0..1
    float viewFlashHold;      // whole ticks
    uint8_t viewFlashColour[4];

    // Computer riders.
    int32_t recoveryDirection;  // -1, 0, 1
    int32_t rivalCountdown;
    int32_t attackFlag;
    int32_t fireDelay;
    int32_t passSide;  // -1, 0, 1
    int32_t weaponCountdown;
    int32_t targetCount;
    float targetKey[4];
    const SteerTarget* targets[4];  // registered by the objects the rider steers for
    float effectLevel;
    uint8_t effectBytes[3];

    // Four-point chassis step.
    float axlePoints[2][3];  // front axle A0, rear axle A1
    float secondAxis[3];
    float velocityCopy[3];
    int32_t contactState;    // 0 in contact, -1 airborne
    int32_t contactCounter;  // 10 on a tick with ground contact, then down to 0
    int32_t accelHeld;

    // The rider character's animation, chosen each tick.
    int32_t riderAnimation;      // 0..7 in the animation bank
    int32_t riderAnimationTime;  // 8.8 frames
    int32_t lastCueTick;         // g_FrameCounter of the last jump voice

    // What the results read besides the laps.
    int32_t raceScore;    // added to the place points; the score run's score
    uint32_t bonusFlags;  // 0x1, 0x4 clear and 0x80 set each earn a series point

    // What the HUD reads and keeps.
    int32_t hudOff;          // non-zero: no HUD for this bike
    int32_t recordFlash;     // countdown of the record flash, run down with the lap flash
    int32_t displayedSpeed;  // written by the HUD layout; a computer rider's is kept as it stands
    float secondMeter;       // the second plain bar beside the energy

    // 255 while the re-placement effect holds the bike, 0 once it lets go
    // (the riders' draw does not read it).
    int32_t hideLevel;

    // The lamps: how hard they are driven (0..1), full beam, and a dimming
    // of what is drawn (0..255).
    float lampDrive;
    uint32_t fullBeam;
    int32_t lampDimming;

    // 0: drawn by its bike model or as a rider character; 1: a placed
    // start's rider, drawn from its chassis record when that carries a rider
    // model (a rider character stays a character, drawn fainter).
    uint32_t modelKind;
};

extern BikeRecord g_Bikes[kMaxBikes];
extern int32_t g_NumBikes;
extern int32_t g_NumPlayers;
