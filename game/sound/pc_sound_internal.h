// The sound layer's records, for its own files and tests.
#pragma once

#include <cstdint>

#include "host/sample_library.h"
#include "sound/pc_sound.h"

enum SoundOp : uint32_t {
    kSoundOpNone = 0,
    kSoundOpPlay = 1,
    kSoundOpStop = 2,
    kSoundOpStopAll = 3,
    kSoundOpChange = 4
};

struct SoundRequest {
    uint32_t op;     // +0
    uint32_t wav;    // +4
    float pitch;     // +8
    int32_t volume;  // +12
    int32_t pan;     // +16
    uint32_t id;     // +20
};
static_assert(sizeof(SoundRequest) == 24);

inline constexpr int kSoundQueueSize = 256;
inline constexpr int kMaxVoices = 12;
// Sounds from this id up may take a voice from another sound.
inline constexpr int kFirstPrioritySound = 100;

struct WavTableEntry {
    const char* path;
    uint8_t loop;
};
extern const WavTableEntry g_WavTable[kWavCount];
extern const int32_t g_WavBaseRate[kWavCount];

extern SoundRequest g_SoundQueue[kSoundQueueSize];
extern int32_t g_SoundQueueCount;

// The voices, as parallel arrays by voice number.
struct SampleHandleSlot {
    HSAMPLE handle[kMaxVoices];
    int32_t wav[kMaxVoices];  // the sound the voice last started, for a change's rate
    uint32_t id[kMaxVoices];  // the sample id it plays, 0 = none
};
extern SampleHandleSlot g_Voices;
extern int32_t g_VoiceCount;
extern HDIGDRIVER g_DigDriver;

// The loaded files, null when missing or refused.
extern void* g_WavImage[kWavCount];
extern int32_t g_WavSize[kWavCount];

void LoadWavTable();
int InitSoundSystem();
bool StartQueuedSample(int request, uint32_t id);
void EndAllSamples();
int32_t SampleVolume(int32_t volume);
