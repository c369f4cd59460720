// The HUD's own images: the label and digit atlases and the gauge source
// palettes, made once in console memory.
#pragma once

#include <cstdint>

#include "render/gbi_builders.h"

#include "present/hud/hud_primitives.h"

inline constexpr uint32_t kTexelsDirectColour = 0;
inline constexpr uint32_t kTexelsColourIndex = 1;
inline constexpr uint32_t kTexels16Bit = 2;
inline constexpr uint32_t kTexelsClamp = 2;

// G_SETTEXTURE of a clamped 16-bit HUD image.
constexpr GbiCommand HudTexture(uint32_t texels, uint32_t width, uint32_t height,
                                uint32_t format = kTexelsDirectColour)
{
    return dl::SetTexture(texels, width & 0xFF, height & 0xFF, format, kTexels16Bit, kTexelsClamp,
                          kTexelsClamp);
}

inline constexpr int kHudLabels = 9;

// Digit atlases: 0..9, then the separator (10) and, for the time style, the
// minus (11).
extern const HudImageRect kHudLargeDigits[11];
extern const HudImageRect kHudSmallDigits[11];
extern const HudImageRect kHudTimeDigits[12];

extern const uint16_t kSpeedGaugeSource[256];
extern const uint16_t kEnergyGaugeSource[256];

const HudImageRect* HudLabelRect(int32_t index);

// Paints the atlases; idempotent.
void InitHudImages();
