/*
 * Answers the sound code from the race records: a bike counts as human only by its index under the
 * player count, and a view's place is found by its address.
 */
#include "sound/listeners.h"
#include "race/bike_record.h"
#include "race/cameras.h"

bool BikeIsComputerDriven(const BikeRecord* bike)
{
    ptrdiff_t index = bike - g_Bikes;
    bool human = index >= 0 && index < g_NumPlayers;
    return !human || bike->raceState == kRaceStateComputer || bike->computerDriven != 0;
}

float BikeDeafness(const BikeRecord* bike)
{
    return bike->soundBarrier;
}

int32_t ViewIndexOf(const ViewCamera* view)
{
    for (int32_t i = 0; i < g_NumViews && i < kMaxViewCameras; ++i) {
        if (view == &g_ViewCameras[i])
            return i;
    }
    return -1;
}
