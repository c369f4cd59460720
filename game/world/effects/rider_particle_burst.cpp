#include "world/effects/rider_particle_burst.h"

// stand-in: the burst comes with the effects.
void SpawnRiderParticleBurst(BikeRecord*, int32_t, int32_t)
{
}
