#include "weapons/pickups.h"

PickupRecord* g_PickupBuckets[kPickupBuckets];

// stand-in: the pickups and their collection come with the pickup manager.
void CreatePickupManager()
{
}

uint32_t CreatePickup(TrackObjectRecord*, int32_t, int32_t)
{
    return 40;
}

void MarkPickupTaken(PickupRecord*, BikeRecord*)
{
}
