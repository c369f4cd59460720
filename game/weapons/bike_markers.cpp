#include "weapons/bike_markers.h"

#include "race/race.h"
#include "weapons/bike_hits.h"

// stand-in: the shadow comes with the bike shadow.
WorldObject* CreateBikeMarker(BikeRecord*)
{
    return nullptr;
}
