// The challenge targets' two graphics in the common bank: the drone each
// target bike shows and the ring that pulses around it.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

inline constexpr uint32_t kChallengeTargetModelIndex = 0x5B;
inline constexpr uint32_t kChallengeMarkerModelIndex = 0x5C;

// A lit dart, nose along +z, about 120 long.
std::vector<uint8_t> BuildChallengeTargetModel();
// A flat diamond ring facing +z, 32 across, unlit (the draw colours it).
std::vector<uint8_t> BuildChallengeMarkerModel();

}  // namespace testdata
