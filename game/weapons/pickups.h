// Weapon pickups: placed by the track's object stream, cycling through the
// icons of their script, collected by human riders who drive through them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "race/cameras.h"
#include "race/collision_mesh.h"
#include "race/cpu_riders.h"
#include "race/track_objects.h"
#include "race/world_objects.h"

struct BikeRecord;

inline constexpr int kPickupBuckets = 32;
inline constexpr int kPickupSlots = 48;  // pickups one manager serves
inline constexpr int kPickupScripts = 75;
inline constexpr uint32_t kPickupRecordLength = 40;

// A pickup's record in the track's object stream (type 0), big-endian in the
// file and swapped in place by CreatePickup. Records lie packed in the
// stream, so the fields are read through TrackObjectS16/S32 at these
// offsets, never through a pointer of this type.
struct PickupPlacement {
    TrackObjectRecord head;  // +0 type 0, +1 route mask
    int16_t angles[3];       // +2 not used by pickups; the first is negated on mirrored tracks
    int32_t position[3];     // +8 x, y, z; x negated on mirrored tracks
    uint16_t unused20[3];    // +20 not used (swapped)
    uint8_t unused26;        // +26
    uint8_t scriptIndex;     // +27 index in g_PickupScripts
    uint16_t appearLap;      // +28 0: from the start; n: once the leading lap count reaches n + 1
    uint16_t firstDelay;     // +30 ticks (placed-start races)
    uint16_t shownPeriod;    // +32 ticks (placed-start races)
    uint16_t hiddenPeriod;   // +34 ticks (placed-start races)
    uint16_t timed;          // +36 non-zero: comes and goes on the two periods
    uint8_t padding[2];      // +38 not swapped
};
static_assert(sizeof(PickupPlacement) == kPickupRecordLength);

enum PickupState : uint16_t {
    kPickupWaiting = 0,
    kPickupIconStep = 1,
    kPickupFlash = 2,
    kPickupReady = 3,
    kPickupTaken = 4,
    kPickupFadingOut = 5,
    kPickupDisabled = 6,
};

// Icon-script entries beyond the weapon types.
inline constexpr uint16_t kScriptRepeat = 0xFFFF;
inline constexpr uint16_t kScriptEnd = 0xFFFE;
inline constexpr uint16_t kScriptJump = 0xFFFD;

struct PickupRecord {
    WorldObject header;
    void* icon;
    void* iconPalette;       // 32 bytes into the icon resource
    CollisionMesh* surface;  // the moving piece it rests on; null: the track or none
    PickupRecord* listNext;
    PickupRecord* bucketNext;  // next pickup in the same progress bucket
    SteerTarget steer;         // its lateral offset on the lane, for riders who steer for it
    float scale;
    int32_t timer;
    uint32_t progress;
    uint16_t state;  // PickupState
    int16_t stepTimer;
    const uint16_t* iconScript;
    int16_t flash;
    int16_t appearLap;
    int16_t firstDelay;
    int16_t shownPeriod;
    int16_t hiddenPeriod;
    int16_t timed;
    int16_t cooldown[8];
    uint16_t slot;
    uint8_t scriptIndex;
    uint8_t spare;
    uint8_t colour[3];
    float local[3];  // the point in the space of the piece it rests on
};

struct PickupManager {
    WorldObject header;
    PickupRecord* list;
    int32_t count;
    int32_t candidates;
    uint32_t candidateFlag[kPickupSlots];
    uint32_t candidateMask[kPickupSlots];
    int32_t spin;
    int32_t bob;
    int32_t bobStep;
    int32_t scrollA;
    int32_t scrollB;
    int32_t angle;
};

// Heads of the pickups by bucket ((progress >> 11) & 31).
extern PickupRecord* g_PickupBuckets[kPickupBuckets];
extern PickupManager* g_PickupManager;
extern const uint16_t* const g_PickupScripts[kPickupScripts];
extern const uint16_t g_CheatPickupScript[];

// The pickup manager; before a track's object stream.
void CreatePickupManager();
// Creator of stream record type 0 -> 40; the stream gives mode -1 (the
// second argument is not read).
uint32_t CreatePickup(TrackObjectRecord* record, int32_t unused, int32_t mode);
// Records the bike as a candidate for the pickup this tick.
void MarkPickupTaken(PickupRecord* pickup, BikeRecord* bike);
// The pickup's point now: carried by the moving piece it rests on.
void PickupPoint(const PickupRecord* pickup, float out[3]);

void SettlePickup(WorldObject* object, WorldObject* previous);
void UpdatePickupManager(WorldObject* object, WorldObject* previous);
void DrawPickup(ViewCamera* camera, WorldObject* object, uint32_t parity);
// Appends the pickup to the manager's list; false when the list is full.
bool RegisterPickup(PickupRecord* pickup);
void UnlinkPickupBucket(PickupRecord* pickup);
