#include "sound/music.h"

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
