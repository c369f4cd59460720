#include "frontend/rumble.h"

// The rumble comes with the controller-pak layer.
void RumbleSet(BikeRecord*, int32_t, int32_t)
{
}
