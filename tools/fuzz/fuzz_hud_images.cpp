// The HUD's images from the common bank: whatever the bank holds, every
// image, palette and colour run the HUD draws with lies inside the bank or
// is the blank image, and building the gauge palettes from them reads
// nothing else.
//
// Input: the unpacked common bank.
#include <algorithm>

#include "data/resource_bank.h"
#include "present/hud/hud_gauges.h"
#include "present/hud/hud_images.h"
#include "present/hud/hud_primitives.h"
#include "tools/fuzz/fuzz_bank.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::BankSpan bank;
    if (!fuzz::InstallCommonBank(data, size, &bank))
        return 0;

    LoadHudImages();
    ClearHudImages();
    const console::Addr blank = HudImage(kHudImageLabels);
    LoadHudImages();
    for (int id = 0; id < kHudImageCount; ++id) {
        const HudImageFormat& f = kHudImageFormats[id];
        const console::Addr texels = HudImage(static_cast<HudImageId>(id));
        const bool fromBank = texels >= bank.low && uint64_t{texels} + HudTexelBytes(f) <= bank.high &&
                              texels >= bank.low + HudPaletteBytes(f);
        if (!fromBank && texels != blank)
            fuzz::Finding();
    }
    InitHudPalettes();
    FillEnergyPalette(g_EnergyGaugePalettes, 100.0f, 100.0f);
    g_ResourceBanks[kCommonBankSlot] = 0;
    return 0;
}
