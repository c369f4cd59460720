/*
 * Plays WAV samples on up to 16 voices of a single global driver, mixing them through an SDL
 * callback or an audio capture when one is available. A voice's status follows the millisecond
 * clock: playedMilli grows with elapsed time times rate, and RefreshStatus ends the voice once all
 * its loops are covered. The mixer only sets heard when the resampler runs out. Every call that
 * changes a voice holds a MixerLock, so the callback never sees a voice half changed. Device open
 * and close are empty when SDL is absent.
 */
#include "host/sample_library.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/audio_capture.h"
#include "host/cd_tracks.h"
#include "host/millisecond_clock.h"
#include "host/sample_resampler.h"
#include "host/wav_format.h"

#if QUARNEL_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

constexpr int kVoicesPerDriver = 16;

}  // namespace

struct SampleVoice {
    host::WavInfo wav;
    bool loaded = false;
    // Also the state AIL_end_sample sets and that RefreshStatus reaches once the clock runs past
    // the end.
    uint32_t status = kSampleDone;
    int32_t volume = 127;
    int32_t pan = 64;
    int32_t rate = 22050;
    // Zero means endless looping: RefreshStatus never ends such a voice.
    int32_t loopCount = 1;
    // Time-keeping: source frames played, in thousandths of a frame, up to
    // the start of the current stretch of play at `rate`.
    uint64_t playedMilli = 0;
    // For example, 500 ms at a rate of 22050 adds 11,025,000, which is 11025 source frames.
    DWORD stretchStart = 0;
    // The mixer's way through the file; heard is set once it has played the
    // voice to its end (the clock still decides when the voice is done).
    host::VoiceResampler resampler;
    bool heard = false;
};

struct DigitalDriver {
    std::array<SampleVoice, kVoicesPerDriver> voices;
    int allocated = 0;
    uint32_t outputRate = 22050;
    uint16_t outputChannels = 1;
#if QUARNEL_HAVE_SDL2
    SDL_AudioDeviceID device = 0;
#endif
};

