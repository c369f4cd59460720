#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_thread_internal.h"

// A rider has finished when its finished flag is set (at its last lap or by
// elimination); it is settled once the frame counter has passed its finish
// time plus a wait that depends on the game mode.

namespace {

bool Settled(const BikeRecord& bike, int32_t wait)
{
    return g_FrameCounter > bike.finishTime + wait;
}

bool FinishedAndSettled(const BikeRecord& bike, int32_t wait)
{
    return bike.computerDriven != 0 && Settled(bike, wait);
}

int32_t CountSettledHumans(int32_t wait)
{
    int32_t count = 0;
    for (int32_t i = 0; i < g_NumPlayers; ++i)
        count += FinishedAndSettled(g_Bikes[i], wait) ? 1 : 0;
    return count;
}

bool FirstBikeOut(int32_t wait)
{
    return g_Bikes[0].raceState == kRaceStateOut && Settled(g_Bikes[0], wait);
}

// Every human settled, or, unless one is still watching the finish, all but
// one rider done.
bool OrdinaryRaceOver()
{
    int32_t settled = 0;
    bool watching = false;
    for (int32_t i = 0; i < g_NumPlayers; ++i) {
        const BikeRecord& bike = g_Bikes[i];
        if (bike.computerDriven == 0)
            continue;
        if (bike.raceState == kRaceStateOut) {
            settled += Settled(bike, 180) ? 1 : 0;
        } else if (bike.hurryWait != 0) {
            if (Settled(bike, bike.hurryWait))
                ++settled;
            else
                watching = true;
        } else {
            settled += Settled(bike, 60) ? 1 : 0;
        }
    }
    if (settled == g_NumPlayers)
        return true;
    if (watching)
        return false;
    bool computerRiders = g_NumBikes > g_NumPlayers;
    int32_t done = 0;
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        const BikeRecord& bike = g_Bikes[i];
        bool isDone =
            computerRiders ? bike.computerDriven != 0 : bike.raceState == kRaceStateOut && Settled(bike, 180);
        done += isDone ? 1 : 0;
    }
    return done >= g_NumBikes - 1;
}

}  // namespace

bool RiderEndTest(const BikeRecord* bike)
{
    if (bike->energy > 0.0f || bike->computerDriven != 0 || g_GameMode == kGameModeDemo)
        return false;
    if (g_GameMode != kGameModeTournament)
        return true;
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        int32_t state = g_Bikes[i].raceState;
        if (state == kRaceStateKnockedOut || state == kRaceStateOut)
            return false;
    }
    return true;
}

bool RaceEndTest()
{
    // Over once all but one human are done.
    if (g_GameMode == kGameModeMultiTimed)
        return CountSettledHumans(120) >= g_NumPlayers - 1;
    if (g_PlacedStartMode != 0 && g_NumPlayers > 1)
        return CountSettledHumans(180) >= g_NumPlayers - 1;
    if (g_GameMode == kGameModeTimeTrial)
        return FirstBikeOut(180);
    if (g_GameMode == kGameModeChallenge)
        return FirstBikeOut(30);
    // The race thread ends the demonstration itself.
    if (g_GameMode == kGameModeDemo)
        return false;
    return OrdinaryRaceOver();
}
