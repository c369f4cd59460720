// A position on the track: where a bike, camera, ghost or tracked object is
// along the chain of track sections.
//
// Each tick the owner hands the tracker a world position and the tracker
// walks the section chain, forward or back, until the position lies between
// two consecutive sections, then interpolates the centre line, gravity, axes,
// lateral offset, extents, group and the lap progress there. Where the track
// forks both branches are followed at once, one per lane, and the lane whose
// centre point is nearer is the current one; lane fields come in pairs.
//
// progress is 16.16: whole laps in the high half (it starts at 0 and the
// first forward crossing of the start line makes it 1, backing over the line
// makes it negative) and the position within the lap in the low half.
#pragma once

#include <cstdint>

struct TrackSection;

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
static_assert(sizeof(TrackTracker) == 136);

// Set by the trackside cameras around their own tracker updates: radial
// gravity sections then keep their interpolated gravity.
extern int32_t g_SuppressRadialGravity;

// The next and previous section along the current route; -1 at the end of
// the track (or where a link leads outside the array).
int32_t TrackNodeNext(const TrackSection* sections, int32_t index);
int32_t TrackNodePrev(const TrackSection* sections, int32_t index);

// Where `position` lies against the segment a -> b (d follows b): -1 behind
// a, 1 past b, 0 inside (on either end plane counts as inside).
int32_t TrackSegmentSide(const float position[3], const TrackSection* a, const TrackSection* b,
                         const TrackSection* d);

// out = normalised a x b; a zero product gives (1, 0, 0).
void CrossNormalise(const float a[3], const float b[3], float out[3]);

// Fills lane `lane` for `position` on the segment a -> b (d follows b); with
// setProgress the low half of progress follows the lap positions.
void TrackSegmentLocate(TrackTracker* tracker, const float position[3], const TrackSection* a,
                        const TrackSection* b, const TrackSection* d, int32_t lane, int32_t setProgress);

// Picks the current lane and drops a lane no longer needed.
void TrackTrackerChooseLane(const TrackSection* sections, TrackTracker* tracker, const float position[3]);

// Moves the tracker to `position`: both lanes advance along the sections and
// the current lane's gravity goes to `gravityOut`. Returns the start-line
// crossing of the other lane (-1 backward, 1 forward, 0 none).
int32_t TrackTrackerUpdate(TrackTracker* tracker, const float position[3], float gravityOut[3]);
// The same, then switches to the other lane when `heading` points along it
// and against the current one.
int32_t TrackTrackerUpdateHeading(TrackTracker* tracker, const float position[3], float gravityOut[3],
                                  const float heading[3]);

// Re-interpolates lane `lane` at its stored fraction on a -> b (centre and
// axes); each extent is kept only when smaller than the tracker's.
void TrackNodePairOffset(TrackTracker* tracker, const TrackSection* a, const TrackSection* b,
                         const TrackSection* d, int32_t lane);

// 1 when the current lane's section is a flagged (shaded) one.
int32_t TrackTrackerFlagged(const TrackTracker* tracker);