namespace {

std::unique_ptr<DigitalDriver> g_driver;
bool g_started = false;

// Keeps the audio callback out while a voice changes.
class MixerLock {
public:
    MixerLock()
    {
        // The capture is pumped before the device is locked.
        host::PumpAudioCapture();  // a capture hears the voices as they were until now
#if QUARNEL_HAVE_SDL2
        if (g_driver && g_driver->device != 0)
            SDL_LockAudioDevice(device_ = g_driver->device);
#endif
    }
    ~MixerLock()
    {
#if QUARNEL_HAVE_SDL2
        if (device_ != 0)
            SDL_UnlockAudioDevice(device_);
#endif
    }
    MixerLock(const MixerLock&) = delete;
    MixerLock& operator=(const MixerLock&) = delete;

private:
#if QUARNEL_HAVE_SDL2
    SDL_AudioDeviceID device_ = 0;
#endif
};

// Folds the time since the stretch began into the played count.
void CloseStretch(SampleVoice& v)
{
    DWORD now = timeGetTime();
    // DWORD subtraction wraps, so the elapsed milliseconds stay right across a timer wrap. A
    // negative rate counts as 0.
    v.playedMilli += static_cast<uint64_t>(now - v.stretchStart) * static_cast<uint64_t>(std::max(v.rate, 0));
    v.stretchStart = now;
}

void RefreshStatus(SampleVoice& v)
{
    if (v.status != kSamplePlaying || v.loopCount == 0)
        return;
    CloseStretch(v);
    // A 22050-frame file with loopCount 2 needs 44,100,000, so it is done after 2 s at rate 22050.
    uint64_t whole = static_cast<uint64_t>(v.wav.frames) * 1000u * static_cast<uint64_t>(v.loopCount);
    if (v.playedMilli >= whole)
        v.status = kSampleDone;
}

#if QUARNEL_HAVE_SDL2
// Adds one voice into the output frames; false once the voice has run out.
bool MixVoice(SampleVoice& v, int32_t* out, int16_t* voice, int frames, int channels, uint32_t outputRate)
{
    int got = v.resampler.Pull(v.wav, v.rate, v.loopCount, outputRate, voice, frames);
    // Pan 0 gives left 254 and right 0; pan 64 gives 126 and 128. Each gain is capped at 127
    // below, so the centre plays at nearly full level on both sides and only the far side fades.
    int32_t left = std::clamp(127 - v.pan, 0, 127) * 2;
    int32_t right = std::clamp(v.pan, 0, 127) * 2;
    for (int i = 0; i < got; ++i) {
        int32_t s = voice[i] * v.volume / 127;
        if (channels == 1) {
            out[i] += s;
        } else {
            out[2 * i] += s * std::min(left, 127) / 127;
            out[2 * i + 1] += s * std::min(right, 127) / 127;
        }
    }
    // Fewer frames than asked means the resampler reached the end of the voice.
    return got == frames;
}

void MixCallback(void* user, Uint8* stream, int length)
{
    auto* driver = static_cast<DigitalDriver*>(user);
    int channels = driver->outputChannels;
    // length is in bytes of 16-bit samples, so 4096 bytes in stereo is 1024 frames.
    int frames = length / static_cast<int>(sizeof(int16_t)) / channels;
    static thread_local std::unique_ptr<int32_t[]> mix;
    static thread_local std::unique_ptr<int16_t[]> voice;
    static thread_local int mixSize = 0;
    // The buffers only grow, and each thread reuses its own on every call.
    if (mixSize < frames * channels) {
        mixSize = frames * channels;
        mix = std::make_unique<int32_t[]>(static_cast<size_t>(mixSize));
        voice = std::make_unique<int16_t[]>(static_cast<size_t>(mixSize));
    }
    std::fill_n(mix.get(), frames * channels, 0);
    for (SampleVoice& v : driver->voices) {
        // Only playing, loaded voices not yet heard to their end are mixed. Stopped and done
        // voices add nothing.
        if (v.status == kSamplePlaying && v.loaded && !v.heard)
            v.heard = !MixVoice(v, mix.get(), voice.get(), frames, channels, driver->outputRate);
    }
    host::MixDiscTracks(mix.get(), frames, channels, driver->outputRate);
    auto* out = reinterpret_cast<int16_t*>(stream);
    for (int i = 0; i < frames * channels; ++i)
        out[i] = static_cast<int16_t>(std::clamp(mix[static_cast<size_t>(i)], -32768, 32767));
}

bool AudioWanted()
{
    const char* setting = std::getenv("QUARNEL_AUDIO");
    // QUARNEL_AUDIO=none turns output off; any other value, or none, leaves it on.
    return !(setting && std::strcmp(setting, "none") == 0);
}

bool PathExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// A machine with neither a sound card nor a sound server has nothing SDL
// could open; asking anyway makes the sound libraries print their own
// complaints on every start. SDL_AUDIODRIVER still decides when it is set.
bool SoundOutputPossible()
{
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER"))
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir(runtime);
        if (PathExists(dir + "/pulse/native") || PathExists(dir + "/pipewire-0"))
            return true;
    }
    return PathExists("/dev/snd");
}

void OpenDevice(DigitalDriver& driver, const WaveOutFormat& format)
{
    // When a capture starts, it drives MixCallback and no device is opened, so device stays 0.
    if (host::StartAudioCapture(driver.outputRate, driver.outputChannels, MixCallback, &driver))
        return;
    if (!AudioWanted() || !SoundOutputPossible() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSec);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = MixCallback;
    want.userdata = &driver;
    SDL_AudioSpec have{};
    driver.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (driver.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // The mixer works to the obtained rate and channel count.
    driver.outputRate = static_cast<uint32_t>(have.freq);
    driver.outputChannels = have.channels;
    SDL_PauseAudioDevice(driver.device, 0);
}

void CloseDevice(DigitalDriver& driver)
{
    if (driver.device == 0)
        return;
    SDL_CloseAudioDevice(driver.device);
    driver.device = 0;
    // Balances the SDL_InitSubSystem call in OpenDevice.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
#else
void OpenDevice(DigitalDriver&, const WaveOutFormat&)
{
}
void CloseDevice(DigitalDriver&)
{
}
#endif

}  // namespace

int32_t AIL_startup()
{
    g_started = true;
    return 1;
}

void AIL_shutdown()
{
    if (g_driver) {
        host::StopAudioCapture();
        CloseDevice(*g_driver);
        g_driver.reset();
    }
    g_started = false;
}

int32_t AIL_set_preference(uint32_t, int32_t)
{
    return 0;
}

int32_t AIL_waveOutOpen(HDIGDRIVER* driver, void*, int32_t device, const WaveOutFormat* format)
{
    *driver = nullptr;
    // Returns 0 on success and 1 on refusal. Only one driver may exist at a time, only device 0 is
    // accepted, and the format must be 16-bit tag-1 audio in mono or stereo.
    if (!g_started || g_driver || device != 0 || !format || format->formatTag != 1 ||
        (format->channels != 1 && format->channels != 2) || format->bitsPerSample != 16 ||
        format->samplesPerSec == 0)
        return 1;
    g_driver = std::make_unique<DigitalDriver>();
    g_driver->outputRate = format->samplesPerSec;
    g_driver->outputChannels = format->channels;
    // The device may fail to open without error. The driver is still returned and voices still run
    // by the clock, unheard.
    OpenDevice(*g_driver, *format);
    *driver = g_driver.get();
    return 0;
}

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver)
{
    if (!driver || driver->allocated >= kVoicesPerDriver)
        return nullptr;
    // Voices are handed out from the fixed array in order and never taken back, so the 17th
    // request gets null.
    return &driver->voices[static_cast<size_t>(driver->allocated++)];
}

