#include "world/effects/blasts.h"

// The blast objects come with the effects.
void CreateLargeBlast(BikeRecord*, const float*, const float*, const float*)
{
}
