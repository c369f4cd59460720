#include "race/race_order.h"

#include <utility>

#include "race/bike_record.h"

FinishOrder g_FinishOrder;
BikeRecord* g_ProximityBuckets[kProximityBuckets];

void AppendFinishOrder(int32_t bike, int32_t time)
{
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
        BikeRecord*& head = g_ProximityBuckets[(bike.tracker.progress >> 11) & 31];
        bike.bucketNext = head;
        head = &bike;
    }
}

int32_t g_RaceOrderByFraction[8];

BikeRecord* ProximityBucket(int32_t progress)
{
    return g_ProximityBuckets[(progress >> 11) & 31];
}

BikeRecord* ProximityNeighbourBucket(int32_t progress16)
{
    int32_t low = static_cast<int16_t>(progress16 & 0xFFFF);
    int32_t within = low & 0x7FF;
    if (within < 256)
        return g_ProximityBuckets[((low >> 11) - 1) & 31];
    if (within > 1792)
        return g_ProximityBuckets[((low >> 11) + 1) & 31];
    return nullptr;
}

BikeRecord* ProximityBucketPrev(int32_t progress)
{
    return g_ProximityBuckets[((progress >> 11) - 1) & 31];
}

BikeRecord* ProximityBucketNext(int32_t progress)
{
    return g_ProximityBuckets[((progress >> 11) + 1) & 31];
}

void SortRaceOrder()
{
    int32_t count = g_NumBikes < kMaxBikes ? g_NumBikes : kMaxBikes;
    int32_t byProgress[kMaxBikes];
    int32_t keyA[kMaxBikes], keyB[kMaxBikes];
    for (int32_t i = 0; i < count; ++i) {
        bool out = g_Bikes[i].raceState == kRaceStateOut;
        keyA[i] = out ? 0 : g_Bikes[i].tracker.progress;
        keyB[i] = out ? 0 : g_Bikes[i].tracker.progress & 0xFFFF;
        byProgress[i] = i;
        g_RaceOrderByFraction[i] = i;
    }
    // The keys travel with their lists; equal keys never swap, so ties keep
    // index order.
    int32_t fractionKey[kMaxBikes];
    for (int32_t i = 0; i < count; ++i)
        fractionKey[i] = keyB[i];
    for (int32_t pass = 0; pass < count - 1; ++pass) {
        for (int32_t j = 0; j < count - 1 - pass; ++j) {
            if (keyA[j] < keyA[j + 1]) {
                std::swap(keyA[j], keyA[j + 1]);
                std::swap(byProgress[j], byProgress[j + 1]);
            }
            if (fractionKey[j] > fractionKey[j + 1]) {
                std::swap(fractionKey[j], fractionKey[j + 1]);
                std::swap(g_RaceOrderByFraction[j], g_RaceOrderByFraction[j + 1]);
            }
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        BikeRecord& bike = g_Bikes[byProgress[i]];
        if (bike.racePosition > i + 1)
            ++bike.overtakes;
        bike.racePosition = i + 1;
        g_Bikes[g_RaceOrderByFraction[i]].lapFractionRank = i;
    }
}
