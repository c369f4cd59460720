#include "sound/sound_calls.h"

#include "sound/pc_sound.h"

// stand-in: playing comes with the sound layer.
uint32_t SoundPlay(int32_t, float, int32_t, int32_t, int32_t)
{
    return 0;
}

void SoundStop(uint32_t)
{
}

void SetSfxVolume(int32_t level)
{
    g_EffectsVolume = level;
}

void SetSpeechVolume(int32_t)
{
}

void ApplySavedSoundLevels()
{
}

void AudioFrameTick(int32_t)
{
}
