// Picture files (TGA, TIFF, IFF) for the picture loader tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace testdata {

struct TestPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> indices;                 // one per pixel, rows top to bottom
    std::vector<std::array<uint8_t, 3>> palette;  // red, green, blue
};

struct TgaOptions {
    bool rle = false;       // image type 9 instead of 1
    bool topLeft = false;   // rows stored top first (descriptor bit 5)
    uint16_t mapFirst = 0;  // colour-map first index
    uint8_t idLength = 0;   // bytes of identification field
};
std::vector<uint8_t> BuildTga(const TestPicture& picture, const TgaOptions& options = {});

struct TiffOptions {
    bool bigEndian = false;     // "MM" instead of "II"
    int bitsPerSample = 8;      // 1, 2, 4 or 8
    uint32_t rowsPerStrip = 0;  // 0: one strip
    bool colourMap = true;      // palette picture; without: grey, black is zero
};
std::vector<uint8_t> BuildTiff(const TestPicture& picture, const TiffOptions& options = {});

struct IffOptions {
    bool pbm = false;       // "PBM " chunky pixels instead of "ILBM" planes
    bool compress = false;  // ByteRun1
    int planes = 8;
    bool mask = false;  // an ILBM mask plane after each row's planes
};
std::vector<uint8_t> BuildIff(const TestPicture& picture, const IffOptions& options = {});

// A bitmap file (uncompressed, bottom row first): 8 bits a pixel with the
// picture's palette, or 24 or 32 bits a pixel with its colours.
std::vector<uint8_t> BuildBitmap(const TestPicture& picture, int bitsPerPixel = 8);

// The ByteRun1 packing of one row.
std::vector<uint8_t> PackByteRun1(std::span<const uint8_t> row);

// The TGA run-length packets of a pixel sequence.
std::vector<uint8_t> PackTgaRle(std::span<const uint8_t> pixels);

}  // namespace testdata
