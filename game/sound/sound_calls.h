// The calls through which game code plays sounds, and the volume levels.
//
// They keep the console's sound interface (pitch as a multiplier of the
// wave's base rate, volume 16.16 with 0x10000 = full and louder allowed, pan
// 0 = left .. 64 = centre .. 127 = right, and a fifth value from the
// listening view that is accepted and ignored) and pass straight on to the
// request queue, so nothing plays before the main loop's next drain: an id
// just returned reports not playing until then.
#pragma once

#include <cstdint>

// Plays a sample of wave-table entry `wav`; returns its sample id at once,
// 0 = none (an id outside the table is refused).
uint32_t SoundPlay(int32_t wav, float pitch, int32_t volume, int32_t pan, int32_t extra);
// Changes a playing sample; ignored when it has ended.
void SoundChange(uint32_t id, float pitch, int32_t volume, int32_t pan, int32_t extra = 0);
void SoundStop(uint32_t id);
// id while a voice still plays it, else 0.
uint32_t SoundIsPlaying(uint32_t id);
void SoundStopAll();

// The effects level scales every sample when it starts or changes; the
// speech level only turns announcer lines on (above 0) or off. 16.16 each.
extern int32_t g_SpeechVolume;
void SetSfxVolume(int32_t level);
void SetSpeechVolume(int32_t level);
// The game manager's start: the saved music, effects and speech levels with
// a two-second music fade-out.
void ApplySavedSoundLevels();
// Called twice per frame by the game manager; does nothing on this platform.
void AudioFrameTick(int32_t unused);
