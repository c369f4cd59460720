// The built-in time-trial ghosts of the packed directory: one lap per course,
// ridden along the middle of the main lane at an even speed.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// The packed directory entry of a course's ghost (the number of the text
// naming the course).
uint32_t BuiltInGhostEntry(int track, int course);

// The 5,800-byte ghost record in its stored (big-endian) form.
std::vector<uint8_t> BuildBuiltInGhost(int track, int course);

// The lap time the ghost of a track is recorded with, in ticks.
int32_t BuiltInGhostLapTime(int track);

}  // namespace testdata
