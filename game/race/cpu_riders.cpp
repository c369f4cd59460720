#include "race/cpu_riders.h"

// The driving comes with the computer riders.
void CpuRiderDrive(OSContPad*, BikeRecord*, const RiderControlMap*)
{
}
