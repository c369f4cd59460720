#include "sound/engine_sounds.h"

// Engine sounds come with the sound layer.
void UpdateEngineSounds()
{
}

void InitEngineSounds(int32_t)
{
}
