#include "present/hud/hud_images.h"

#include <algorithm>

#include "common/gbi_types.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"

namespace {

constexpr uint32_t LargestEntry()
{
    uint32_t n = kHudGaugeRunsBytes;
    for (const HudImageFormat& f : kHudImageFormats)
        n = std::max(n, HudImageEntryBytes(f));
    return n;
}

// What a missing image draws with: every texel and colour 0.
alignas(16) CONSOLE_STATIC uint8_t g_blank[LargestEntry()];

struct LoadedImage {
    const uint8_t* palette;
    const uint8_t* texels;
};
LoadedImage g_images[kHudImageCount];
const uint8_t* g_runs = nullptr;

bool g_cleared = false;

void EnsureCleared()
{
    if (!g_cleared)
        ClearHudImages();
}

// The entry's data when it holds at least `bytes`, else null.
const uint8_t* TakeEntry(uint32_t index, uint32_t bytes)
{
    const ResourceId id = MakeResourceId(kCommonBankSlot, index);
    const auto* data = static_cast<const uint8_t*>(GetResourceSource(id));
    if (data == nullptr || GetResourceSize(id) < bytes) {
        DebugPrintf("hud: common entry 0x%x missing or shorter than %u bytes; drawn blank\n", index, bytes);
        return nullptr;
    }
    // Palettes are read a colour at a time: an entry at an odd address
    // (a damaged bank's offset) is not taken.
    if (console::ToConsole(data) & 1) {
        DebugPrintf("hud: common entry 0x%x lies at an odd address; drawn blank\n", index);
        return nullptr;
    }
    return data;
}

uint32_t PaletteOf(HudImageId id)
{
    EnsureCleared();
    return console::ToConsole(g_images[id].palette);
}

// Token: a square turned on its corner, two triangles; arrow: a head and a
// shaft, three triangles, pointing up the screen.
CONSOLE_STATIC Vtx g_tokenVertices[4] = {
    {0, -40, 0, 0, 0, 0, {{255, 220, 90, 255}}},
    {40, 0, 0, 0, 0, 0, {{255, 160, 40, 255}}},
    {0, 40, 0, 0, 0, 0, {{255, 220, 90, 255}}},
    {-40, 0, 0, 0, 0, 0, {{255, 160, 40, 255}}},
};
CONSOLE_STATIC Vtx g_arrowVertices[7] = {
    {0, -60, 0, 0, 0, 0, {{255, 240, 60, 255}}},  {-40, -10, 0, 0, 0, 0, {{255, 180, 30, 255}}},
    {40, -10, 0, 0, 0, 0, {{255, 180, 30, 255}}}, {-16, -10, 0, 0, 0, 0, {{255, 200, 40, 255}}},
    {16, -10, 0, 0, 0, 0, {{255, 200, 40, 255}}}, {-16, 50, 0, 0, 0, 0, {{200, 120, 20, 255}}},
    {16, 50, 0, 0, 0, 0, {{200, 120, 20, 255}}},
};
CONSOLE_STATIC GbiCommand g_tokenModel[5];
CONSOLE_STATIC GbiCommand g_arrowModel[4];

void LinkModels()
{
    static bool linked = false;
    if (linked)
        return;
    linked = true;
    // mended: the colour modes and lighting the HUD's earlier draws leave on
    // lit the token's colours as normals and multiplied them by the black env
    // colour, so it drew as a black diamond; it now shows its own colours.
    g_tokenModel[0] = dl::RenderPreset(kPresetAutoReset, 0);
    g_tokenModel[1] = dl::ClearGeometryMode(kGeomLighting);
    g_tokenModel[2] = dl::Vertices(console::ToConsole(g_tokenVertices), 4);
    g_tokenModel[3] = dl::Tri2(0, 1, 2, 0, 2, 3);
    g_tokenModel[4] = dl::End();
    g_arrowModel[0] = dl::Vertices(console::ToConsole(g_arrowVertices), 7);
    g_arrowModel[1] = dl::Tri2(0, 1, 2, 3, 5, 4);
    g_arrowModel[2] = dl::Tri1(4, 5, 6);
    g_arrowModel[3] = dl::End();
}

}  // namespace

const HudImageRect* HudLabelRect(int32_t index)
{
    return &kHudLabelRects[index >= 0 && index < kHudLabels ? index : 0];
}

void ClearHudImages()
{
    g_cleared = true;
    for (LoadedImage& image : g_images)
        image = {g_blank, g_blank};
    g_runs = g_blank;
}

int32_t LoadHudImages()
{
    ClearHudImages();
    int32_t taken = 0;
    for (int id = 0; id < kHudImageCount; ++id) {
        const HudImageFormat& f = kHudImageFormats[id];
        if (const uint8_t* data =
                TakeEntry(kHudImageEntryBase + static_cast<uint32_t>(id), HudImageEntryBytes(f))) {
            g_images[id] = {data, data + HudPaletteBytes(f)};
            ++taken;
        }
    }
    if (const uint8_t* runs = TakeEntry(kHudGaugeRunsEntry, kHudGaugeRunsBytes)) {
        g_runs = runs;
        ++taken;
    }
    return taken;
}

uint32_t HudImage(HudImageId id)
{
    EnsureCleared();
    return console::ToConsole(g_images[std::clamp<int>(id, 0, kHudImageCount - 1)].texels);
}

uint32_t HudLabelTexels()
{
    return HudImage(kHudImageLabels);
}

uint32_t HudLargeDigitTexels()
{
    return HudImage(kHudImageLargeDigits);
}

uint32_t HudSmallDigitTexels()
{
    return HudImage(kHudImageSmallDigits);
}

uint32_t HudPanelPalette()
{
    return PaletteOf(kHudImagePanels);
}

uint32_t HudLadderPalette()
{
    return PaletteOf(kHudImageLadderPanel);
}

uint32_t HudStripPalette()
{
    return PaletteOf(kHudImageLadderStrip);
}

uint32_t HudBadgePalette()
{
    return PaletteOf(kHudImageBadge);
}

const uint16_t* HudSpeedGaugeSource()
{
    EnsureCleared();
    return reinterpret_cast<const uint16_t*>(g_images[kHudImageSpeedGauge].palette);
}

const uint16_t* HudEnergyGaugeSource()
{
    EnsureCleared();
    return reinterpret_cast<const uint16_t*>(g_images[kHudImageEnergyGauge].palette);
}

const uint16_t* HudEnergyRun()
{
    EnsureCleared();
    return reinterpret_cast<const uint16_t*>(g_runs);
}

const uint16_t* HudSecondRun()
{
    return HudEnergyRun() + kEnergyRunColours;
}

uint32_t HudTokenModel()
{
    LinkModels();
    return console::ToConsole(g_tokenModel);
}

uint32_t HudArrowModel()
{
    LinkModels();
    return console::ToConsole(g_arrowModel);
}
