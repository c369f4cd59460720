// Blasts.
#pragma once

#include <cstdint>

struct BikeRecord;

// The explosion of a knocked-out bike: placement is the position followed by
// the negated up vector.
void CreateLargeBlast(BikeRecord* bike, const float placement[6], const float motion[3], const float up[3]);
// The detonations that end the heavier shots, at a point.
void CreateShotBlast(BikeRecord* bike, const float position[3], int32_t size);
