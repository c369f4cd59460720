// Sample art for the picture loaders' tests and fuzz seeds: a streamed
// picture (its LZHUF token stream, stored in the packed directory as it is)
// and a display-list bank of one list. The data set itself carries neither.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testdata {

// One vertex of a picture: position on the 320 x 240 screen and its colour.
struct PictureVertex {
    int16_t x, y, z;
    uint8_t r, g, b;
};
// One vertex block of a picture and the triangles (vertex indices in that
// block) drawn from it.
struct PictureBlock {
    std::vector<PictureVertex> vertices;
    std::vector<std::array<uint8_t, 3>> triangles;
};

// The uncompressed token stream of a picture made of those blocks.
std::vector<uint8_t> PictureTokens(const std::vector<PictureBlock>& blocks);
// A dusk backdrop's token stream, LZHUF-packed.
std::vector<uint8_t> BuildSamplePicture();
// A bank of one list: a banner, the game's name in block letters over a
// bright band.
std::vector<uint8_t> BuildSampleListBank();

}  // namespace testdata
