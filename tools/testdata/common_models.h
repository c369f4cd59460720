// The common bank's model table: a display-list resource whose lists the
// spin objects draw by their model number and whose entry 3 is the flash
// sphere of the shockwave.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// The box the spin objects show (entries 0 to 2) and the sphere, 40 units in
// radius, 12 columns round and 6 bands from pole to pole (entry 3).
inline constexpr uint32_t kCommonModelEntries = 4;
inline constexpr float kFlashSphereRadius = 40.0f;
std::vector<uint8_t> BuildCommonModelTable();

}  // namespace testdata
