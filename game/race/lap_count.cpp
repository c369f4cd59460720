// Laps and the finish. The tracker's progress word counts start-line
// crossings in its high half; a lap counts when that count passes the
// highest lap the bike has counted, so a lap backed over and ridden again is
// counted once. Past the last lap the rider finishes and the computer takes
// the bike over.
#include <algorithm>

#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/rider_dynamics_internal.h"
#include "race/track_section.h"
#include "race/track_tracker.h"

int32_t g_RaceLaps = 3;
int32_t g_HighestLap = -1;

namespace {

RiderServices& S = g_RiderServices;

constexpr int32_t kStartTick = 660;
constexpr int32_t kWeaponTrack = 11;
constexpr int32_t kLapWeapon = 26;
constexpr int32_t kLapSound = 21;
constexpr int32_t kFinishPause = 600;
constexpr int32_t kFinishCameraMode = 4;
constexpr int32_t kLapWindowTrack = 10;
constexpr int32_t kLapWindowSection = 774;
constexpr int32_t kNewRecordLine = 114;

void Finish(BikeRecord* bike, int32_t index)
{
    AppendFinishOrder(index, g_FrameCounter - kStartTick);
    // mended: a rider ahead that was blown up after its own last line keeps
    // its place, so it is counted; left out, two finishers were called first.
    const int32_t place = FinishingPlace(index);
    if (place >= 1 && place <= 3)
        S.queueAnnouncer(109 + place, index);
    bool human = bike->raceState == kRaceStateHuman;
    bike->computerDriven = 1;
    bike->finishTime = g_FrameCounter;
    if (human && place >= 1 && place <= 3)
        bike->hurryWait = kFinishPause;
    if (bike->camera)
        bike->camera->mode = human && place >= 1 && place <= 3 ? kFinishCameraMode : 0;
}

// Every lap time of every rider, for the lap-record flash of the series.
bool BestOfAll(int32_t time)
{
    for (int32_t b = 0; b < g_NumBikes && b < kMaxBikes; ++b) {
        if (g_Bikes[b].bestLap > 0 && g_Bikes[b].bestLap < time)
            return false;
    }
    return true;
}

void LapCrossed(BikeRecord* bike, int32_t lap)
{
    // Each crossing of the line, so a scripted run can tell a race ridden to
    // its end from one cut short.
    DebugPrintf("lap: rider %d reaches lap %d of %d at tick %d\n", static_cast<int>(bike - g_Bikes),
                static_cast<int>(lap), static_cast<int>(g_RaceLaps), static_cast<int>(g_FrameCounter));
    if (bike->lapStartTime >= 0) {
        int32_t time = g_FrameCounter - bike->lapStartTime;
        bike->lastLapTime = time;
        bike->lapTimes[std::clamp(lap - 2, 0, 7)] = time;
        if (g_GameData.seriesMode >= 6 && g_GameData.seriesMode <= 8 && BestOfAll(time))
            bike->flashCounter = 60;
        if (bike->bestLap <= 0 || time < bike->bestLap)
            bike->bestLap = time;
        if (g_GameMode == kGameModeTimeTrial && static_cast<uint32_t>(time) < g_RecordToBeat.time) {
            DebugPrintf("lap record: %d ticks beat %u, announcer line %d\n", time, g_RecordToBeat.time,
                        kNewRecordLine);
            S.queueAnnouncer(kNewRecordLine, static_cast<int32_t>(bike - g_Bikes));
        }
        if (g_GameMode == kGameModeTimeTrial && bike->counterPair[0] == 0)
            RiderExtendBoost(bike);
    } else if (g_GameMode == kGameModeTimeTrial && g_SelectedTrack == kWeaponTrack) {
        S.requestWeapon(bike, kLapWeapon);
    }
    bike->lapStartTime = g_FrameCounter;
    if (bike->camera)
        S.playBikeSoundEx(bike, kLapSound, 1.0f, 55000);
    if (lap == 2 && bike->counterPair[0] >= 6)
        bike->actionFlags |= 0x20;
    if (lap == 3)
        bike->actionFlags |= 0x40;
}

// The lap time the time trial counts down to: the record to beat, or the
// rider's own best lap once that is faster.
int32_t LapToBeat(const BikeRecord* bike)
{
    const auto record = static_cast<int32_t>(std::min<uint32_t>(g_RecordToBeat.time, 0x7FFFFFFF));
    return bike->bestLap > 0 && bike->bestLap < record ? bike->bestLap : record;
}

// The time trial's countdown to the lap to beat: beeps at square numbers of
// ticks left and a tone when it runs out.
void BestLapCountdown(BikeRecord* bike)
{
    const int32_t toBeat = LapToBeat(bike);
    int32_t ticks = std::clamp(bike->pendingTicks, 1, 64);
    for (int32_t k = ticks - 1; k >= 0; --k) {
        int32_t lapTicks = bike->lapStartTime >= 0 ? g_FrameCounter - k - bike->lapStartTime : 0;
        int32_t remaining = toBeat - lapTicks;
        if (remaining == 0) {
            S.soundPlay(9, 1.0f, 0x10000, 64, 0);
            continue;
        }
        for (int32_t root = 1; root <= 23; ++root) {
            if (remaining == root * root)
                S.soundPlay(kLapSound, 0.8f, 50000, 64, 0);
        }
    }
}

}  // namespace

void UpdateLapCount(BikeRecord* bike, float gravityOut[3])
{
    TrackTrackerUpdateHeading(&bike->tracker, bike->frontPoint, gravityOut, bike->axis);
    int32_t lap = bike->tracker.progress >> 16;
    g_HighestLap = std::max(g_HighestLap, lap);
    // A lap counts once: backing over the line and riding on again does
    // not count it a second time.
    if (lap > bike->lapsCounted) {
        bike->lapsCounted = lap;
        LapCrossed(bike, lap);
    } else if (g_GameMode == kGameModeTimeTrial) {
        BestLapCountdown(bike);
    }
    int32_t index = static_cast<int32_t>(bike - g_Bikes);
    if (lap > g_RaceLaps && bike->computerDriven == 0 && !g_PlacedStartMode &&
        g_GameMode != kGameModeTimeTrial && g_GameMode != kGameModeChallenge &&
        g_GameMode != kGameModeMultiTimed)
        Finish(bike, index);
}

int32_t LapWindowOverride(const BikeRecord* bike, int32_t section)
{
    if (g_SelectedTrack != kLapWindowTrack || g_TrackVariant < 0 || g_TrackVariant > 5)
        return section;
    static constexpr int32_t kLow[3] = {1000, 1100, 1050};
    static constexpr int32_t kHigh[3] = {13300, 13300, 13150};
    int32_t within = bike->tracker.progress & 0xFFFF;
    int32_t v = g_TrackVariant % 3;
    if (within < kLow[v] || within > kHigh[v])
        return section;
    // mended: a course whose section table is shorter than the window's
    // section keeps the section it was given, rather than a put-back reading
    // past the table or losing the section its walk found.
    if (TrackSectionCount() <= static_cast<uint32_t>(kLapWindowSection))
        return section;
    DebugPrintf("lap window: rider %d put back at section %d at tick %d\n", static_cast<int>(bike - g_Bikes),
                static_cast<int>(kLapWindowSection), static_cast<int>(g_FrameCounter));
    return kLapWindowSection;
}
