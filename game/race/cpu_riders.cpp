#include "race/cpu_riders.h"

// stand-in: the driving comes with the computer riders.
void CpuRiderDrive(OSContPad*, BikeRecord*, const RiderControlMap*)
{
}
