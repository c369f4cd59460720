#include "host/sample_resampler.h"

#include <algorithm>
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
        flushed_ = other.flushed_;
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
    flushed_ = false;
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
        flushed_ = false;
    }
    if (position_ >= wav.frames)
        position_ = 0;
    if (rate <= 0 || !stream_ || wav.frames == 0) {
        std::fill_n(out, frames, int16_t{0});
        return frames;
    }

    const int wanted = frames * static_cast<int>(sizeof(int16_t));
    int16_t chunk[kFeedFrames];
    while (!flushed_ && SDL_AudioStreamAvailable(stream_) < wanted) {
        if (loopCount != 0 && loopsFed_ >= loopCount) {
            SDL_AudioStreamFlush(stream_);
            flushed_ = true;
            break;
        }
        // About as many source frames as the missing output needs, and at
        // least one, so that a low rate does not fill the stream for long.
        uint64_t missing =
            static_cast<uint64_t>(wanted - SDL_AudioStreamAvailable(stream_)) / sizeof(int16_t);
        uint64_t need = missing * static_cast<uint64_t>(rate) / outputRate + 1;
        uint32_t count =
            static_cast<uint32_t>(std::min<uint64_t>({need, kFeedFrames, wav.frames - position_}));
        for (uint32_t i = 0; i < count; ++i)
            chunk[i] = MonoSample(wav, position_ + i);
        if (SDL_AudioStreamPut(stream_, chunk, static_cast<int>(count * sizeof(int16_t))) != 0) {
            SDL_AudioStreamFlush(stream_);
            flushed_ = true;
            break;
        }
        position_ += count;
        if (position_ >= wav.frames) {
            position_ = 0;
            ++loopsFed_;
        }
    }
    int got = SDL_AudioStreamGet(stream_, out, wanted);
    return got > 0 ? got / static_cast<int>(sizeof(int16_t)) : 0;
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
