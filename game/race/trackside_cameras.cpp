#include "race/trackside_cameras.h"

// stand-in: the camera points come with the trackside cameras.
uint32_t CreateTracksideCamera(TrackObjectRecord*)
{
    return 24;
}
