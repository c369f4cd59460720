/*
 * Finds the layer textures' texels in the common bank, builds the command that binds one, and
 * loads a launcher part matrix into a layer pass's list. A layer pass can test LayerTextureAddress
 * for 0 before it draws.
 */
#include "weapons/body_layers.h"

#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "render/gbi_builders.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_launcher.h"

uint32_t LayerTextureAddress(int which)
{
    if (which < 0 || which >= kLayerTextureCount)
        return 0;
    const LayerTextureSize size = kLayerTextureSizes[which];
    // Entries come in two runs: kLayerLaserSheen (7) maps to kLaserBeamTextureEntry + 1, while
    // kLayerCore (5) maps to kLayerTextureEntry + 5.
    const uint32_t entry = which >= kLayerLaserBeam
                               ? kLaserBeamTextureEntry + static_cast<uint32_t>(which - kLayerLaserBeam)
                               : kLayerTextureEntry + static_cast<uint32_t>(which);
    const ResourceId id = MakeResourceId(kCommonBankSlot, entry);
    // The texels are read where the bank lies: no copy, so a draw may ask.
    if (GetResourceSize(id) < size.width * size.height / 2)
        return 0;
    const void* texels = GetResourceSource(id);
    return texels != nullptr ? console::ToConsole(texels) : 0;
}

GbiCommand LayerTexture(int which, uint32_t texels)
{
    const LayerTextureSize size = kLayerTextureSizes[which];
    return dl::SetTexture(texels, size.width, size.height);
}

bool LoadLayerMatrix(BodyLayerDraw* draw, int k)
{
    if (k < 0 || k >= kLauncherPartMatrices)
        return false;
    const uint32_t slot = NextWeaponMatrix(draw->launcher->partMatrices[k], draw->offset, draw->parity);
    if (slot == 0)
        return false;
    *draw->cursor++ = dl::Matrix(slot, kMtxLoad);
    return true;
}
