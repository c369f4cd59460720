#include "world/effects/bike_sparks.h"

// The sparks come with the effects.
void CreateBikeSparks(BikeRecord*)
{
}
