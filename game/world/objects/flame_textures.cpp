#include "world/objects/flame_textures.h"

// stand-in: the flame textures come with the world objects.
uint32_t CreateTextureAnimObject(TrackObjectRecord*)
{
    return 32;
}
