// The lights and glowing scenery every built course carries: flames, glows,
// spinning billboards and track lights beside the course, and the textures
// they draw with.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// Index in the common bank of the spinning billboards' 64 × 64 4-bit texture.
inline constexpr uint32_t kSpinnerTextureIndex = 0x10;

// The course's scenery records, ended by the end type.
std::vector<uint8_t> BuildCourseSceneryStream(int track);

// The spinning billboards' texture: a disc with four bright spokes.
std::vector<uint8_t> BuildSpinnerTexture();

}  // namespace testdata
