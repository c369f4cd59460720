// The sky of every built track: the backdrop picture behind the world and the
// cloud grid above the eye, as their track-bank entries hold them.
#pragma once

#include <array>
#include <vector>

#include <cstdint>

namespace testdata {

// The track-bank entries the game reads them from: four backdrops (slot 0
// first) and two cloud grids.
inline constexpr uint32_t kTrackSkyEntry = 1;
inline constexpr uint32_t kTrackSkies = 4;
inline constexpr uint32_t kTrackCloudGridEntry = 5;
inline constexpr uint32_t kTrackCloudGrids = 2;
// The common-bank entries of the front-end scenes' four backdrops and two
// grids.
inline constexpr uint32_t kCommonSkyEntry = 9;
inline constexpr uint32_t kCommonCloudGridEntry = 13;
// A backdrop or grid of slot `slot` of a track (0..12), or of the front end's
// scenes (kFrontEndSkies): each its own tint and clouds.
inline constexpr int kFrontEndSkies = 13;
std::vector<uint8_t> BuildSkyBackdropOfSlot(int track, int slot);
std::vector<uint8_t> BuildCloudGridOfSlot(int track, int slot);

// 64 × 32 texels of 16-bit colour (5-5-5-1, the host's order): a blue sky
// darkest at the top, pale at the horizon row (31), with soft clouds that
// repeat every 64 texels round the horizon and are gone by the haze's rows.
// Each track's sky is tinted a little differently.
std::vector<uint8_t> BuildSkyBackdrop(int track);

// The clear sky's colour of track `track`'s backdrop (slot 0) at the rows
// where far off the courses' fog meets it, about the horizon of a chase
// camera; the clouds have thinned out there.
std::array<uint8_t, 3> SkyHaze(int track);

// The front end's sky of slot `slot`, as BuildSkyBackdrop lays it out: its
// daylight at the top, darkening from row 10 into a black night from row 19
// to the horizon.
std::vector<uint8_t> BuildMenuSkyBackdrop(int slot);

// 32 × 32 texels of 16-bit colour: grey cloud puffs on black that tile in
// both directions, added to the picture above the eye.
std::vector<uint8_t> BuildCloudGrid(int track);

}  // namespace testdata
