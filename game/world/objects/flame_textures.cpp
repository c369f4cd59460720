#include "world/objects/flame_textures.h"

// The flame textures come with the world objects.
uint32_t CreateTextureAnimObject(TrackObjectRecord*)
{
    return 32;
}
