#include "world/objects/sound_zones.h"

// stand-in: the zones come with the world objects.
void BuildScriptSoundZones()
{
}
