#include "sound/positional_sounds.h"

// stand-in: positional sound comes with the sound layer.
void PlayBikeSoundEx(BikeRecord*, int32_t, float, int32_t)
{
}
