#include "world/objects/bike_lights.h"

// stand-in: the flash itself comes with the bike lights.
void SetBikeViewFlash(BikeRecord*, float, float, int32_t)
{
}

void DecayBikeViewFlash()
{
}

void CreateBikeLights(BikeRecord*)
{
}
