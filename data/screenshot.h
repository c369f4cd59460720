// Saves a 640 x 480 frame of 16-bit (5-6-5) pixels as an uncompressed 24-bit
// TGA file named prefix + shot number + ".tga".
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr int kScreenshotWidth = 640;
inline constexpr int kScreenshotHeight = 480;

// Writes "%s%d.tga" with the prefix and the shot counter, then advances the
// counter. False when the file could not be opened or written.
bool ScreenshotWrite(const char* prefix, const uint16_t* pixels);

FILE* OpenPicFile(const char* name);
bool WritePicFile(FILE* file, const void* buffer, size_t length);
void ClosePicFile(FILE* file);
