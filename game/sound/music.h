// The music state machine: tunes fade in and out on the CD volume.
//
// A new tune never cuts in: the playing one fades out, the CD stops, and the
// new one starts from silence and fades in. The machine leaves its results
// in the CD layer's request words (cd_audio.h), which the frame render
// carries out. Tunes are CdTrackTable entries minus one (0 to 24).
#pragma once

#include <cstdint>

// The duck factor, 0..256 (256 = not ducked): the rider update lowers the
// music while the first player's bike is deafened in a one-player race.
extern int32_t g_MusicVolumeScale;

enum MusicState : int32_t {
    kMusicIdle = 0,
    kMusicFadingIn = 1,
    kMusicPlaying = 2,
    kMusicFadingOut = 3,
    kMusicStopped = 4,
};

// Asks for a tune (-1 = silence); a playing tune fades out first.
void RequestMusic(int32_t tune);
void StopMusic();
// Music volume, 16.16 (0x10000 = full).
void SetMusicVolume(int32_t level);
// Fade lengths in steps of the machine, each held to 1..0x10000 (0 and 1 are immediate).
void SetMusicFadeRates(int32_t fadeOutSteps, int32_t fadeInSteps);
// Once per pass of the game manager.
void UpdateMusic();
void RunMusicStateMachine();
