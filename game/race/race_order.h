// Race order, finish order and the proximity buckets.
#pragma once

#include <cstdint>

struct BikeRecord;

inline constexpr int kProximityBuckets = 32;
inline constexpr int kFinishEntries = 8;

struct FinishEntry {
    int32_t bike;
    int32_t time;
};

struct FinishOrder {
    FinishEntry entry[kFinishEntries];
    int32_t count;
};

extern FinishOrder g_FinishOrder;

// Bikes by bucket ((progress >> 11) & 31), linked through each bike's bucket
// link.
extern BikeRecord* g_ProximityBuckets[kProximityBuckets];

// Bike indices by position within the lap, ascending.
extern int32_t g_RaceOrderByFraction[8];

// The head of a progress's bucket.
BikeRecord* ProximityBucket(int32_t progress);
// The bucket beside a progress's own when the progress lies within 256 units
// of its edge (before it near the start, after it near the end); else null.
BikeRecord* ProximityNeighbourBucket(int32_t progress16);
BikeRecord* ProximityBucketPrev(int32_t progress);
BikeRecord* ProximityBucketNext(int32_t progress);

// Appends a finishing rider (the table holds one entry per bike at most).
void AppendFinishOrder(int32_t bike, int32_t time);

// Out of the race without a finishing place: blown up before its last line
// (the elimination's finish marker). A rider blown up after riding over its
// last line is out of the race too, but has finished it.
bool RiderEliminated(const BikeRecord& bike);

// A rider's finishing place, 1 for the first: its row in the finish order
// with the eliminated riders before it left out; 0 when it has no row or is
// eliminated itself.
int32_t FinishingPlace(int32_t bike);

// Completes the finish order after the race: every rider who has not
// finished gets a projected time, and the table is sorted (eliminated riders
// last, then by time, riders without a time last of all).
void BuildFinishOrder();

// Refills the buckets from every bike not left out of them; on render ticks.
void RebuildProximityBuckets();
// Recomputes the race positions, the overtakes and the order within the
// lap; on render ticks after the buckets.
void SortRaceOrder();
