// Texture cache: Direct3D textures built from console texel data, found again
// by the texture command that asked for them.
//
// The display-list interpreter describes each texture command by a key: the
// resolved texel address word (its top bit marks a texture that never
// expires), the texel format and size (size 3 when the TLUT mode, the format
// and the size are all 0), the TLUT mode, the S and T address modes, the
// width and height, and the address of the palette the texels are looked up
// in (0 for texels that use none). It searches the table in index order for
// a used slot with an equal key, binds it on a hit, and asks MakeMatN64 to
// build the texture into the first free slot on a miss.
//
// Slot 0 is never built by MakeMatN64 and never touched by the releases: the
// one bitmap material of MakeMat lands there, keyless, so no lookup finds it.
//
// Slots leave the cache by release: all of them, every used one (a request
// of the front end), those built under one palette or from one texel address
// (palettes and texels the game rewrites in place), or by expiry. A slot's
// last use is the cache generation when it was built or last bound. The
// generation starts at 1000 and moves on only when a device surface cannot
// be made: each such failure frees the first 8 used slots and opens a new
// generation, and the next expiry frees the slots not bound during the last
// 8 generations. While every build succeeds nothing expires.
#pragma once

#include <cstdint>

#include "render/d3d_texture.h"

inline constexpr int kTextureCacheSlots = 2048;
inline constexpr int32_t kTextureNeverExpires = 0x7FFFFFFF;
// The top bit of a texel address word: the texture never expires.
inline constexpr uint32_t kTexelsNeverExpire = 0x80000000;
inline constexpr int32_t kTextureFirstGeneration = 1000;
inline constexpr int32_t kTextureExpiryGenerations = 8;
// Last use of every slot after ReleaseAllTextures.
inline constexpr int32_t kTextureReleasedAll = -5;

// What one texture command asks for, compared field by field.
struct TextureKey {
    uint32_t texels;    // texel address word, top bit included
    uint32_t palette;   // palette address; 0 when the texels use no palette
    uint32_t tlutMode;  // 0, 0x8000 or 0xC000
    uint16_t width;     // 1 to 256
    uint16_t height;    // 0 to 255
    uint8_t format;
    uint8_t size;
    uint8_t sMode;
    uint8_t tMode;

    bool operator==(const TextureKey&) const = default;
};

struct TextureCacheSlot {
    bool used;
    TextureKey key;
    int32_t lastUse;    // generation when built or last bound; kTextureNeverExpires
    uint32_t ownerTag;  // g_TlutAddress when built
    D3DTexture texture;
    uint32_t handle;  // Direct3D texture handle
    uint8_t sMode;    // texture-address modes, 0 to 3 (non-zero = clamp)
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
// The slot MakeMatN64 filled last; MakeMat's material number.
extern uint32_t g_NewTextureSlot;
// Non-zero: the next frame render releases every used slot.
extern uint32_t g_ReleaseTexturesRequest;
// 0 or 1: nothing; else the address of a palette (or of texels) the game
// rewrote: the next frame render releases the textures made from it.
extern uint32_t g_redopalette;
// The address of the console palette last converted into g_ConvertedTlut;
// textures built from it carry it as their owner tag.
extern uint32_t g_TlutAddress;
// The converted palette in the texture pixel layout.
extern uint16_t g_ConvertedTlut[256];

// True when texels of this format are looked up in the palette under this
// TLUT mode.
bool TexelsUsePalette(uint32_t format, uint32_t tlutMode);

// The key of a texture command; `size` already substituted, `width` 0 means
// 256, `palette` is ignored for texels that use none.
TextureKey MakeTextureKey(uint32_t width, uint32_t height, uint32_t format, uint32_t size, uint32_t tlutMode,
                          uint32_t texelAddress, uint32_t sMode, uint32_t tMode, uint32_t palette);

// The first used slot whose key equals `key`, in index order; -1 when none.
int32_t FindTextureSlot(const TextureKey& key);

// Builds a texture from console texels into the first free slot 1 to 2047
// with g_D3DDevice and records its key, the palette being g_TlutAddress;
// 1 on success (g_NewTextureSlot names the slot), 0 when the table is full or
// the build failed. A width of 0 means 256.
uint32_t MakeMatN64(uint32_t width, uint32_t height, uint32_t format, uint32_t size, uint32_t tlutMode,
                    uint32_t texelAddress, uint32_t sMode, uint32_t tMode);

// Adds the bitmap material from a file as material g_NewTextureSlot, then
// moves that number on. 1, also when the bitmap could not be loaded; 0 when
// the number lies outside the table.
uint32_t MakeMat(const char* name);

// Frees slots 1 to 2047 whatever their state; last use becomes -5.
void ReleaseAllTextures();
// Frees the used slots not bound during the last 8 generations.
void ExpireTextures();
// Frees the first 8 used slots and opens a new generation.
void ReleaseSomeTextures();
// Frees every used slot.
void ReleaseUsedTextures();
// Frees the used slots built while the palette at `palette` was in force.
void ReleaseTexturesByOwner(uint32_t palette);
// Frees the used slots built from the texels at `texels` (the top bit is not
// compared), so that texels rewritten in place are converted again at their
// next use.
void ReleaseTexturesByTexels(uint32_t texels);
// Asks the next frame render to free the textures made from the texels at
// `texels`, which the game rewrites in place every frame; several texels may
// be asked for in one frame (a request beyond kTexelsRedoRequests is
// dropped, and said).
inline constexpr int kTexelsRedoRequests = 8;
void RequestTexelsRedo(uint32_t texels);
// Frees the textures of every texels asked for since the last call; the
// frame render calls it before the frame's list runs.
void RedoRequestedTexels();
// Frees the used slots whose texels or palette lie in the `bytes` from
// `start` (the top bit of the texel word is not compared): memory loaded
// afresh there holds other pictures.
void ReleaseTexturesWithin(uint32_t start, uint32_t bytes);
// Restores the surfaces of every used slot after a lost display and sets
// g_TexturesRestored.
void RestoreAllTextures();
