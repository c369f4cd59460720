#include "weapons/bike_markers.h"

// stand-in: the marker and the status effect come with the weapons.
WorldObject* CreateBikeMarker(BikeRecord*)
{
    return nullptr;
}

void CreateBikeStatusEffect(BikeRecord*)
{
}
