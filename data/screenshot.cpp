/*
 * Writes a 640 x 480 frame of 5-6-5 pixels to a numbered, uncompressed 24-bit TGA file.
 * ScreenshotWrite builds the name from the prefix and a running counter and opens it through
 * OpenPicFile. It then writes the shared header, patched with the frame size, followed by the
 * rows, each converted into one shared row buffer. Because the header and the row buffer are
 * file-level state, two shots must not be written at the same time.
 */
#include "data/screenshot.h"

#include "console/debug_print.h"

namespace {

// The published 18-byte TGA header: uncompressed true colour, rows stored
// bottom to top. It holds the console's 320 x 240 until a shot sets the size.
uint8_t g_ShotHeader[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 320 & 255, 320 >> 8, 240, 0, 24, 0};
uint8_t g_ShotRow[kScreenshotWidth * 3];
uint32_t g_ShotCounter;

}  // namespace

FILE* OpenPicFile(const char* name)
{
    FILE* file = std::fopen(name, "wb");
    if (!file)
        DebugPrintf("fuckin couldnt open pic file!!\n");
    return file;
}

bool WritePicFile(FILE* file, const void* buffer, size_t length)
{
    return std::fwrite(buffer, 1, length, file) == length;
}

void ClosePicFile(FILE* file)
{
    std::fclose(file);
}

bool ScreenshotWrite(const char* prefix, const uint16_t* pixels)
{
    char name[512];
    // The counter advances before the open, so a shot whose file cannot be opened still uses up
    // its number.
    std::snprintf(name, sizeof name, "%s%u.tga", prefix, g_ShotCounter);
    ++g_ShotCounter;
    FILE* file = OpenPicFile(name);
    // mended: without a file nothing is written.
    if (!file)
        return false;

    // The size is stored little-endian: 640 gives bytes 128 and 2, and 480 gives 224 and 1.
    g_ShotHeader[12] = kScreenshotWidth & 255;
    g_ShotHeader[13] = kScreenshotWidth >> 8;
    g_ShotHeader[14] = kScreenshotHeight & 255;
    g_ShotHeader[15] = kScreenshotHeight >> 8;
    bool ok = WritePicFile(file, g_ShotHeader, sizeof g_ShotHeader);
    // Rows go out from y = 479 down to 0 to match the header's bottom-to-top order. The ok test
    // stops at the first short write.
    for (int y = kScreenshotHeight - 1; ok && y >= 0; --y) {
        const uint16_t* src = pixels + y * kScreenshotWidth;
        for (int x = 0; x < kScreenshotWidth; ++x) {
            uint16_t p = src[x];
            // The low field goes to the first byte. For example, 0xFFFF gives 31*8 = 248, 63*4 =
            // 252 and 248, so white comes out as 248, 252, 248 rather than 255.
            g_ShotRow[3 * x] = static_cast<uint8_t>((p & 31) * 8);
            g_ShotRow[3 * x + 1] = static_cast<uint8_t>(((p >> 5) & 63) * 4);
            g_ShotRow[3 * x + 2] = static_cast<uint8_t>((p >> 11) * 8);
        }
        ok = WritePicFile(file, g_ShotRow, sizeof g_ShotRow);
    }
    ClosePicFile(file);
    return ok;
}
