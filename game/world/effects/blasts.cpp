#include "world/effects/blasts.h"

// stand-in: the blast objects come with the effects.
void CreateLargeBlast(BikeRecord*, const float*, const float*, const float*)
{
}
