#include "race/track_tracker.h"

// The section walk comes with the track navigation.
int32_t TrackTrackerUpdate(TrackTracker*, const float*, float*)
{
    return 0;
}
