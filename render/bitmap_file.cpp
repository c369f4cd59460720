/*
 * Reads a bitmap file and decodes it into 0x00RRGGBB pixels, top row first. LoadBitmapFile reads
 * the whole file in 4096-byte chunks under a size cap, passes the bytes to ParseBitmap, and names
 * each failing file on stderr through Refuse. ParseBitmap checks the headers and bounds every
 * offset against the buffer size before reading.
 */
#include "render/bitmap_file.h"
#include "common/byte_order.h"

#include <cstdio>
#include <set>
#include <string>

namespace {

constexpr size_t kFileHeaderSize = 14;
// Largest width or height accepted; it also caps how many bytes LoadBitmapFile will buffer.
constexpr uint32_t kMaxSide = 4096;

}  // namespace

bool ParseBitmap(const uint8_t* data, size_t size, BitmapImage* out)
{
    // 40 bytes is the smallest info header read here; all fields come at fixed offsets within it.
    if (size < kFileHeaderSize + 40 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t pixelOffset = LoadLe32(data + 10);
    const uint8_t* info = data + kFileHeaderSize;
    const uint32_t infoSize = LoadLe32(info);
    const auto width = static_cast<int32_t>(LoadLe32(info + 4));
    const auto height = static_cast<int32_t>(LoadLe32(info + 8));
    const uint32_t bits = LoadLe16(info + 14);
    const uint32_t compression = LoadLe32(info + 16);
    uint32_t colours = LoadLe32(info + 32);
    if (infoSize < 40 || compression != 0 || (bits != 8 && bits != 24 && bits != 32))
        return false;
    const bool topDown = height < 0;
    const uint32_t w = static_cast<uint32_t>(width);
    // A negative height marks rows stored top down. Negating in unsigned arithmetic keeps
    // INT32_MIN defined; it then fails the size check.
    const uint32_t h = topDown ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
    if (width <= 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return false;

    uint32_t table[256] = {};
    if (bits == 8) {
        if (colours == 0 || colours > 256)
            colours = 256;
        const size_t tableOffset = kFileHeaderSize + infoSize;
        // Dividing instead of multiplying keeps this bound check free of overflow.
        if (tableOffset > size || (size - tableOffset) / 4 < colours)
            return false;
        for (uint32_t i = 0; i < colours; ++i)
            table[i] = LoadLe32(data + tableOffset + 4 * i) & 0xFFFFFF;
    }
    // Rows pad to a multiple of 4 bytes: e.g. w = 3 at 24 bits gives (72 + 31) / 32 × 4 = 12
    // bytes.
    const size_t stride = (size_t{w} * bits + 31) / 32 * 4;
    if (pixelOffset > size || (size - pixelOffset) / stride < h)
        return false;

    out->width = w;
    out->height = h;
    out->bitsPerPixel = bits;
    out->pixels.assign(size_t{w} * h, 0);
    for (uint32_t y = 0; y < h; ++y) {
        // Bottom-up files store the last picture row first.
        const uint8_t* row = data + pixelOffset + stride * (topDown ? y : h - 1 - y);
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t pixel;
            if (bits == 8) {
                pixel = table[row[x]];
            } else {
                const uint8_t* p = row + x * (bits / 8);
                // Bytes run B, G, R; the fourth byte of a 32-bit pixel is ignored.
                pixel = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            }
            out->pixels[size_t{y} * w + x] = pixel;
        }
    }
    return true;
}

namespace {

// mended: a missing or damaged bitmap was mentioned only in debug output; it
// is named on stderr in every run, once however often it is asked for.
bool Refuse(const char* name, const char* problem)
{
    static std::set<std::string> reported;
    // insert reports true only for a name not yet seen, so each name is printed once.
    if (reported.insert(name).second)
        std::fprintf(stderr, "quarnel: bitmap \"%s\" %s; its material stays blank\n", name, problem);
    return false;
}

}  // namespace

bool LoadBitmapFile(const char* name, BitmapImage* out)
{
    if (!name)
        return false;
    std::FILE* file = std::fopen(name, "rb");
    if (!file)
        return Refuse(name, "cannot be read");
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        // The cap is a 4096 × 4096 picture at 4 bytes a pixel, plus 4096 bytes for headers and
        // table.
        if (bytes.size() > size_t{kMaxSide} * kMaxSide * 4 + 4096) {
            std::fclose(file);
            return Refuse(name, "is too large");
        }
    }
    std::fclose(file);
    if (!ParseBitmap(bytes.data(), bytes.size(), out))
        return Refuse(name, "is damaged or not an uncompressed 8-, 24- or 32-bit bitmap");
    return true;
}
