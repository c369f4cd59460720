/*
 * Keeps a fixed table of Direct3D textures built from console texels, each slot tagged with the
 * key of the texture command that asked for it. MakeMatN64 fills the first free slot from 1 upward
 * and FindTextureSlot finds it again by key. The release functions free slots by age, owner
 * palette, texel address or memory range, always through ReleaseSlot. A small per-frame list
 * gathers texel addresses to convert again until RedoRequestedTexels drains it.
 */
#include "render/texture_cache.h"

#include <algorithm>
#include <cstdint>

#include "console/debug_print.h"
#include "render/d3d_device.h"
#include "render/display_globals.h"
#include "render/display_list.h"

TextureCacheSlot g_TextureCache[kTextureCacheSlots];
int32_t g_TextureFrame;
uint32_t g_NewTextureSlot;
uint32_t g_ReleaseTexturesRequest;
uint32_t g_redopalette;
uint32_t g_TlutAddress;
uint16_t g_ConvertedTlut[256];

namespace {

// Every build and release loop starts here, so slot 0 lies outside all of them.
constexpr int kFirstCacheSlot = 1;
// How many used slots ReleaseSomeTextures frees each time a build fails.
constexpr int kSlotsFreedPerFailure = 8;

// Texel addresses asked to be converted again this frame, held without duplicates; only the first
// s_texelsRedoCount entries are valid.
uint32_t s_texelsRedo[kTexelsRedoRequests];
int s_texelsRedoCount = 0;

// Clearing used and zeroing the key means FindTextureSlot can no longer return the slot; ownerTag
// and the surface fields keep their values.
void ReleaseSlot(TextureCacheSlot& slot)
{
    slot.texture.Release();
    slot.used = false;
    slot.key = TextureKey{};
    slot.lastUse = 0;
}

// The predicate is called only for used slots, in index order from slot 1, so a counting predicate
// sees them in that order.
template <typename Pred> void ReleaseUsedWhere(Pred pred)
{
    for (int i = kFirstCacheSlot; i < kTextureCacheSlots; ++i) {
        TextureCacheSlot& slot = g_TextureCache[i];
        if (slot.used && pred(slot))
            ReleaseSlot(slot);
    }
}

}  // namespace

bool TexelsUsePalette(uint32_t format, uint32_t tlutMode)
{
    return (format == 0 || format == 1) && (tlutMode == kTlutRgba16 || tlutMode == kTlutIa16);
}

TextureKey MakeTextureKey(uint32_t width, uint32_t height, uint32_t format, uint32_t size, uint32_t tlutMode,
                          uint32_t texelAddress, uint32_t sMode, uint32_t tMode, uint32_t palette)
{
    TextureKey key{};
    key.texels = texelAddress;
    // Zeroing the palette for texels that use none lets the texture be found again whatever
    // palette is loaded later.
    key.palette = TexelsUsePalette(format, tlutMode) ? palette : 0;
    key.tlutMode = tlutMode;
    // Width 0 is stored as 256, as MakeMatN64 also does, so both spellings give equal keys.
    key.width = static_cast<uint16_t>(width == 0 ? 256 : width);
    key.height = static_cast<uint16_t>(height);
    key.format = static_cast<uint8_t>(format);
    key.size = static_cast<uint8_t>(size);
    key.sMode = static_cast<uint8_t>(sMode);
    key.tMode = static_cast<uint8_t>(tMode);
    return key;
}

int32_t FindTextureSlot(const TextureKey& key)
{
    for (int32_t slot = 0; slot < kTextureCacheSlots; ++slot) {
        if (g_TextureCache[slot].used && g_TextureCache[slot].key == key)
            return slot;
    }
    return -1;
}

uint32_t MakeMatN64(uint32_t width, uint32_t height, uint32_t format, uint32_t size, uint32_t tlutMode,
                    uint32_t texelAddress, uint32_t sMode, uint32_t tMode)
{
    if (width == 0)
        width = 256;
    int32_t free = -1;
    for (int32_t i = kFirstCacheSlot; i < kTextureCacheSlots && free < 0; ++i) {
        if (!g_TextureCache[i].used)
            free = i;
    }
    if (free < 0)
        return 0;

    TextureCacheSlot& slot = g_TextureCache[free];
    if (!slot.texture.LoadN64(g_D3DDevice, width, height, format, size, tlutMode, texelAddress,
                              static_cast<uint32_t>(free), sMode, tMode)) {
        AppDebugPrintf("MakeMatN64: Make failed\n");
        return 0;
    }
    slot.handle = slot.texture.handle;
    // mended: the key used to be the sum of the address and the mode fields,
    // so different textures could share a slot, and it left out the palette,
    // so the same texels under another palette showed the old colours.
    slot.key =
        MakeTextureKey(width, height, format, size, tlutMode, texelAddress, sMode, tMode, g_TlutAddress);
    slot.used = true;
    // A texel word with its top bit set, such as 0x80123456, gets kTextureNeverExpires, which is
    // above any generation, so ExpireTextures never frees that slot.
    slot.lastUse = (texelAddress & kTexelsNeverExpire) ? kTextureNeverExpires : g_TextureFrame;
    g_NewTextureSlot = static_cast<uint32_t>(free);
    return 1;
}

