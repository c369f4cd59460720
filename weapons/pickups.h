// Weapon pickups as the race thread sees them: lists by progress bucket.
#pragma once

struct BikeRecord;

inline constexpr int kPickupBuckets = 32;

// A pickup; the pickup code owns the rest of the record.
struct PickupRecord {
    PickupRecord* bucketNext;  // next pickup in the same progress bucket
};

// Heads of the pickups by bucket ((progress >> 11) & 31).
extern PickupRecord* g_PickupBuckets[kPickupBuckets];

// Records the bike as a candidate for the pickup this tick.
void MarkPickupTaken(PickupRecord* pickup, BikeRecord* bike);
