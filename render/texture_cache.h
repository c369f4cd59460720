// Texture cache: Direct3D textures built from console texel data, found again
// by a key made from the texture command.
//
// The key of a texture command is the 32-bit wrapping sum of the resolved
// texel address (its top bit marks a texture that never expires), the TLUT
// mode in force, the texel format, the texel size (3 when the TLUT mode, the
// format and the size are all 0) and the S and T address modes. Slot 0 is
// never built by MakeMatN64; slots 1 to 2047 are the cache proper. A slot
// with key 0 is free.
//
// The display-list interpreter looks the key up, binds the slot it finds and
// asks MakeMatN64 to build a texture when none matches. Building textures
// (texel conversion into device surfaces) is not here yet: MakeMatN64 builds
// nothing, so every miss draws untextured.
#pragma once

#include <cstdint>

inline constexpr int kTextureCacheSlots = 2048;
inline constexpr int32_t kTextureNeverExpires = 0x7FFFFFFF;

struct TextureCacheSlot {
    uint32_t key;       // 0 = free
    int32_t lastUse;    // g_TextureFrame when built or last bound; kTextureNeverExpires
    uint32_t ownerTag;  // g_TlutAddress when built
    uint32_t handle;    // Direct3D texture handle
    uint8_t sMode;      // texture-address modes, 0 to 3 (non-zero = clamp)
    uint8_t tMode;
    uint32_t width;  // of the device surface
    uint32_t height;
    float inverseWidth;
    float inverseHeight;
    // The texture's own coordinate offsets set by G_TEXOFFSET while the slot
    // is bound (the slot's S and T scale); 0 when built.
    float uOffset;
    float vOffset;
};

extern TextureCacheSlot g_TextureCache[kTextureCacheSlots];

// The cache generation (1000 from the main loop's start).
extern int32_t g_TextureFrame;
// The slot MakeMatN64 filled last.
extern uint32_t g_NewTextureSlot;
// The address of the console palette last converted into g_ConvertedTlut;
// textures built from it carry it as their owner tag.
extern uint32_t g_TlutAddress;
// The converted palette in the texture pixel layout.
extern uint16_t g_ConvertedTlut[256];

// The one 16-bit texture pixel format of the process: where each channel
// sits and its largest value; green widen is 1 when green has six bits.
struct TexturePixelLayout {
    uint32_t redShift, greenShift, blueShift;
    uint32_t redMax, greenMax, blueMax;
    uint32_t greenWiden;
};
extern TexturePixelLayout g_TexturePixelLayout;

// The first slot whose key equals `key`, searched in index order; -1 when
// none does.
int32_t FindTextureSlot(uint32_t key);

// Builds a texture from console texels into a free slot and records its key;
// 1 on success (g_NewTextureSlot names the slot), 0 when nothing was built.
// A width of 0 means 256.
uint32_t MakeMatN64(uint32_t width, uint32_t height, uint32_t format, uint32_t size, uint32_t tlutMode,
                    uint32_t texelAddress, uint32_t sMode, uint32_t tMode);

// Frees every slot from 1 to 2047, whatever its state; before the main
// loop's first pass.
void ReleaseAllTextures();
// Frees the used slots not bound during the last 8 cache generations; once
// per main-loop pass.
void ExpireTextures();
// Sets g_TexturesRestored and restores every used slot's texture after lost
// surfaces were restored.
void RestoreAllTextures();
