// Full-screen overlays and the event caption.
//
// Behind a view's world lies either a textured sky backdrop that turns with
// the camera or a flat fill of the view's fog colour (which also clears the
// depth buffer); above the camera a scrolling cloud grid may hang. The
// pictures are chosen per track at race set-up.
#pragma once

#include <cstdint>

struct ViewCamera;

inline constexpr int kOverlaySlots = 4;
// The track-bank entry of a track's sky backdrop (its first backdrop slot).
inline constexpr uint32_t kSkyBackdropEntry = 1;
// The track-bank entry of a track's first cloud grid.
inline constexpr uint32_t kCloudGridEntry = 5;
// A backdrop picture: 64 × 32 texels of 16-bit colour; a grid: 32 × 32.
inline constexpr uint32_t kBackdropWidth = 64;
inline constexpr uint32_t kBackdropHeight = 32;
inline constexpr uint32_t kBackdropBytes = kBackdropWidth * kBackdropHeight * 2;
inline constexpr uint32_t kGridSide = 32;
inline constexpr uint32_t kGridBytes = kGridSide * kGridSide * 2;

// The loaded pictures by slot (null: empty) and the grids' scroll divisors.
extern const uint8_t* g_OverlayGraphics[kOverlaySlots];
extern const uint8_t* g_OverlayGridTextures[kOverlaySlots];
extern int32_t g_OverlayGridSpeed[kOverlaySlots];
// 1 when the last DrawOverlaySlot drew the textured backdrop.
extern int32_t g_BackdropDrawn;
// Set while the scenes' overlays and the track's spinning discs and puffs
// compare depth (the front end clears it around its backdrop scene).
extern int32_t g_DepthCompareOn;

// An effect's render mode: `compared` while g_DepthCompareOn is set, else the
// fogged translucent blend that neither compares nor writes depth.
inline uint32_t DepthComparedRenderMode(uint32_t compared)
{
    return g_DepthCompareOn != 0 ? compared : 0xC8104340u;
}

// Clears the overlay slots and loads the track's overlay graphics (0 for a
// race, 1 for a front-end scene, which takes the common bank's pictures). A
// picture smaller than its size is left out with a message.
void InitScreenOverlays(int32_t menuScene);

// The background of one view: the slot's backdrop when one is loaded, alpha
// is at least 1 (negative means 255), at most two players race and the flat
// cheat is off; otherwise the flat fill in the colour. `on` 0 leaves the
// depth as it is (scenes), 1 clears it (races).
void DrawOverlaySlot(int32_t slot, int32_t alpha, const ViewCamera& camera, float fov,
                     const uint8_t colour[3], int32_t fade, uint32_t on);
// The flat fill of the whole screen in the colour, clearing the depth.
void FillScreenTint(const uint8_t colour[3], uint32_t on);
// The textured backdrop, mapped by the camera's heading, pitch and roll.
void DrawOverlayBackdrop(const uint8_t* graphic, int32_t alpha, const ViewCamera& camera, float fov,
                         const uint8_t colour[3], int32_t fade, uint32_t on);
// The cloud grid above the eye; nothing for an empty slot or an alpha below 1.
void DrawOverlayGrid(int32_t slot, int32_t alpha, const ViewCamera& camera, float fov,
                     const uint8_t colour[3], int32_t fade, uint32_t on);

// The backdrop's texture coordinates (10.5 texels) at the screen corners
// (0, 0), (320, 0), (320, 240), (0, 240) and the alpha it is drawn with.
struct BackdropMapping {
    int16_t s[4];
    int16_t t[4];
    int32_t alpha;
};
BackdropMapping MapBackdrop(const float eye[3], const float target[3], const float up[3], float fov,
                            int32_t alpha);

// Prepares the event caption of the caption event.
void SplitCaptionText();
