#include "weapons/pickups.h"

PickupRecord* g_PickupBuckets[kPickupBuckets];

// Collection comes with the pickup manager.
void MarkPickupTaken(PickupRecord*, BikeRecord*)
{
}
