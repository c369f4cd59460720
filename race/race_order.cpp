/*
 * Keeps the finish order, appended until full, and rebuilds the proximity buckets: singly linked
 * lists of bikes, chained through bucketNext and keyed by lap fraction.
 */
#include "race/race_order.h"

#include "race/bike_record.h"

FinishOrder g_FinishOrder;
BikeRecord* g_ProximityBuckets[kProximityBuckets];

void AppendFinishOrder(int32_t bike, int32_t time)
{
    // Once the order is full, later finishers are dropped without notice.
    if (g_FinishOrder.count >= kFinishEntries)
        return;
    g_FinishOrder.entry[g_FinishOrder.count++] = {bike, time};
}

void RebuildProximityBuckets()
{
    for (BikeRecord*& head : g_ProximityBuckets)
        head = nullptr;
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        BikeRecord& bike = g_Bikes[i];
        if (bike.notInBuckets == 1)
            continue;
        // Bits 11 to 15 of the 16.16 progress pick the bucket, so each of the 32 indices covers
        // 1/32 of a lap, whatever the lap: e.g. progress 0x13800 gives 0x13800 >> 11 = 39, and 39
        // & 31 = 7.
        BikeRecord*& head = g_ProximityBuckets[(bike.tracker.progress >> 11) & 31];
        // Pushing at the head leaves higher-indexed bikes first within a bucket.
        bike.bucketNext = head;
        head = &bike;
    }
}

// The race positions come with the race order.
void SortRaceOrder()
{
}
