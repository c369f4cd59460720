#include "sound/sound_calls.h"

#include "frontend/game_data.h"
#include "sound/music.h"
#include "sound/pc_sound.h"

int32_t g_SpeechVolume = 0x10000;

namespace {

// A sample id names a started sample only when it is not 0 and was handed out.
bool KnownSampleId(uint32_t id)
{
    return id != 0 && id <= PCSoundLastId();
}

}  // namespace

uint32_t SoundPlay(int32_t wav, float pitch, int32_t volume, int32_t pan, int32_t)
{
    // mended: an id outside the wave table took a queue entry and an id as if
    // it would play; it is refused here and the caller holds no sample.
    if (wav < 0 || wav >= kWavCount)
        return 0;
    return PCSoundPlay(wav, pitch, volume, pan);
}

void SoundChange(uint32_t id, float pitch, int32_t volume, int32_t pan, int32_t)
{
    // mended: a change for no sample (0, or an id never handed out) used a
    // queue entry the pass's real requests may need.
    if (KnownSampleId(id))
        PCSoundChange(id, pitch, volume, pan);
}

void SoundStop(uint32_t id)
{
    if (KnownSampleId(id))
        PCSoundStop(id);
}

uint32_t SoundIsPlaying(uint32_t id)
{
    return id == 0 ? 0 : PCSoundIsPlaying(id);
}

void SoundStopAll()
{
    PCSoundStopAll();
}

void SetSfxVolume(int32_t level)
{
    g_EffectsVolume = level;
}

void SetSpeechVolume(int32_t level)
{
    g_SpeechVolume = level;
}

void ApplySavedSoundLevels()
{
    SetMusicVolume(g_VolumeLevels.music);
    SetMusicFadeRates(120, 0);
    SetSfxVolume(g_VolumeLevels.effects);
    SetSpeechVolume(g_VolumeLevels.speech);
}

void AudioFrameTick(int32_t)
{
}
