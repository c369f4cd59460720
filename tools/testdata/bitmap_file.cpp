/*
 * Builds a complete BMP file in memory. Put writes a 14-byte file header and a 40-byte info header
 * in little-endian order. Pixel rows follow, each with equal channel bytes that grow with x + y.
 */
#include "tools/testdata/bitmap_file.h"

namespace testdata {
namespace {

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> BuildBitmap(uint32_t width, uint32_t height)
{
    constexpr uint32_t kHeaders = 14 + 40;
    // Each row is padded to a multiple of four bytes. For example, width 5 gives 15 bytes, which
    // rounds up to 16.
    const uint32_t stride = (width * 3 + 3) & ~3u;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put(out, kHeaders + stride * height, 4);
    Put(out, 0, 4);
    Put(out, kHeaders, 4);
    Put(out, 40, 4);
    Put(out, width, 4);
    Put(out, height, 4);
    Put(out, 1, 2);   // planes
    Put(out, 24, 2);  // bits per pixel
    for (int i = 0; i < 6; ++i)
        Put(out, 0, 4);  // no compression, sizes, resolutions and palette counts
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(static_cast<uint8_t>((x + y) * 255 / (width + height)));
        // Zero bytes fill each row from its width * 3 pixel bytes out to the stride.
        out.resize(out.size() + (stride - width * 3), 0);
    }
    return out;
}

}  // namespace testdata
