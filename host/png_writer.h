// Screenshots as PNG files, written with libpng: 8-bit RGB, compressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// How hard the encoder works: kSmall for files that are kept (the golden
// frames), kQuick for a run that may write a screenshot of every frame it
// shows (about half the time, files about a fifth larger).
enum class PngEffort { kSmall, kQuick };

// `rgb` holds height rows of width x 3 bytes, packed. Empty when libpng
// refuses the picture (a size of 0).
std::vector<uint8_t> EncodePng(const uint8_t* rgb, int width, int height,
                               PngEffort effort = PngEffort::kSmall);

// Writes the file; false when it cannot be encoded or written.
bool WritePngFile(const std::string& path, const uint8_t* rgb, int width, int height,
                  PngEffort effort = PngEffort::kSmall);

}  // namespace host
