// Weapon pickups as the race thread sees them: lists by progress bucket.
#pragma once

#include <cstdint>

struct BikeRecord;
struct TrackObjectRecord;

inline constexpr int kPickupBuckets = 32;

// A pickup; the pickup code owns the rest of the record.
struct PickupRecord {
    PickupRecord* bucketNext;  // next pickup in the same progress bucket
};

// Heads of the pickups by bucket ((progress >> 11) & 31).
extern PickupRecord* g_PickupBuckets[kPickupBuckets];

// The pickup manager; before a track's object stream.
void CreatePickupManager();
// Creator of stream record type 0 -> 40; the stream gives mode -1 (the
// second argument is not read).
uint32_t CreatePickup(TrackObjectRecord* record, int32_t unused, int32_t mode);

// Records the bike as a candidate for the pickup this tick.
void MarkPickupTaken(PickupRecord* pickup, BikeRecord* bike);
