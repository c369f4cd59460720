#include "render/texture_cache.h"

TextureCacheSlot g_TextureCache[kTextureCacheSlots];
int32_t g_TextureFrame;
uint32_t g_NewTextureSlot;
uint32_t g_TlutAddress;
uint16_t g_ConvertedTlut[256];
TexturePixelLayout g_TexturePixelLayout;

int32_t FindTextureSlot(uint32_t key)
{
    for (int32_t slot = 0; slot < kTextureCacheSlots; ++slot) {
        if (g_TextureCache[slot].key == key)
            return slot;
    }
    return -1;
}

uint32_t MakeMatN64(uint32_t width, uint32_t height, uint32_t format, uint32_t size, uint32_t tlutMode,
                    uint32_t texelAddress, uint32_t sMode, uint32_t tMode)
{
    // Texel conversion into device surfaces is not built yet: no texture.
    return 0;
}
