#include "world/objects/spin_objects.h"

// stand-in: the spin objects come with the world objects.
uint32_t CreateSpinObject(TrackObjectRecord*)
{
    return 40;
}
