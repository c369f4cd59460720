// The game's sample files: "wavs/" + name + ".wav".
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testdata {

struct WavName {
    const char* name;
    uint32_t rate;  // base sample rate in Hz
    bool loop;
};

inline constexpr int kWavCount = 140;
// By sound id.
extern const std::array<WavName, kWavCount> kWavNames;

// A PCM WAV file: mono, 8-bit, `samples` samples of a short tone.
std::vector<uint8_t> BuildWav(uint32_t rate, uint32_t samples);

// A PCM WAV file of 16-bit samples, `channels` interleaved.
std::vector<uint8_t> BuildWav16(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples);

}  // namespace testdata
