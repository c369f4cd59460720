// Reading the header of a RIFF/WAVE file image held in memory.
//
// Only uncompressed PCM is played: 8-bit unsigned or 16-bit little-endian
// signed samples, one or two channels. Every length in the file is checked
// against the image before it is used, so a truncated or damaged file is
// refused with a reason rather than read past its end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

struct WavInfo {
    uint32_t rate = 0;      // samples a second, as the file gives it
    uint16_t channels = 0;  // 1 or 2
    uint16_t bits = 0;      // 8 or 16
    const uint8_t* data = nullptr;
    uint32_t frames = 0;  // sample frames in the data chunk
};

// True when the image holds playable PCM; else false with a short reason.
bool ParseWav(const void* image, size_t size, WavInfo* info, const char** reason);

}  // namespace host
