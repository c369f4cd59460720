// A position on the track: where a bike, camera, ghost or tracked object is
// along the chain of track sections. Lane fields come in pairs, one per lane.
#pragma once

#include <cstdint>

struct TrackTracker {
    int16_t marker;       // last marker section passed; -1 after a clearing section
    uint16_t lane;        // current lane, 0 or 1
    int16_t node[2];      // current section of each lane; -1 = lane not tracked
    float centre[2][3];   // centre-line point of each lane
    float gravity[2][3];  // gravity vector of each lane
    float forward[2][3];  // unit forward axis of each lane
    float side[2][3];     // unit side axis of each lane
    float lateral[2];     // signed lateral offset from the centre line
    float fraction[2];    // fraction of the way to the next section
    float extent2;        // extent 2 × 16 of the current lane
    float extent1;        // extent 1 × 16 of the current lane
    int32_t progress;     // 16.16: whole laps in the high half, lap fraction in the low half
    uint16_t group[2];    // section group of each lane's current section
};

// Moves the tracker to `position`: both lanes advance along the sections and
// the current lane's gravity goes to `gravityOut`. Returns the lap-line
// crossing (0 = none).
int32_t TrackTrackerUpdate(TrackTracker* tracker, const float position[3], float gravityOut[3]);
