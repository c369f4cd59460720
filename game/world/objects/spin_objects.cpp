#include "world/objects/spin_objects.h"

// The spin objects come with the world objects.
uint32_t CreateSpinObject(TrackObjectRecord*)
{
    return 40;
}
