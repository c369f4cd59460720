#include "render/texture_cache.h"
#include "platform/main_globals.h"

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

namespace {

constexpr int32_t kReleasedByReleaseAll = -5;
constexpr int32_t kExpiryGenerations = 8;

// Releasing a slot's texture object comes with texture building; until then
// a slot holds nothing to release.
void ReleaseSlot(TextureCacheSlot& slot, int32_t lastUse)
{
    slot.key = 0;
    slot.lastUse = lastUse;
}

}  // namespace

void ReleaseAllTextures()
{
    for (int32_t slot = 1; slot < kTextureCacheSlots; ++slot)
        ReleaseSlot(g_TextureCache[slot], kReleasedByReleaseAll);
}

void ExpireTextures()
{
    for (int32_t slot = 1; slot < kTextureCacheSlots; ++slot) {
        TextureCacheSlot& entry = g_TextureCache[slot];
        if (entry.key != 0 && entry.lastUse < g_TextureFrame - kExpiryGenerations)
            ReleaseSlot(entry, 0);
    }
}

void RestoreAllTextures()
{
    g_TexturesRestored = 1;
}
