// Bitmap files (the Windows device-independent bitmap format) for the bitmap
// material: uncompressed 8-, 24- and 32-bit pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BitmapImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// Reads the file `name`; false when it cannot be read or is not a bitmap of
// a kind listed above.
bool LoadBitmapFile(const char* name, BitmapImage* out);

// Parses the bytes of a bitmap file; false when they are not one.
bool ParseBitmap(const uint8_t* data, size_t size, BitmapImage* out);
