// The lights and glowing scenery every built course carries: flames, glows,
// spinning billboards and track lights beside the course, and the textures
// they draw with.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// Index in the common bank of the spinning billboards' 64 × 64 4-bit texture.
inline constexpr uint32_t kSpinnerTextureIndex = 0x10;
// The flash bursts' 64 × 64 4-bit texture and the spin objects' model table.
inline constexpr uint32_t kFlashTextureIndex = 0x02;
inline constexpr uint32_t kSpinModelIndex = 0x4D;

// The course's scenery records, ended by the end type.
std::vector<uint8_t> BuildCourseSceneryStream(int track);

// The course's placed lights and their grid, as the track bank's light
// entry: a light over the verge at every scenery spot, in the scenery's
// colours.
std::vector<uint8_t> BuildCourseLightData(int track);

// The spinning billboards' texture: a disc with four bright spokes.
std::vector<uint8_t> BuildSpinnerTexture();

// The flash bursts' texture: a bright core with eight rays.
std::vector<uint8_t> BuildFlashTexture();

// The swarms' textures, one per variant from this common bank index: a
// 192 × 20 4-bit strip of eight 24 × 20 frames of a flapping insect, then
// its 16-entry palette.
inline constexpr uint32_t kSwarmTextureIndex = 0x03;
inline constexpr int kSwarmVariants = 4;
std::vector<uint8_t> BuildSwarmTexture(int variant);

// The lens flares' element images (16 × 8, 32 × 20, 16 × 17 and 32 × 25
// 4-bit rings and discs with their palette at byte 920) and their two 64 × 64
// 4-bit glow sprites (a rayed star, then a soft disc).
inline constexpr uint32_t kFlareTextureIndex = 0x00;
inline constexpr uint32_t kFlareGlowTextureIndex = 0x01;
std::vector<uint8_t> BuildFlareTexture();
std::vector<uint8_t> BuildFlareGlowTexture();

}  // namespace testdata
