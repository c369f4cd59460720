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

// What each sound of the data set sounds like, so that a captured run shows
// which sounds played: the engines are buzzy loops, the countdown a clean
// beep, blasts and impacts noise bursts, the announcer lines three-note
// patterns, and every other sound a tone of its own pitch (held for loops,
// decaying for one-shots).
enum class SoundKind { Buzz, Beep, Noise, Notes, Tone, DecayingTone };
struct SoundRecipe {
    SoundKind kind;
    float hz[3];  // the fundamental; the three notes of a pattern
    float seconds;
};
SoundRecipe RecipeOf(int id);
// The data set's file for sound `id`, mono 8-bit at the table's base rate.
std::vector<uint8_t> BuildSoundWav(int id);

// A PCM WAV file of 16-bit samples, `channels` interleaved.
std::vector<uint8_t> BuildWav16(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples);

}  // namespace testdata
