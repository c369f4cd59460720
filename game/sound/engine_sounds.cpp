#include "sound/engine_sounds.h"

// stand-in: engine sounds come with the sound layer.
void UpdateEngineSounds()
{
}
