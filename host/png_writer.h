// Screenshots as PNG files, written with libpng: 8-bit RGB, compressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// `rgb` holds height rows of width x 3 bytes, packed. Empty when libpng
// refuses the picture (a size of 0).
std::vector<uint8_t> EncodePng(const uint8_t* rgb, int width, int height);

// Writes the file; false when it cannot be encoded or written.
bool WritePngFile(const std::string& path, const uint8_t* rgb, int width, int height);

}  // namespace host
