// The special-object pool.
//
// Short-lived typed objects (blasts, trails, flashes, rider snapshots,
// launched objects) come from a fixed pool of 25 records rather than from the
// arena, so they can be recycled during a race. A record is either free (on
// the free list, kind kSpecialObjectFree) or active (on the active list) from
// its allocation until its update sets g_SpecialObjectKill; the pool is
// rebuilt whenever a track's objects load.
//
// The world object passes update and draw the active records: every tick each
// one's view mask is cleared and its update called (its update usually ends
// with ComputeSpecialObjectViewMask), and each view draws the records whose
// bit it finds set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "race/world_objects.h"

struct ViewCamera;
struct SpecialObject;

inline constexpr int kSpecialObjects = 25;
inline constexpr uint16_t kSpecialObjectFree = 0xFFFF;
inline constexpr uint32_t kSpecialObjectPayloadBytes = 668;

using SpecialObjectUpdate = void (*)(SpecialObject* object, SpecialObject* previous);
using SpecialObjectDraw = void (*)(ViewCamera* camera, SpecialObject* object, uint32_t parity);

// Flags 1, 2, 4 and 8 mean what they mean for a WorldObject.
struct alignas(16) SpecialObject {
    uint8_t payload[kSpecialObjectPayloadBytes];  // the kind's own fields
    float position[3];
    uint32_t deferredList;  // console address of the list its draw wrote, when flag 1 is set
    uint16_t flags;
    uint16_t kind;  // kSpecialObjectFree while on the free list
    SpecialObject* next;
    SpecialObjectUpdate update;
    SpecialObjectDraw draw;
    uint32_t sound;     // attached sound, 0 = none
    uint32_t viewMask;  // bit v: seen by view v
    float radius;
    uint16_t generation;  // moves on each time the pool takes the record back
};

// The poisoned part of a free record: its payload and position.
inline constexpr size_t kSpecialObjectPoisonedBytes = kSpecialObjectPayloadBytes + 3 * sizeof(float);
static_assert(kSpecialObjectPoisonedBytes % 8 == 0);

// A follower's hold on a special object: its slot and the generation it had.
struct SpecialObjectRef {
    int16_t slot = -1;  // -1: none
    uint16_t generation = 0;
};

// The payload seen as a kind's own record.
template <typename T> T* SpecialObjectPayload(SpecialObject* object)
{
    static_assert(sizeof(T) <= kSpecialObjectPayloadBytes && alignof(T) <= 16);
    return reinterpret_cast<T*>(object->payload);
}

extern SpecialObject g_SpecialObjectPool[kSpecialObjects];
extern SpecialObject* g_FreeSpecialObjects;    // free-list head
extern SpecialObject* g_ActiveSpecialObjects;  // active-list head
extern int32_t g_FreeSpecialObjectCount;
extern int32_t g_SpecialObjectKill;  // set during an update: the record goes back to the pool

// Puts all 25 records on the free list in order and empties the active list.
void InitSpecialObjectPool();

// A record of the kind pushed at the head of the active list, with flags,
// deferred list, sound, view mask and radius cleared; null when the pool is
// empty (the creator then creates nothing).
SpecialObject* AllocSpecialObject(uint16_t kind);
// The same, linked second in the active list, after its current head.
SpecialObject* AllocSpecialObjectAfterHead(uint16_t kind);

// A hold on the record (none for null) and the record it holds, or null once
// that record has gone back to the pool, whoever has the slot now.
SpecialObjectRef SpecialObjectRefOf(const SpecialObject* object);
SpecialObject* ResolveSpecialObject(SpecialObjectRef ref);

// The per-tick pass over the active records; run by UpdateWorldObjects.
void UpdateSpecialObjects();

// Sets the bits of the cameras that see the object, after clearing them.
void ComputeSpecialObjectViewMask(SpecialObject* object);

// An update callback that ends the object: the pool takes it back after the
// call, and its attached sound stops.
void KillSpecialObject(SpecialObject* object, SpecialObject* previous);
