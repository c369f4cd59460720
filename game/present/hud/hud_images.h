// The HUD's own images: digit and label atlases, panels, gauges, badge,
// ladder, marks and blip, with their palettes, painted once in console
// memory. Sixteen-colour images hold two texels a byte (the first in the
// high half); the gauges and the badge are 256-colour images.
#pragma once

#include <cstdint>

#include "render/gbi_builders.h"

#include "present/hud/hud_primitives.h"

inline constexpr uint32_t kTexelsDirectColour = 0;
inline constexpr uint32_t kTexelsColourIndex = 1;
inline constexpr uint32_t kTexels16Bit = 2;
inline constexpr uint32_t kTexelsClamp = 2;

// G_SETTEXTURE of a clamped HUD image: a 16-colour image by default, a
// 256-colour one with kTexelsColourIndex.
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

// The gauges' 256-colour source palettes.
extern const uint16_t* const kSpeedGaugeSource;
extern const uint16_t* const kEnergyGaugeSource;
// The colours copied into the energy-gauge palette as the bars fill.
inline constexpr int kEnergyRunColours = 72;
inline constexpr int kSecondRunColours = 81;
extern const uint16_t* const kEnergyRun;
extern const uint16_t* const kSecondRun;

const HudImageRect* HudLabelRect(int32_t index);

// The images, by name; each is a console address.
enum HudImageId : int32_t {
    kHudImageLabels,       // 64 × 32, shared palette
    kHudImageLargeDigits,  // 256 × 32, shared palette
    kHudImageSmallDigits,  // 256 × 16, shared palette
    kHudImagePanels,       // 128 × 32 panel atlas
    kHudImageSpeedPanel,   // 80 × 30
    kHudImageEnergyPanel,  // 96 × 30
    kHudImageLadderPanel,  // 16 × 112
    kHudImageTokenFrame,   // 32 × 32
    kHudImageTrialPlate,   // 48 × 15
    kHudImageScorePlate,   // 80 × 16
    kHudImageHitMark,      // 16 × 8
    kHudImageSpeedGauge,   // 128 × 64, 256 colours
    kHudImageEnergyGauge,  // 128 × 64, 256 colours
    kHudImageBadge,        // 64 × 64, 256 colours
    kHudImageLadderStrip,  // 16 × 64, strip palette
    kHudImageMarks,        // 32 × 8, a bike's palette
    kHudImageBlip,         // 16 × 15, a bike's palette
    kHudImageCount,
};
uint32_t HudImage(HudImageId id);

// Palettes of the images that do not use the shared one.
uint32_t HudPanelPalette();
uint32_t HudLadderPalette();
uint32_t HudStripPalette();
uint32_t HudBadgePalette();

// The token and arrow models: display lists of coloured triangles.
uint32_t HudTokenModel();
uint32_t HudArrowModel();

// Paints the images; idempotent.
void InitHudImages();
