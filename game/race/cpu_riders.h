// Computer riders: the pad a computer-driven bike is ridden with.
#pragma once

#include "console/os/cont_pad.h"

struct BikeRecord;
struct RiderControlMap;

// Writes this tick's buttons and stick into pad.
void CpuRiderDrive(OSContPad* pad, BikeRecord* bike, const RiderControlMap* map);
