#include "sound/music.h"

int32_t g_MusicVolumeScale = 256;

// stand-in: the state machine comes with the CD-audio music.
void UpdateMusic()
{
}

void StopMusic()
{
}

void SetMusicFadeRates(int32_t, int32_t)
{
}

void SetMusicVolume(int32_t)
{
}
