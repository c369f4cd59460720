// Bike model files: relocatable blocks whose root record lists the bike's
// three parts (chassis with the rear wheel, front wheel with fork, rider),
// the two reference points of its wheels and the third part's pivot.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testdata {

// Root record: seven display-list pointers (+0), six words (+28), the front
// reference point (+52) and the rear reference point (+64), three f32 each,
// then words 19 to 32 (the pivot x at word 30, z at 32). Each part's list
// loads the file's segment and draws lit, untextured faces in its colours;
// `team` picks the paint.
std::vector<uint8_t> BuildBikeModelBlock(std::array<float, 3> front = {0, 0, -60},
                                         std::array<float, 3> rear = {0, 0, 60}, int team = 0);

// The same block as a model file (unpacked size, then LZSS).
std::vector<uint8_t> BuildBikeModelFile(int team = 0);

// A rider model file (one per rider model slot): a relocatable block whose
// root lists the three parts a placed start's rider is drawn from (the body
// at the rear axle, then the two sides, each at its rear wheel, each side with
// a belt drawn in one of the two animated textures), the textures' 16-colour
// palette (word 10) and four frames of 32 x 16 four-bit texels (word 11) and,
// at word 12, the bike record the race rides it as. `team` picks the paint
// and the palette's tint, as for the bike files.
std::vector<uint8_t> BuildRiderModelBlock(int team = 5);
std::vector<uint8_t> BuildRiderModelFile(int team = 5);

}  // namespace testdata