uint32_t MakeMat(const char* name)
{
    AppDebugPrintf(" MakeMat: Adding Material %s as Material number %d\n", name,
                   static_cast<int>(g_NewTextureSlot));
    // The material number is not bounded by its callers; one past the table
    // is refused rather than written.
    if (g_NewTextureSlot >= static_cast<uint32_t>(kTextureCacheSlots))
        return 0;
    TextureCacheSlot& slot = g_TextureCache[g_NewTextureSlot];
    if (!slot.texture.Load(g_D3DDevice, name))
        AppDebugPrintf("load failed");
    slot.handle = slot.texture.handle;
    ++g_NewTextureSlot;
    return 1;
}

void ReleaseAllTextures()
{
    for (int i = kFirstCacheSlot; i < kTextureCacheSlots; ++i) {
        ReleaseSlot(g_TextureCache[i]);
        g_TextureCache[i].lastUse = kTextureReleasedAll;
    }
}

void ExpireTextures()
{
    // Widening to 64 bits keeps the subtraction from overflowing. At generation 1000, oldest is
    // 992: a slot last used at 991 is freed and one used at 992 stays.
    const int64_t oldest = int64_t{g_TextureFrame} - kTextureExpiryGenerations;
    ReleaseUsedWhere([oldest](const TextureCacheSlot& slot) { return slot.lastUse < oldest; });
}

void ReleaseSomeTextures()
{
    int freed = 0;
    // The counter rises on each used slot it is asked about, so the first 8 used slots pass and
    // every later one is kept.
    ReleaseUsedWhere([&freed](const TextureCacheSlot&) { return freed++ < kSlotsFreedPerFailure; });
    ++g_TextureFrame;
}

void ReleaseUsedTextures()
{
    ReleaseUsedWhere([](const TextureCacheSlot&) { return true; });
}

void ReleaseTexturesByOwner(uint32_t palette)
{
    for (int i = kFirstCacheSlot; i < kTextureCacheSlots; ++i) {
        TextureCacheSlot& slot = g_TextureCache[i];
        if (slot.used && slot.ownerTag == palette) {
            ReleaseSlot(slot);
            // ReleaseSlot leaves ownerTag as it was, so it is cleared here.
            slot.ownerTag = 0;
        }
    }
}

void ReleaseTexturesByTexels(uint32_t texels)
{
    // The top bit is masked on both sides, so 0x80001000 and 0x00001000 name the same texels.
    const uint32_t address = texels & ~kTexelsNeverExpire;
    ReleaseUsedWhere([address](const TextureCacheSlot& slot) {
        return (slot.key.texels & ~kTexelsNeverExpire) == address;
    });
}

void RequestTexelsRedo(uint32_t texels)
{
    // An address already in the list is not added twice.
    if (std::find(s_texelsRedo, s_texelsRedo + s_texelsRedoCount, texels) != s_texelsRedo + s_texelsRedoCount)
        return;
    if (s_texelsRedoCount == kTexelsRedoRequests) {
        DebugPrintf("texels at 0x%08X not converted again: %d asked for this frame already\n", texels,
                    kTexelsRedoRequests);
        return;
    }
    s_texelsRedo[s_texelsRedoCount++] = texels;
}

void RedoRequestedTexels()
{
    for (int i = 0; i < s_texelsRedoCount; ++i)
        ReleaseTexturesByTexels(s_texelsRedo[i]);
    // Emptying the list lets the next frame's requests start from zero.
    s_texelsRedoCount = 0;
}

void ReleaseTexturesWithin(uint32_t start, uint32_t bytes)
{
    // Unsigned wrap-around makes one comparison test start <= address < start + bytes. For start
    // 0x1000 and bytes 0x200, 0x11FF matches, while 0x0FFF wraps to a huge difference and does
    // not. A bytes value of 0 matches nothing.
    auto within = [start, bytes](uint32_t address) { return address - start < bytes; };
    ReleaseUsedWhere([&](const TextureCacheSlot& slot) {
        return within(slot.key.texels & ~kTexelsNeverExpire) ||
               (slot.key.palette && within(slot.key.palette));
    });
}

void RestoreAllTextures()
{
    g_TexturesRestored = 1;
    for (int i = kFirstCacheSlot; i < kTextureCacheSlots; ++i) {
        if (g_TextureCache[i].used)
            g_TextureCache[i].texture.Restore();
    }
}
