// The HUD's own images: digit and label atlases, panels, gauges, badge,
// ladder, marks and blip, with their palettes, read at race set-up from the
// common bank. Sixteen-colour images hold two texels a byte (the first in the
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
inline constexpr HudImageRect kHudLargeDigits[11] = {
    {0, 0, 15, 18},  {15, 0, 10, 18},  {26, 0, 15, 18},  {42, 0, 14, 18},  {57, 0, 15, 18},  {72, 0, 15, 18},
    {87, 0, 14, 18}, {102, 0, 12, 18}, {116, 0, 14, 18}, {131, 0, 14, 18}, {146, 0, 25, 18},
};
inline constexpr HudImageRect kHudSmallDigits[11] = {
    {0, 0, 7, 10},  {8, 0, 5, 10},  {14, 0, 8, 10}, {23, 0, 7, 10}, {31, 0, 8, 10},   {40, 0, 8, 10},
    {49, 0, 8, 10}, {58, 0, 7, 10}, {66, 0, 7, 10}, {74, 0, 8, 10}, {178, 0, 15, 10},
};
inline constexpr HudImageRect kHudTimeDigits[12] = {
    {92, 0, 6, 11},  {99, 0, 6, 11},  {106, 0, 6, 11}, {113, 0, 6, 11}, {120, 0, 6, 11}, {127, 0, 6, 11},
    {134, 0, 6, 11}, {141, 0, 6, 11}, {148, 0, 6, 11}, {155, 0, 6, 11}, {165, 3, 2, 5},  {169, 5, 5, 1},
};
inline constexpr HudImageRect kHudLabelRects[kHudLabels] = {
    {0, 0, 22, 10},  {23, 0, 21, 10}, {0, 11, 11, 7}, {12, 11, 13, 7}, {0, 19, 13, 7},
    {14, 19, 11, 7}, {27, 12, 7, 8},  {36, 12, 6, 8}, {27, 22, 15, 4},
};

// The colours copied into the energy-gauge palette as the bars fill.
inline constexpr int kEnergyRunColours = 72;
inline constexpr int kSecondRunColours = 81;

const HudImageRect* HudLabelRect(int32_t index);

// The images, by name; each is a console address.
enum HudImageId : int32_t {
    kHudImageLabels,       // 64 × 32, shared palette
    kHudImageLargeDigits,  // 256 × 32, shared palette
    kHudImageSmallDigits,  // 256 × 16, shared palette
    kHudImagePanels,       // 128 × 32 panel atlas, with the panels' palette
    kHudImageSpeedPanel,   // 80 × 30
    kHudImageEnergyPanel,  // 96 × 30
    kHudImageLadderPanel,  // 16 × 112, with its palette
    kHudImageTokenFrame,   // 32 × 32
    kHudImageTrialPlate,   // 48 × 15
    kHudImageScorePlate,   // 80 × 16
    kHudImageHitMark,      // 16 × 8
    kHudImageSpeedGauge,   // 128 × 64, 256 colours, with its source palette
    kHudImageEnergyGauge,  // 128 × 64, 256 colours, with its source palette
    kHudImageBadge,        // 64 × 64, 256 colours, with its palette
    kHudImageLadderStrip,  // 16 × 64, with the strip palette
    kHudImageMarks,        // 32 × 8, a bike's palette
    kHudImageBlip,         // 16 × 15, a bike's palette
    kHudImageBadgeMirror,  // 16 × 16 four-bit grey, the podium badge's reflection
    kHudImageCount,
};

// How an image lies in its data entry: its palette (paletteColours
// 16-bit colours, none when it draws with a palette the program makes),
// then its texels.
struct HudImageFormat {
    uint16_t width, height;
    uint8_t bits;
    uint16_t paletteColours;
};
inline constexpr HudImageFormat kHudImageFormats[kHudImageCount] = {
    {64, 32, 4, 0},    {256, 32, 4, 0},  {256, 16, 4, 0}, {128, 32, 4, 16}, {80, 30, 4, 0}, {96, 30, 4, 0},
    {16, 112, 4, 16},  {32, 32, 4, 0},   {48, 15, 4, 0},  {80, 16, 4, 0},   {16, 8, 4, 0},  {128, 64, 8, 256},
    {128, 64, 8, 256}, {64, 64, 8, 256}, {16, 64, 4, 16}, {32, 8, 4, 0},    {16, 15, 4, 0}, {16, 16, 4, 0},
};

constexpr uint32_t HudPaletteBytes(const HudImageFormat& f)
{
    return f.paletteColours * 2u;
}
constexpr uint32_t HudTexelBytes(const HudImageFormat& f)
{
    return static_cast<uint32_t>(f.width) * f.height * f.bits / 8;
}
constexpr uint32_t HudImageEntryBytes(const HudImageFormat& f)
{
    return HudPaletteBytes(f) + HudTexelBytes(f);
}

// The common bank holds image i at entry kHudImageEntryBase + i, and the two
// energy-gauge colour runs (72 then 81 colours) in the entry after them.
inline constexpr uint32_t kHudImageEntryBase = 0xD0;
inline constexpr uint32_t kHudGaugeRunsEntry = kHudImageEntryBase + kHudImageCount;
inline constexpr uint32_t kHudGaugeRunsBytes = (kEnergyRunColours + kSecondRunColours) * 2u;

// Console address of an image's texels.
uint32_t HudImage(HudImageId id);

// Palettes of the images that do not use the shared one.
uint32_t HudPanelPalette();
uint32_t HudLadderPalette();
uint32_t HudStripPalette();
uint32_t HudBadgePalette();
const uint16_t* HudSpeedGaugeSource();
const uint16_t* HudEnergyGaugeSource();
const uint16_t* HudEnergyRun();
const uint16_t* HudSecondRun();

// The token and arrow models: display lists of coloured triangles.
uint32_t HudTokenModel();
uint32_t HudArrowModel();

// Takes the images from the loaded common bank. An entry that is missing or
// shorter than its image leaves that image blank (every texel and colour 0,
// so nothing of it shows) and says so on the debug output. Returns the
// number of entries taken.
int32_t LoadHudImages();
// Blanks every image (the state before the first race's set-up).
void ClearHudImages();
