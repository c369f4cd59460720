// Sample-playback library stand-in: a digital driver with sample voices
// that play PCM file images from memory.
//
// Output goes to an SDL2 audio device when one opens (the audio subsystem
// starts and QUARNEL_AUDIO is not "none"); otherwise to a null device that
// plays nothing but keeps every voice's status; or, when QUARNEL_AUDIO names a
// ".wav" file, to that file (host/audio_capture.h). Either way a voice's status
// follows the millisecond clock (host/millisecond_clock.h): a sample is done
// once its length, at its playback rate, times its loop count has passed,
// so with QUARNEL_CLOCK=fixed a run repeats exactly. The device hears each
// voice converted to its own rate by host/sample_resampler.h.
//
// Voices start done; AIL_stop_sample pauses, AIL_end_sample makes a voice
// done. Volume and pan run 0 to 127 (64 = centre); a loop count of 0
// repeats until the voice is stopped.
#pragma once

#include <cstdint>

struct DigitalDriver;
struct SampleVoice;
using HDIGDRIVER = DigitalDriver*;
using HSAMPLE = SampleVoice*;

// The output format asked of AIL_waveOutOpen.
struct WaveOutFormat {
    uint16_t formatTag;  // 1 = PCM
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};

inline constexpr uint32_t kSampleDone = 2;
inline constexpr uint32_t kSamplePlaying = 4;
inline constexpr uint32_t kSampleStopped = 8;

// 1 on success.
int32_t AIL_startup();
// Ends every voice, closes the output and frees the driver.
void AIL_shutdown();
int32_t AIL_set_preference(uint32_t number, int32_t value);
// 0 on success with *driver set; non-zero when the format is refused.
int32_t AIL_waveOutOpen(HDIGDRIVER* driver, void* waveOut, int32_t device, const WaveOutFormat* format);
// Null once the driver's voices are used up.
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver);
void AIL_init_sample(HSAMPLE sample);
// 1 when the image is a playable PCM file; 0 leaves the voice silent.
int32_t AIL_set_sample_file(HSAMPLE sample, const void* image, int32_t size);
void AIL_set_sample_volume(HSAMPLE sample, int32_t volume);
void AIL_set_sample_pan(HSAMPLE sample, int32_t pan);
void AIL_set_sample_playback_rate(HSAMPLE sample, int32_t rate);
void AIL_set_sample_loop_count(HSAMPLE sample, int32_t count);
void AIL_start_sample(HSAMPLE sample);
void AIL_stop_sample(HSAMPLE sample);
void AIL_end_sample(HSAMPLE sample);
uint32_t AIL_sample_status(HSAMPLE sample);
// With a null buffer: the whole file in memory the library allocates (free
// it with AIL_mem_free_lock); null when the file cannot be read.
void* AIL_file_read(const char* path, void* buffer);
// -1 when the file cannot be read.
int32_t AIL_file_size(const char* path);
void AIL_mem_free_lock(void* memory);

namespace host {

// Whether the driver's output is a real audio device (tests, diagnostics).
bool SampleOutputIsAudible();
// The volume, pan and playback rate a voice was last given (tests).
struct SampleSettings {
    int32_t volume, pan, rate, loopCount;
};
SampleSettings SampleSettingsOf(HSAMPLE sample);

}  // namespace host
