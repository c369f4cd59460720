#include "race/rider_start.h"

// Placed starts come with the rider start records.
uint32_t RiderStartCreate(TrackObjectRecord*)
{
    return 24;
}
