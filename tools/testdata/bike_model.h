// Bike model files: relocatable blocks whose root record lists the bike's
// display lists and the two reference points of its wheels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testdata {

// Root record: seven display-list pointers (+0), six words (+28), the front
// reference point (+52) and the rear reference point (+64), three f32 each.
// Each list is a small list of its own with the file's segment load.
std::vector<uint8_t> BuildBikeModelBlock(std::array<float, 3> front = {0, 0, -60},
                                         std::array<float, 3> rear = {0, 0, 60});

// The same block as a model file (unpacked size, then LZSS).
std::vector<uint8_t> BuildBikeModelFile();

}  // namespace testdata
