#include "host/sample_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if QUARNEL_HAVE_SDL2
#include <SDL.h>
#endif

namespace host {

namespace {

// Source frames fed at most at once: enough to keep the stream's own
// overhead small, few enough that a very low rate does not buffer seconds.
constexpr uint32_t kFeedFrames = 512;
// Silence fed at most to push a voice's tail out of the stream: well over
// the block the stream holds back.
constexpr uint32_t kMaxSilence = 8192;

}  // namespace

int16_t MonoSample(const WavInfo& wav, uint32_t frame)
{
    const uint8_t* p = wav.data + static_cast<size_t>(frame) * wav.channels * (wav.bits / 8);
    int32_t sum = 0;
    for (int c = 0; c < wav.channels; ++c) {
        if (wav.bits == 8)
            sum += (p[c] - 128) * 256;
        else
            sum += static_cast<int16_t>(p[2 * c] | (p[2 * c + 1] << 8));
    }
    return static_cast<int16_t>(sum / wav.channels);
}

VoiceResampler::~VoiceResampler()
{
    Free();
}

VoiceResampler::VoiceResampler(VoiceResampler&& other) noexcept
{
    *this = std::move(other);
}

VoiceResampler& VoiceResampler::operator=(VoiceResampler&& other) noexcept
{
    if (this != &other) {
        Free();
        stream_ = std::exchange(other.stream_, nullptr);
        streamRate_ = other.streamRate_;
        streamOutputRate_ = other.streamOutputRate_;
        position_ = other.position_;
        loopsFed_ = other.loopsFed_;
        owed_ = other.owed_;
    }
    return *this;
}

void VoiceResampler::Free()
{
#if QUARNEL_HAVE_SDL2
    if (stream_)
        SDL_FreeAudioStream(stream_);
#endif
    stream_ = nullptr;
    streamRate_ = 0;
    streamOutputRate_ = 0;
}

void VoiceResampler::Restart()
{
#if QUARNEL_HAVE_SDL2
    if (stream_)
        SDL_AudioStreamClear(stream_);
#endif
    position_ = 0;
    loopsFed_ = 0;
    owed_ = 0.0;
}

#if QUARNEL_HAVE_SDL2
int VoiceResampler::Pull(const WavInfo& wav, int32_t rate, int32_t loopCount, uint32_t outputRate,
                         int16_t* out, int frames)
{
    if (frames <= 0)
        return 0;
    if (rate > 0 && outputRate > 0 && outputRate <= INT32_MAX &&
        (!stream_ || streamRate_ != rate || streamOutputRate_ != outputRate)) {
        // A new rate gets a new stream; what the old one still held is
        // dropped, a few milliseconds at most, and feeding goes on from the
        // same source frame.
        Free();
        stream_ = SDL_NewAudioStream(AUDIO_S16SYS, 1, rate, AUDIO_S16SYS, 1, static_cast<int>(outputRate));
        if (stream_) {
            streamRate_ = rate;
            streamOutputRate_ = outputRate;
        }
        owed_ = 0.0;
    }
    if (position_ >= wav.frames)
        position_ = 0;
    if (rate <= 0 || !stream_ || wav.frames == 0) {
        std::fill_n(out, frames, int16_t{0});
        return frames;
    }

    // The stream holds back the output of its last block of input, and its
    // flush does not always let that out, so the tail is pushed through with
    // silence instead and the voice ends after exactly the output its input
    // was worth (owed_).
    const auto fedAll = [&] { return loopCount != 0 && loopsFed_ >= loopCount; };
    const auto wantedBytes = [&] {
        int wanted = fedAll() ? static_cast<int>(std::min<double>(frames, std::floor(owed_))) : frames;
        return wanted * static_cast<int>(sizeof(int16_t));
    };
    int16_t chunk[kFeedFrames];
    uint32_t silence = 0;
    while (SDL_AudioStreamAvailable(stream_) < wantedBytes() && silence < kMaxSilence) {
        // About as many source frames as the missing output needs, and at
        // least one, so that a low rate does not fill the stream for long.
        uint64_t missing = static_cast<uint64_t>(wantedBytes() - SDL_AudioStreamAvailable(stream_)) / 2;
        uint64_t need = missing * static_cast<uint64_t>(rate) / outputRate + 1;
        uint32_t count;
        if (fedAll()) {
            count = static_cast<uint32_t>(std::min<uint64_t>(need, kFeedFrames));
            std::fill_n(chunk, count, int16_t{0});
            silence += count;
        } else {
            count = static_cast<uint32_t>(std::min<uint64_t>({need, kFeedFrames, wav.frames - position_}));
            for (uint32_t i = 0; i < count; ++i)
                chunk[i] = MonoSample(wav, position_ + i);
            position_ += count;
            if (position_ >= wav.frames) {
                position_ = 0;
                ++loopsFed_;
            }
            owed_ += static_cast<double>(count) * outputRate / rate;
        }
        if (SDL_AudioStreamPut(stream_, chunk, static_cast<int>(count * sizeof(int16_t))) != 0)
            break;
    }
    int got = SDL_AudioStreamGet(stream_, out, wantedBytes());
    got = got > 0 ? got / static_cast<int>(sizeof(int16_t)) : 0;
    owed_ = std::max(0.0, owed_ - got);
    return got;
}
#else
int VoiceResampler::Pull(const WavInfo&, int32_t, int32_t, uint32_t, int16_t* out, int frames)
{
    // No output exists without SDL2; the voice is silent and never ends.
    std::fill_n(out, std::max(frames, 0), int16_t{0});
    return std::max(frames, 0);
}
#endif

}  // namespace host
