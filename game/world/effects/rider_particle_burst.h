// The particle burst of a rider who is knocked out.
#pragma once

#include <cstdint>

struct BikeRecord;

// Called twice when a human rider is knocked out, with parts 0 and 1.
void SpawnRiderParticleBurst(BikeRecord* bike, int32_t mode, int32_t part);
