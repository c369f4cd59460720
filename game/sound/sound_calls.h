// The calls through which game code plays sounds, and the volume levels.
#pragma once

#include <cstdint>

// Plays a sample: pitch multiplies the base rate, volume is 16.16 (0x10000 =
// full), pan 0..127; the fifth argument is accepted and ignored. Returns the
// sample id, 0 = none.
uint32_t SoundPlay(int32_t wav, float pitch, int32_t volume, int32_t pan, int32_t extra);

// Stops one sample.
void SoundStop(uint32_t id);

void SetSfxVolume(int32_t level);
void SetSpeechVolume(int32_t level);
// Applies the saved music, effects and speech levels; once at start.
void ApplySavedSoundLevels();
// Called twice per frame by the game manager; does nothing on this platform.
void AudioFrameTick(int32_t unused);
