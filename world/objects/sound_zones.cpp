#include "world/objects/sound_zones.h"

// The zones come with the world objects.
void BuildScriptSoundZones()
{
}
