// A voice's samples on their way to the output: taken from the file's frames
// (mixed down to one 16-bit channel), looped as often as asked and converted
// from the voice's playback rate to the output's by an SDL audio stream,
// which filters between samples instead of repeating or dropping them, so a
// sample recorded at any rate sounds at its own pitch.
#pragma once

#include <cstdint>

#include "host/wav_format.h"

struct _SDL_AudioStream;

namespace host {

class VoiceResampler {
public:
    VoiceResampler() = default;
    ~VoiceResampler();
    VoiceResampler(VoiceResampler&& other) noexcept;
    VoiceResampler& operator=(VoiceResampler&& other) noexcept;
    VoiceResampler(const VoiceResampler&) = delete;
    VoiceResampler& operator=(const VoiceResampler&) = delete;

    // Starts again from the file's first frame, with nothing buffered.
    void Restart();

    // Writes up to `frames` frames at outputRate into out: the file played
    // loopCount times (0: for ever) at `rate` frames a second. Returns the
    // frames written, fewer than asked once the voice has been heard to its
    // end. A rate that cannot be converted (0 or less) gives silence and
    // never ends; a change of rate carries on from the same place in the
    // file.
    int Pull(const WavInfo& wav, int32_t rate, int32_t loopCount, uint32_t outputRate, int16_t* out,
             int frames);

private:
    void Free();

    _SDL_AudioStream* stream_ = nullptr;
    int32_t streamRate_ = 0;
    uint32_t streamOutputRate_ = 0;
    uint32_t position_ = 0;  // the next source frame to feed
    int32_t loopsFed_ = 0;
    double owed_ = 0.0;  // output frames the input fed so far is worth, not yet handed out
};

// One source frame as a single 16-bit sample.
int16_t MonoSample(const WavInfo& wav, uint32_t frame);

}  // namespace host
