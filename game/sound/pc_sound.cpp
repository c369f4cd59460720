#include <cstdio>
#include <cstdlib>

#include "console/debug_print.h"
#include "host/wav_format.h"
#include "sound/pc_sound_internal.h"

int32_t g_EffectsVolume = 0x10000;

SoundRequest g_SoundQueue[kSoundQueueSize];
int32_t g_SoundQueueCount;
SampleHandleSlot g_Voices;
int32_t g_VoiceCount;
HDIGDRIVER g_DigDriver;
void* g_WavImage[kWavCount];
int32_t g_WavSize[kWavCount];

namespace {

uint32_t g_lastSampleId;
uint8_t g_wavLoop[kWavCount];

const char kQueueFullText[] = "!!!!!!!!!!!!!!!!!!!!! TK: out of sound queue!!!!!!!!!!.\n";

// Takes the next entry; null (after saying so) when the queue is full.
SoundRequest* Enqueue()
{
    if (g_SoundQueueCount >= kSoundQueueSize) {
        DebugPrintf(kQueueFullText);
        return nullptr;
    }
    SoundRequest* r = &g_SoundQueue[g_SoundQueueCount++];
    if (g_SoundQueueCount == kSoundQueueSize)
        DebugPrintf(kQueueFullText);
    return r;
}

int32_t PlaybackRate(int32_t wav, float pitch)
{
    float rate = static_cast<float>(g_WavBaseRate[wav]) * pitch;
    // mended: a pitch that is not a number or is far out of range made the
    // conversion to an integer undefined; such rates are held to 0..1 MHz.
    if (!(rate >= 0.0f))
        return 0;
    return rate >= 1.0e6f ? 1000000 : static_cast<int32_t>(rate);
}

void SilenceVoice(int voice)
{
    g_Voices.id[voice] = 0;
    AIL_stop_sample(g_Voices.handle[voice]);
    AIL_end_sample(g_Voices.handle[voice]);
}

// A sound from id 100 up takes a random voice when none is free.
void StealVoiceFor(int request, uint32_t id)
{
    DebugPrintf("Couldnt alloc sound!\n");
    if (g_VoiceCount <= 0)
        return;
    int voice;
    do {
        voice = std::rand() & 31;
    } while (voice >= g_VoiceCount);
    SilenceVoice(voice);
    if (!StartQueuedSample(request, id))
        DebugPrintf("!!!!!!!!! EXTREME WARNING!! :Couldnt alloc sound 2ND TIME!!!!\n");
}

void ChangeSample(const SoundRequest& r)
{
    for (int v = 0; v < g_VoiceCount; ++v) {
        if (g_Voices.id[v] != r.id || AIL_sample_status(g_Voices.handle[v]) == kSampleDone)
            continue;
        AIL_set_sample_volume(g_Voices.handle[v], SampleVolume(r.volume));
        AIL_set_sample_pan(g_Voices.handle[v], r.pan);
        AIL_set_sample_playback_rate(g_Voices.handle[v], PlaybackRate(g_Voices.wav[v], r.pitch));
        return;
    }
}

void CarryOut(int index)
{
    SoundRequest& r = g_SoundQueue[index];
    switch (r.op) {
    case kSoundOpPlay:
        if (!StartQueuedSample(index, r.id) && r.wav >= static_cast<uint32_t>(kFirstPrioritySound))
            StealVoiceFor(index, r.id);
        break;
    case kSoundOpStop:
        for (int v = 0; v < g_VoiceCount; ++v) {
            if (g_Voices.id[v] == r.id)
                SilenceVoice(v);
        }
        break;
    case kSoundOpStopAll:
        for (int v = 0; v < g_VoiceCount; ++v)
            SilenceVoice(v);
        break;
    case kSoundOpChange:
        ChangeSample(r);
        break;
    default:
        break;
    }
    r.op = kSoundOpNone;
}

}  // namespace

int32_t SampleVolume(int32_t volume)
{
    // In 64 bits: volumes above full are allowed and would overflow the first product.
    int64_t scaled = static_cast<int64_t>(volume) * 25 / 65536;
    return static_cast<int32_t>(scaled * g_EffectsVolume / 65536);
}

int InitSoundSystem()
{
    if (AIL_startup() == 0) {
        DebugPrintf("Failed to init sound system!\n");
        return 0;
    }
    AIL_set_preference(15, 0);
    const WaveOutFormat format = {1, 1, 22050, 44100, 2, 16};
    if (AIL_waveOutOpen(&g_DigDriver, nullptr, 0, &format) != 0) {
        DebugPrintf("Failed to set sound format!\n");
        return 0;
    }
    return 1;
}

