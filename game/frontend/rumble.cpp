#include "frontend/rumble.h"

// stand-in: the rumble comes with the controller-pak layer.
void RumbleSet(BikeRecord*, int32_t, int32_t)
{
}
