// A rider's weapon buttons, after its update each tick.
#pragma once

#include <cstdint>

#include "console/os/cont_pad.h"

struct BikeRecord;
struct RiderControlMap;

void RiderWeaponControl(const OSContPad* pad, BikeRecord* bike, uint16_t previousButtons,
                        const RiderControlMap* map);
