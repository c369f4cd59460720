// The rider start records of placed-start tracks.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 2 -> 24.
uint32_t RiderStartCreate(TrackObjectRecord* record);
