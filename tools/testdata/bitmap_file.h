// The bitmap material the renderer loads from the data directory.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

inline constexpr const char* kBitmapMaterialName = "mtex_l02.bmp";

// An uncompressed 24-bit bitmap file, bottom row first, of a grey ramp.
std::vector<uint8_t> BuildBitmap(uint32_t width, uint32_t height);

}  // namespace testdata
