// The texture cache's operations as far as start-up and the window need them.
// Building textures comes with the display-list interpreter; until then the
// cache stays empty and its operations have nothing to free or restore.
#include "render/texture_cache.h"
#include "platform/main_globals.h"

int32_t g_TextureFrame;

void ReleaseAllTextures()
{
}

void ExpireTextures()
{
}

void RestoreAllTextures()
{
    g_TexturesRestored = 1;
}
