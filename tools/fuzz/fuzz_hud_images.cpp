// The HUD's images from the common bank: whatever the bank holds, every
// image, palette and colour run the HUD draws with lies inside the bank or
// is the blank image, and building the gauge palettes from them reads
// nothing else.
//
// Input: the unpacked common bank.
#include <algorithm>
#include <cstring>

#include "data/arena.h"
#include "data/resource_bank.h"
#include "present/hud/hud_images.h"
#include "present/present.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitArenas();
    if (size == 0 || uint64_t{size} + 15 > g_ArenaEnd - g_ArenaPtr)
        return 0;
    auto* bank = static_cast<uint8_t*>(ArenaAlloc(static_cast<uint32_t>(size)));
    std::memcpy(bank, data, size);
    const console::Addr low = console::ToConsole(bank);
    const console::Addr high = low + static_cast<console::Addr>(size);
    g_ResourceBanks[kCommonBankSlot] = low;
    g_ResourceBankSizes[kCommonBankSlot] = static_cast<uint32_t>(size);

    LoadHudImages();
    ClearHudImages();
    const console::Addr blank = HudImage(kHudImageLabels);
    LoadHudImages();
    for (int id = 0; id < kHudImageCount; ++id) {
        const HudImageFormat& f = kHudImageFormats[id];
        const console::Addr texels = HudImage(static_cast<HudImageId>(id));
        const bool fromBank = texels >= low && uint64_t{texels} + HudTexelBytes(f) <= high &&
                              texels >= low + HudPaletteBytes(f);
        if (!fromBank && texels != blank)
            fuzz::Finding();
    }
    InitHudPalettes();
    FillEnergyPalette(g_EnergyGaugePalettes, 100.0f, 100.0f);
    g_ResourceBanks[kCommonBankSlot] = 0;
    return 0;
}
