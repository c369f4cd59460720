// The music state machine.
#pragma once

#include <cstdint>

// Advances the music; once per audio pass of the game manager.
void UpdateMusic();
void StopMusic();
void SetMusicFadeRates(int32_t fadeOutSteps, int32_t fadeInSteps);
// Music volume, 16.16 (0x10000 = full).
void SetMusicVolume(int32_t level);
