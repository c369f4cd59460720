#include "race/race_order.h"

#include <algorithm>
#include <utility>

#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"

FinishOrder g_FinishOrder;
BikeRecord* g_ProximityBuckets[kProximityBuckets];

void AppendFinishOrder(int32_t bike, int32_t time)
{
    if (g_FinishOrder.count >= kFinishEntries)
        return;
    g_FinishOrder.entry[g_FinishOrder.count++] = {bike, time};
}

bool RiderEliminated(const BikeRecord& bike)
{
    return bike.raceState == kRaceStateOut && bike.finishMarker == kEliminatedMarker;
}

int32_t FinishingPlace(int32_t bike)
{
    if (bike < 0 || bike >= kMaxBikes || RiderEliminated(g_Bikes[bike]))
        return 0;
    const int32_t n = std::clamp(g_FinishOrder.count, 0, kFinishEntries);
    int32_t place = 1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t rider = g_FinishOrder.entry[i].bike;
        if (rider == bike)
            return place;
        if (rider < 0 || rider >= kMaxBikes || !RiderEliminated(g_Bikes[rider]))
            ++place;
    }
    return 0;
}

void RebuildProximityBuckets()
{
    for (BikeRecord*& head : g_ProximityBuckets)
        head = nullptr;
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        BikeRecord& bike = g_Bikes[i];
        if (bike.outOfBuckets == 1)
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

namespace {

constexpr int32_t kLapTimeSlots = 8;

// mended: a rider out of the race sorts last and loses its time only when it
// was eliminated; one blown up after riding over its last line keeps the row
// and the time its finish gave it, the place its badge showed.
bool IsOut(const FinishEntry& e)
{
    return e.bike >= 0 && e.bike < kMaxBikes && RiderEliminated(g_Bikes[e.bike]);
}

// True when a belongs after b.
bool After(const FinishEntry& a, const FinishEntry& b)
{
    bool outA = IsOut(a), outB = IsOut(b);
    if (outA != outB)
        return outA;
    if (outA)
        return a.time < b.time;  // of two riders out, the later time goes first
    if ((a.time < 0) != (b.time < 0))
        return a.time < 0;
    return a.time > b.time;
}

void ProjectUnfinished(int32_t bike, int32_t now)
{
    BikeRecord& b = g_Bikes[bike];
    int32_t progress = b.tracker.progress;
    float laps = static_cast<float>(progress - 0x10000);
    int32_t lapTime = -1, raceTime = -1;
    // mended: a rider who has not yet finished a lap (laps done 0 or less)
    // gets no time instead of a division by zero.
    if (laps > 0.0f && b.raceState != kRaceStateOut && bike >= g_HumanCount) {
        double perLap = static_cast<double>(now) / laps * 65536.0;
        lapTime = static_cast<int32_t>(perLap);
        raceTime = static_cast<int32_t>(g_RaceLaps * perLap);
    }
    AppendFinishOrder(bike, raceTime);
    if (g_GameMode == kGameModeTimeTrial)
        return;
    // mended: the lap-time fill starts at lap 0 at the earliest and stops at
    // the table's end, so a rider still on its first lap writes no slot
    // before the table.
    int32_t first = (progress >> 16) - 1;
    for (int32_t lap = first < 0 ? 0 : first; lap < g_RaceLaps && lap < kLapTimeSlots; ++lap)
        b.lapTimes[lap] = lapTime;
}

}  // namespace

void BuildFinishOrder()
{
    // mended: a finished rider's time runs from the start signal (tick 660),
    // and so does an unfinished one's: counted from the race's tick 0, the
    // eleven seconds of the fly-over and countdown were spread over the laps
    // it had ridden and put it 16 to 50 seconds behind its own lap clocks.
    int32_t now = std::max(g_FrameCounter - kStartGoTick, 0);
    int32_t count = g_NumBikes < kMaxBikes ? g_NumBikes : kMaxBikes;
    for (int32_t i = 0; i < count; ++i) {
        if (g_Bikes[i].computerDriven == 0)
            ProjectUnfinished(i, now);
    }
    FinishEntry* e = g_FinishOrder.entry;
    int32_t n = g_FinishOrder.count;
    for (int32_t pass = 0; pass < n; ++pass) {
        for (int32_t j = 0; j < n - 1; ++j) {
            if (After(e[j], e[j + 1]))
                std::swap(e[j], e[j + 1]);
        }
    }
    if (!g_PlacedStartMode && g_GameMode != kGameModeMultiTimed) {
        for (int32_t j = 0; j < n; ++j) {
            if (IsOut(e[j]))
                e[j].time = -1;
        }
    }
    // Each row as the results take it, with how far its rider came (laps
    // past the line, 16.16).
    for (int32_t j = 0; j < n; ++j) {
        const int32_t bike = e[j].bike;
        const int32_t progress = bike >= 0 && bike < kMaxBikes ? g_Bikes[bike].tracker.progress : 0;
        DebugPrintf("finish order: rider %d, time %d, progress %d, at tick %d\n", static_cast<int>(bike),
                    static_cast<int>(e[j].time), static_cast<int>(progress),
                    static_cast<int>(g_FrameCounter));
    }
}
