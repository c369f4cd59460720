#include "sound/positional_sounds.h"

// stand-in: positional sound comes with the sound layer.
void PlayBikeSoundEx(BikeRecord*, int32_t, float, int32_t)
{
}

void UpdateBikeLoopSound(BikeRecord*, int32_t, float, int32_t volume, uint32_t* id)
{
    if (volume <= 0)
        *id = 0;
}
