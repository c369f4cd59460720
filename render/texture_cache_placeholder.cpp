// Placeholder for the texture cache, until the cache itself is written: with
// no display-list interpreter nothing builds a texture, so the cache is
// always empty and its operations have nothing to free or restore. Replace
// this file with the real cache.
#include "platform/main_globals.h"
#include "render/texture_cache.h"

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
