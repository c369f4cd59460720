// The weapons' own images (shot heads and streaks, impact flashes, the pickup
// ring, glint and flash, the default pickup icon) and what their draws share:
// the translucent set-up, textures, camera-facing quads and matrix slots.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "render/gbi_command.h"

struct ViewCamera;

enum WeaponArt : int {
    kArtGlow = 0,                 // a soft round glow: shot heads, the charge glow
    kArtRing,                     // soft, dark along its borders: the pickup's glow ring
    kArtSpark,                    // a four-pointed glint: the pickup's flash
    kArtFlash0,                   // the impact flash, largest first (six images)
    kArtStreak = kArtFlash0 + 6,  // 32 x 64: a shot's streak, bright at its head
    kArtShield,                   // a lattice of cells: the shield's shimmer
    kArtBubble,                   // soft bands: the invulnerability bubble
    kArtCount,
};

// Images are 32 x 32 texels of 16-bit colour (the streak 32 x 64).
inline constexpr uint32_t kArtTexels = 32;
// Bytes of a texture resource the draws read as one image.
inline constexpr uint32_t kArtImageBytes = kArtTexels * kArtTexels * 2;
// A weapon icon: a 16-colour palette (32 bytes), then 64 x 64 four-bit texels.
inline constexpr uint32_t kIconHeaderBytes = 32;
inline constexpr uint32_t kIconTexels = 64;
inline constexpr uint32_t kIconBytes = kIconHeaderBytes + kIconTexels * kIconTexels / 2;

// A texture resource holding at least one image, or the program's own image
// `art` when the data set's resource is missing or too small.
void* WeaponImageResource(uint32_t resourceId, int art);

// Makes the images and lists once; every draw calls it first.
void MakeWeaponArt();
// Console address of an image.
uint32_t WeaponArtAddress(int art);
// The default pickup icon (header and image), used when a type's icon is not loaded.
uint8_t* DefaultPickupIcon();
// Console address of the translucent set-up: unlit, both faces, additive,
// the texture tinted by the primitive colour.
uint32_t WeaponGlowSetupList();
// Console address of a quad of half-size 20 in x and y (a fan about its
// centre), the image spread over it.
uint32_t WeaponQuadList();
// Writes such a quad of half-size `half` into console-static vertices and list.
void MakeWeaponQuad(Vtx vertices[5], GbiCommand list[4], float half);
// The outer radius of WeaponRingList's ring.
inline constexpr float kWeaponRingRadius = 100.0f;
// Console address of a glow ring round the origin, an outer circle of
// kWeaponRingRadius and an inner one, made of segments: the image runs round
// the ring along s (`around` 0) or t (1), once per turn, and across it along
// the other axis, from the inner circle to the outer. A scroll along
// `around` turns the image round the ring and never carries it off; the
// ring's image is dark along its borders.
uint32_t WeaponRingList(int around);
// G_SETTEXTURE of a 16-bit ring image, wrapping along `around` (0 s, 1 t) and
// clamped across it.
GbiCommand WeaponRingTexture(uint32_t texels, int around);

// G_SETTEXTURE of a 16-bit image, clamped.
GbiCommand WeaponTexture(uint32_t texels, uint32_t width = kArtTexels, uint32_t height = kArtTexels);
// G_SETTEXTURE of an icon's texels, clamped; the TLUT mode must be on and the
// icon's palette loaded (G_SETTLUT16 with the icon's own address).
GbiCommand WeaponIconTexture(uint32_t texels);
// `m` with `offset` added to its translation, written to the frame's next
// matrix slot; the slot's console address, or 0 when the pool is full.
uint32_t NextWeaponMatrix(const Mtx& m, const float offset[3], uint32_t parity);
// The basis facing the view's camera (z toward the eye), scaled.
void FacingBasis(Mtx* out, const ViewCamera& camera, float scale);
// Writes one vertex.
void PutWeaponVtx(Vtx* v, float x, float y, float z, int32_t s, int32_t t, uint8_t alpha);
