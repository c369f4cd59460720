#include "race/rider_dynamics.h"

// stand-in: the rider model comes with the rider dynamics.
void RiderUpdate(const OSContPad*, int32_t, int32_t, uint16_t, const RiderControlMap*, int32_t, int32_t)
{
}

void RiderCameraControl(BikeRecord*, const OSContPad*, uint16_t, const RiderControlMap*)
{
}
