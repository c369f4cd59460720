// The sky of every built track: the backdrop picture behind the world and the
// cloud grid above the eye, as their track-bank entries hold them.
#pragma once

#include <vector>

#include <cstdint>

namespace testdata {

// The track-bank entries the game reads them from.
inline constexpr uint32_t kTrackCloudGridEntry = 5;
inline constexpr uint32_t kTrackSkyEntry = 1;

// 64 × 32 texels of 16-bit colour (5-5-5-1, the host's order): a blue sky
// darkest at the top, pale at the horizon row (31), with soft clouds that
// repeat every 64 texels round the horizon. Each track's sky is tinted a
// little differently.
std::vector<uint8_t> BuildSkyBackdrop(int track);

// 32 × 32 texels of 16-bit colour: grey cloud puffs on black that tile in
// both directions, added to the picture above the eye.
std::vector<uint8_t> BuildCloudGrid(int track);

}  // namespace testdata
