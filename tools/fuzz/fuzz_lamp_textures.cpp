// The bike lamps' textures from the common bank: whatever the bank holds,
// every texture the load keeps lies whole inside the bank (the 16-bit ones
// at even addresses), and it reports success only when it kept all three.
//
// Input: the unpacked common bank.
#include "data/resource_bank.h"
#include "tools/fuzz/fuzz_bank.h"
#include "tools/fuzz/fuzz_input.h"
#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::BankSpan bank;
    if (!fuzz::InstallCommonBank(data, size, &bank))
        return 0;

    const bool loaded = LoadBikeLightTextures();
    for (int i = 0; i < kLampTextures; ++i) {
        const LampTextureFormat& f = kLampTextureFormats[i];
        const console::Addr texels = g_BikeLightTextures[i];
        if (texels == 0) {
            if (loaded)
                fuzz::Finding();
            continue;
        }
        const bool inside = texels >= bank.low && uint64_t{texels} + LampTextureBytes(f) <= bank.high;
        if (!inside || (f.bits == 16 && (texels & 1) != 0))
            fuzz::Finding();
    }
    g_ResourceBanks[kCommonBankSlot] = 0;
    return 0;
}
