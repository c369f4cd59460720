// The bike lamps' and sparks' textures from the common bank: whatever the
// bank holds, every texture a load keeps lies whole inside the bank (the
// 16-bit ones at even addresses), and the lamps' load reports success only
// when it kept all three.
//
// Input: the unpacked common bank.
#include "data/resource_bank.h"
#include "tools/fuzz/fuzz_bank.h"
#include "tools/fuzz/fuzz_input.h"
#include "world/effects/bike_sparks.h"
#include "world/objects/bike_lights.h"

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
    const bool spark = LoadSparkTexture();
    const console::Addr star = g_SparkTexture;
    if (spark != (star != 0) ||
        (star != 0 &&
         (star < bank.low || uint64_t{star} + LampTextureBytes(kSparkTextureFormat) > bank.high ||
          (star & 1) != 0)))
        fuzz::Finding();
    g_ResourceBanks[kCommonBankSlot] = 0;
    return 0;
}
