// The HUD's 2D building blocks: texture rectangles on the design screen,
// digit and label atlases, number and time formats, and the HUD palettes.
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

struct BikeRecord;

// A sub-rectangle of the loaded HUD texture, in texels.
struct HudImageRect {
    uint8_t s, t, width, height;
};

enum HudDigitStyle : int32_t {
    kHudDigitSmall = 0,
    kHudDigitTime = 1,
    kHudDigitLarge = 2,
};

inline constexpr int kHudPaletteColours = 16;
inline constexpr int kColourPairs = 20;
inline constexpr int kGaugePaletteCopies = 4;

extern uint16_t* g_HudPalettes;          // 16 colours per bike
extern uint16_t* g_SpeedGaugePalettes;   // 4 × 256
extern uint16_t* g_EnergyGaugePalettes;  // 4 × 256
extern const uint16_t kHudSharedPalette[kHudPaletteColours];

// Non-zero: DrawPaletteRect fills flat instead of texturing.
extern int32_t g_HudFlatFill;

// Console addresses of the HUD images (label atlas 64 × 32, large digits
// 256 × 32, small and time digits 256 × 16), all 16-bit colour.
uint32_t HudLabelTexels();
uint32_t HudLargeDigitTexels();
uint32_t HudSmallDigitTexels();
uint32_t HudSharedPaletteAddress();

void InitHudPalettes();

// The 16-colour palette of a racer profile's colour index; an index outside
// the table takes the first pair.
void BuildHudPalette(uint16_t out[kHudPaletteColours], int32_t colourIndex);

void DrawTexRect(int32_t x, int32_t y, const HudImageRect* r);
void DrawTextureRect(uint32_t texels, int32_t x, int32_t y, int32_t w, int32_t h);
void DrawPaletteRect(uint32_t texels, int32_t x, int32_t y, int32_t w, int32_t h);

// Textured quads on the current texture, w × h design pixels about (x, y),
// drawn under the screen projection the HUD driver loads.
// G_TEXTURE with the scale at which a quad's w x 128 coordinates span its
// texture once; emitted before the quad's texture, since this scale unbinds
// the texture.
GbiCommand HudQuadTextureScale();
void DrawHudQuadRotZ(int32_t x, int32_t y, uint32_t w, uint32_t h, float angle);
void DrawHudQuadRotXYZ(int32_t x, int32_t y, uint32_t w, uint32_t h, const float angles[3], float scale);
void DrawHudQuadAligned(int32_t x, int32_t y, uint32_t w, uint32_t h, const float dir[3], const float up[3],
                        float scale);

int32_t DrawHudDigit(int32_t index, int32_t x, int32_t y, int32_t style);
void DrawHudNumber(int32_t value, int32_t x, int32_t y, int32_t style);
void DrawHudScore(int32_t value, int32_t x, int32_t y);
void DrawHudTime(int32_t ticks, int32_t x, int32_t y);
void DrawLapTime(BikeRecord* bike, int32_t x, int32_t y);
void DrawHudLabel(int32_t x, int32_t y, int32_t index);
void CopyHalfwords(uint16_t* dst, const uint16_t* src, int32_t n);

// G_SETPRIMCOLOR of RRGGBB with the alpha `alpha`.
uint32_t HudColour(uint32_t rgb, uint32_t alpha);
