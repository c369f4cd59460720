#include "world/effects/blasts.h"

// stand-in: the blast objects come with the effects.
void CreateLargeBlast(BikeRecord*, const float*, const float*, const float*)
{
}

// stand-in: the small, medium and large blasts come with the effects.
void CreateShotBlast(BikeRecord*, const float*, int32_t)
{
}
