// The textured layers some bodies lay over their parts (the force field's
// sheet, the ion cannon's beams, the headlight's lens and beam, the
// shockwave's flash and core glow, the laser's beam): their textures in the common bank and the
// frame a layer pass writes in.
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

struct ViewCamera;
struct WeaponLauncher;

enum BodyLayerTexture : int {
    kLayerField = 0,   // 64 x 32: the force field's sheet
    kLayerIonBeam,     // 64 x 64: the ion cannon's beams
    kLayerLampLens,    // 32 x 32: the headlight's lens glow
    kLayerLampBeam,    // 32 x 32: the headlight's beam
    kLayerFlash,       // 64 x 64: the shockwave's flash
    kLayerCore,        // 32 x 32: the shockwave's core glow
    kLayerLaserBeam,   // 64 x 64: the laser beam's first texture
    kLayerLaserSheen,  // 64 x 64: and its second
    kLayerTextureCount,
};

// The common bank holds the layer textures from this entry on, in the order
// above, each 4-bit grey texels (two a byte, the left one in the high half).
inline constexpr uint32_t kLayerTextureEntry = 0x74;
// The laser beam's two follow the common model table, from this entry on.
inline constexpr uint32_t kLaserBeamTextureEntry = 0x7B;

struct LayerTextureSize {
    uint32_t width;
    uint32_t height;
};
inline constexpr LayerTextureSize kLayerTextureSizes[kLayerTextureCount] = {
    {64, 32}, {64, 64}, {32, 32}, {32, 32}, {64, 64}, {32, 32}, {64, 64}, {64, 64}};

// Console address of a layer texture's texels inside the common bank; 0 when
// the data set lacks it or it is smaller than its size says (the pass is then
// left out).
uint32_t LayerTextureAddress(int which);
// G_SETTEXTURE of a layer texture (repeating, 4-bit grey).
GbiCommand LayerTexture(int which, uint32_t texels);

// What a body's layer pass writes with: the deferred list's cursor, after the
// parts and before the sprites.
struct BodyLayerDraw {
    ViewCamera* camera;
    WeaponLauncher* launcher;
    uint32_t parity;
    int32_t alpha;    // the draw fade's alpha
    float factor;     // and its fade factor
    float offset[3];  // launcher position - eye
    GbiCommand* cursor;
};
using BodyLayerPass = void (*)(BodyLayerDraw* draw);

// Loads part matrix k, at the body and relative to the eye, into the pass's
// list; false once the frame's matrix slots have run out.
bool LoadLayerMatrix(BodyLayerDraw* draw, int k);
