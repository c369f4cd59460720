// The texture cache's operations that the main loop, the window procedure
// and the window object call.
#pragma once

#include <cstdint>

// The cache generation; the main loop sets it to 1000 before its first pass.
extern int32_t g_TextureFrame;

// Frees every slot, whatever its state.
void ReleaseAllTextures();
// Frees the slots not bound during the last 8 generations.
void ExpireTextures();
// Restores every used slot after lost surfaces and sets g_TexturesRestored.
void RestoreAllTextures();
