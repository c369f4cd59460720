// A small PNG writer for screenshots: 8-bit RGB, no filtering, the image
// data in stored (uncompressed) deflate blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// `rgb` holds height rows of width x 3 bytes, packed.
std::vector<uint8_t> EncodePng(const uint8_t* rgb, int width, int height);

// Writes the file; false when it cannot be written.
bool WritePngFile(const std::string& path, const uint8_t* rgb, int width, int height);

}  // namespace host