void AIL_init_sample(HSAMPLE s)
{
    // The lock is held because the callback reads the voice being reset.
    MixerLock lock;
    *s = SampleVoice{};
}

int32_t AIL_set_sample_file(HSAMPLE s, const void* image, int32_t size)
{
    MixerLock lock;
    s->status = kSampleDone;
    s->resampler.Restart();
    // The rate is taken from the file, so a freshly loaded voice plays at its own speed.
    s->loaded = size > 0 && host::ParseWav(image, static_cast<size_t>(size), &s->wav, nullptr);
    if (s->loaded)
        s->rate = static_cast<int32_t>(s->wav.rate);
    return s->loaded ? 1 : 0;
}

void AIL_set_sample_volume(HSAMPLE s, int32_t volume)
{
    MixerLock lock;
    s->volume = std::clamp(volume, 0, 127);
}

void AIL_set_sample_pan(HSAMPLE s, int32_t pan)
{
    MixerLock lock;
    s->pan = std::clamp(pan, 0, 127);
}

void AIL_set_sample_playback_rate(HSAMPLE s, int32_t rate)
{
    MixerLock lock;
    // The time so far is folded in at the old rate before the change, so the played count stays
    // exact across rate changes.
    if (s->status == kSamplePlaying)
        CloseStretch(*s);
    s->rate = rate;
}

void AIL_set_sample_loop_count(HSAMPLE s, int32_t count)
{
    MixerLock lock;
    // A negative count is stored as 0, which RefreshStatus treats as endless.
    s->loopCount = std::max(count, 0);
}

void AIL_start_sample(HSAMPLE s)
{
    MixerLock lock;
    // A voice with no parsed file is left as it was.
    if (!s->loaded)
        return;
    s->status = kSamplePlaying;
    s->playedMilli = 0;
    s->stretchStart = timeGetTime();
    s->resampler.Restart();
    s->heard = false;
}

void AIL_stop_sample(HSAMPLE s)
{
    MixerLock lock;
    // Refreshing first lets a voice that already ran out report done rather than stopped.
    RefreshStatus(*s);
    if (s->status == kSamplePlaying)
        s->status = kSampleStopped;
}

void AIL_end_sample(HSAMPLE s)
{
    MixerLock lock;
    s->status = kSampleDone;
}

uint32_t AIL_sample_status(HSAMPLE s)
{
    MixerLock lock;
    RefreshStatus(*s);
    return s->status;
}

void* AIL_file_read(const char* path, void* buffer)
{
    int32_t size = AIL_file_size(path);
    if (size < 0)
        return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    // At least one byte is allocated, so an empty file still yields a non-null block. A caller's
    // buffer must hold AIL_file_size bytes. Blocks from malloc go back through AIL_mem_free_lock.
    void* memory = buffer ? buffer : std::malloc(static_cast<size_t>(std::max(size, 1)));
    bool read = memory && std::fread(memory, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    std::fclose(file);
    if (!read && !buffer)
        std::free(memory);
    return read ? memory : nullptr;
}

int32_t AIL_file_size(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return -1;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    std::fclose(file);
    // Gives -1 when the file cannot be opened, cannot be sized, or is larger than INT32_MAX.
    return size < 0 || size > INT32_MAX ? -1 : static_cast<int32_t>(size);
}

void AIL_mem_free_lock(void* memory)
{
    std::free(memory);
}

namespace host {

bool SampleOutputIsAudible()
{
#if QUARNEL_HAVE_SDL2
    // Only an open SDL device counts; a capture alone, or no device, is not audible.
    return g_driver && g_driver->device != 0;
#else
    return false;
#endif
}

SampleSettings SampleSettingsOf(HSAMPLE s)
{
    return {s->volume, s->pan, s->rate, s->loopCount};
}

}  // namespace host
