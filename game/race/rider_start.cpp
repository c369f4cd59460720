#include "race/rider_start.h"

// stand-in: placed starts come with the rider start records.
uint32_t RiderStartCreate(TrackObjectRecord*)
{
    return 24;
}
