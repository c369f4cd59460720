#include "world/effects/bike_sparks.h"

// stand-in: the sparks come with the effects.
void CreateBikeSparks(BikeRecord*)
{
}
