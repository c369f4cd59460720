#include "race/trackside_cameras.h"

// The camera points come with the trackside cameras.
uint32_t CreateTracksideCamera(TrackObjectRecord*)
{
    return 24;
}