void LoadWavTable()
{
    for (void*& image : g_WavImage)
        image = nullptr;
    for (int w = 0; w < kWavCount; ++w) {
        const char* path = g_WavTable[w].path;
        g_WavImage[w] = AIL_file_read(path, nullptr);
        g_WavSize[w] = AIL_file_size(path);
        g_wavLoop[w] = g_WavTable[w].loop;
        // mended: a missing or damaged file used to go unreported and reach the
        // library as it was; it is named on stderr (in every run, not only
        // with debug output) and its sound stays silent.
        host::WavInfo info;
        const char* reason = "cannot be read";
        if (!g_WavImage[w] || g_WavSize[w] <= 0 ||
            !host::ParseWav(g_WavImage[w], static_cast<size_t>(g_WavSize[w]), &info, &reason)) {
            std::fprintf(stderr, "quarnel: sound file \"%s\": %s; that sound stays silent\n", path, reason);
            AIL_mem_free_lock(g_WavImage[w]);
            g_WavImage[w] = nullptr;
            g_WavSize[w] = 0;
        }
    }
}

void InitPCSound()
{
    g_SoundQueueCount = 0;
    g_lastSampleId = 0;
    InitSoundSystem();
    g_VoiceCount = 0;
    for (int v = 0; v < kMaxVoices; ++v) {
        g_Voices.handle[v] = AIL_allocate_sample_handle(g_DigDriver);
        if (!g_Voices.handle[v])
            break;
        g_Voices.id[v] = 0;
        g_Voices.wav[v] = 0;
        ++g_VoiceCount;
    }
    LoadWavTable();
}

uint32_t PCSoundPlay(int32_t wav, float pitch, int32_t volume, int32_t pan)
{
    // mended: after 2^32 requests the counter came round to 0, which names no sample.
    if (++g_lastSampleId == 0)
        ++g_lastSampleId;
    uint32_t id = g_lastSampleId;
    if (SoundRequest* r = Enqueue())
        *r = {kSoundOpPlay, static_cast<uint32_t>(wav), pitch, volume, pan, id};
    return id;
}

void PCSoundStop(uint32_t id)
{
    if (SoundRequest* r = Enqueue())
        *r = {kSoundOpStop, 0, 0.0f, 0, 0, id};
}

void PCSoundStopAll()
{
    if (SoundRequest* r = Enqueue())
        *r = {kSoundOpStopAll, 0, 0.0f, 0, 0, 0};
}

void PCSoundChange(uint32_t id, float pitch, int32_t volume, int32_t pan)
{
    if (SoundRequest* r = Enqueue())
        *r = {kSoundOpChange, 0, pitch, volume, pan, id};
}

uint32_t PCSoundIsPlaying(uint32_t id)
{
    for (int v = 0; v < g_VoiceCount; ++v) {
        if (g_Voices.id[v] == id && AIL_sample_status(g_Voices.handle[v]) != kSampleDone)
            return id;
    }
    return 0;
}

uint32_t PCSoundLastId()
{
    return g_lastSampleId;
}

bool StartQueuedSample(int request, uint32_t id)
{
    if (!g_DigDriver)
        return true;
    const SoundRequest& r = g_SoundQueue[request];
    // mended: a sound id outside the table, or one whose file was missing or
    // damaged, is consumed without sound instead of reaching the library.
    if (r.wav >= static_cast<uint32_t>(kWavCount) || !g_WavImage[r.wav])
        return true;
    int voice = 0;
    while (voice < g_VoiceCount && AIL_sample_status(g_Voices.handle[voice]) != kSampleDone)
        ++voice;
    if (voice == g_VoiceCount)
        return false;
    HSAMPLE handle = g_Voices.handle[voice];
    g_Voices.id[voice] = id;
    AIL_init_sample(handle);
    AIL_set_sample_file(handle, g_WavImage[r.wav], g_WavSize[r.wav]);
    g_Voices.wav[voice] = static_cast<int32_t>(r.wav);
    AIL_set_sample_volume(handle, SampleVolume(r.volume));
    AIL_set_sample_pan(handle, r.pan);
    AIL_set_sample_playback_rate(handle, PlaybackRate(static_cast<int32_t>(r.wav), r.pitch));
    AIL_set_sample_loop_count(handle, g_wavLoop[r.wav] ? 0 : 1);
    AIL_start_sample(handle);
    return true;
}

void UpdatePCSound()
{
    if (g_SoundQueueCount == 0)
        return;
    for (int i = 0; i < g_SoundQueueCount; ++i)
        CarryOut(i);
    g_SoundQueueCount = 0;
}

void EndAllSamples()
{
    if (!g_DigDriver)
        return;
    for (int v = 0; v < g_VoiceCount; ++v)
        AIL_end_sample(g_Voices.handle[v]);
}

void TermPCSound()
{
    EndAllSamples();
    for (void*& image : g_WavImage) {
        if (image)
            AIL_mem_free_lock(image);
        image = nullptr;
    }
    AIL_shutdown();
    g_DigDriver = nullptr;
    g_VoiceCount = 0;
}
