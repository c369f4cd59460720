#include "weapons/bike_markers.h"

#include "race/race.h"
#include "weapons/bike_hits.h"

// stand-in: the shadow comes with the bike shadow.
WorldObject* CreateBikeMarker(BikeRecord*)
{
    return nullptr;
}

// stand-in: the shield object comes with the bike shield; the bike's damage
// values are set here already.
void CreateBikeStatusEffect(BikeRecord* bike)
{
    bike->damageFactor = DamageFactorOf(bike->modelIndex);
    bike->bikeState = 0;
}
