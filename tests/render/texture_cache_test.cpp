// The texture cache: building into free slots, exact keys, expiry by cache
// generation, the releases, restore after a lost display and the bitmap
// material.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/render/gbi_rig.h"

namespace {

using gbi::CommandKey;
using gbi::InRam;
using gbi::List;
using gbi::Rgb565;
using gbi::Rig;

// 4 x 4 texels of 8 bits in console RAM, one value throughout.
console::Addr Texels(uint8_t value)
{
    // Sixteen bytes hold 4 x 4 texels of 8 bits.
    std::vector<uint8_t> texels(16, value);
    return InRam(texels);
}

uint32_t Build(console::Addr texels, uint32_t sMode = 0)
{
    // The build is 4 x 4 with format 1 and size 1, as in the 8-bit cases of the conversion tests,
    // with no TLUT and T mode 0. It returns MakeMatN64's 1 on success and 0 on failure.
    return MakeMatN64(4, 4, 1, 1, kTlutNone, texels, sMode, 0);
}

int UsedSlots()
{
    int used = 0;
    // Slot 0 counts too, so a build that landed there would show up.
    for (const TextureCacheSlot& slot : g_TextureCache)
        used += slot.used ? 1 : 0;
    return used;
}

uint16_t FirstTexel(int32_t slot)
{
    IDirectDrawSurface* surface = g_TextureCache[slot].texture.deviceSurface;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    // Only texel (0, 0) of the device surface is read.
    uint16_t texel = *static_cast<uint16_t*>(desc.lpSurface);
    surface->Unlock(nullptr);
    return texel;
}

TEST(TextureCache, BuildsIntoTheFirstFreeSlotAndNeverIntoSlotZero)
{
    Rig rig;
    // The generation is fixed so that the lastUse check below has a known value.
    g_TextureFrame = kTextureFirstGeneration;
    const console::Addr a = Texels(1), b = Texels(2);
    ASSERT_EQ(Build(a), 1u);
    // g_NewTextureSlot records the slot the latest build went into.
    EXPECT_EQ(g_NewTextureSlot, 1u);
    ASSERT_EQ(Build(b), 1u);
    EXPECT_EQ(g_NewTextureSlot, 2u);
    const TextureCacheSlot& slot = g_TextureCache[1];
    EXPECT_FALSE(g_TextureCache[0].used);
    // The stored key is the one MakeTextureKey gives for the same build arguments, and
    // FindTextureSlot finds it.
    EXPECT_EQ(slot.key, MakeTextureKey(4, 4, 1, 1, kTlutNone, a, 0, 0, 0));
    EXPECT_EQ(slot.lastUse, kTextureFirstGeneration);
    EXPECT_NE(slot.handle, 0u);
    EXPECT_EQ(slot.handle, slot.texture.handle);
    EXPECT_EQ(FindTextureSlot(slot.key), 1);

    // This frees every used slot together with its surfaces, so the next build starts again at
    // slot 1.
    ReleaseUsedTextures();
    EXPECT_EQ(UsedSlots(), 0);
    EXPECT_EQ(g_TextureCache[1].texture.deviceSurface, nullptr);
    ASSERT_EQ(Build(b), 1u);
    EXPECT_EQ(g_NewTextureSlot, 1u);

    // Width 0 is 256.
    std::vector<uint8_t> wide(256 * 2, 9);
    ASSERT_EQ(MakeMatN64(0, 2, 1, 1, kTlutNone, InRam(wide), 0, 0), 1u);
    // Both the slot width and the key width record 256, not 0.
    EXPECT_EQ(g_TextureCache[g_NewTextureSlot].width, 256u);
    EXPECT_EQ(g_TextureCache[g_NewTextureSlot].key.width, 256u);
}

TEST(TextureCache, ExpiryFollowsTheGenerationAndSparesNeverExpiringTextures)
{
    Rig rig;
    const int32_t g = kTextureFirstGeneration;
    g_TextureFrame = g;
    const console::Addr texels = Texels(3);
    ASSERT_EQ(Build(texels), 1u);                       // slot 1, last use g
    // The flag is ORed into the texel address. It gives the slot lastUse kTextureNeverExpires
    // instead of the generation.
    ASSERT_EQ(Build(texels | kTexelsNeverExpire), 1u);  // slot 2, never expires
    EXPECT_EQ(g_TextureCache[2].lastUse, kTextureNeverExpires);

    for (int pass = 0; pass < 100; ++pass)
        ExpireTextures();  // the generation never moved: nothing expires
    // Eight generations on, the slot is kept; at nine, ExpireTextures frees it.
    g_TextureFrame = g + 8;
    ExpireTextures();
    EXPECT_TRUE(g_TextureCache[1].used);
    g_TextureFrame = g + 9;
    ExpireTextures();
    EXPECT_FALSE(g_TextureCache[1].used);
    // An expired slot has its lastUse set to 0 and its handle cleared.
    EXPECT_EQ(g_TextureCache[1].lastUse, 0);
    EXPECT_EQ(g_TextureCache[1].texture.handle, 0u);
    EXPECT_TRUE(g_TextureCache[2].used);

    // The releases still free it.
    ReleaseAllTextures();
    EXPECT_FALSE(g_TextureCache[2].used);
    // ReleaseAllTextures also frees never-expiring slots. It stamps kTextureReleasedAll even on
    // slots that were never built, such as 2047.
    EXPECT_EQ(g_TextureCache[2].lastUse, kTextureReleasedAll);
    EXPECT_EQ(g_TextureCache[2047].lastUse, kTextureReleasedAll);
}

TEST(TextureCache, AFailedDeviceSurfaceFreesEightSlotsAndOpensAGeneration)
{
    Rig rig;
    g_TextureFrame = kTextureFirstGeneration;
    const console::Addr texels = Texels(4);
    // The modes take S 0 to 3 and T 0 to 2. The modes are part of the key, so each pass builds a
    // new texture into slots 1 to 10.
    for (uint32_t mode = 0; mode < 10; ++mode)
        ASSERT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, texels, mode & 3, mode >> 2), 1u);
    const int surfaces = host::LiveSurfaceCount();

    // The system-memory surface is made, then the device surface fails once.
    host::InjectFailure(host::FaultPoint::CreateSurface, DDERR_OUTOFVIDEOMEMORY, 1, 1);
    ASSERT_EQ(Build(Texels(5)), 1u);
    // Slot 11 was chosen before the failure. The retry after freeing slots 1 to 8 still lands
    // there.
    EXPECT_EQ(g_NewTextureSlot, 11u);
    for (int i = 1; i <= 8; ++i)
        EXPECT_FALSE(g_TextureCache[i].used) << i;
    EXPECT_TRUE(g_TextureCache[9].used && g_TextureCache[10].used && g_TextureCache[11].used);
    EXPECT_EQ(g_TextureFrame, kTextureFirstGeneration + 1);
    EXPECT_EQ(g_TextureCache[11].lastUse, kTextureFirstGeneration + 1);
    // Eight textures' device surfaces are gone and one new one was made: a net loss of 7. The
    // system-memory surface was already given back.
    EXPECT_EQ(host::LiveSurfaceCount(), surfaces - 7);

    // Nine failures in all give up; every surface of the attempt is given back.
    host::InjectFailure(host::FaultPoint::CreateSurface, DDERR_OUTOFVIDEOMEMORY, 9, 1);
    EXPECT_EQ(Build(Texels(6)), 0u);
    EXPECT_EQ(UsedSlots(), 0);
    EXPECT_EQ(g_TextureFrame, kTextureFirstGeneration + 10);
    // Slots 9, 10 and 11 are freed as well, which makes ten fewer surfaces than at the start.
    EXPECT_EQ(host::LiveSurfaceCount(), surfaces - 10);
    host::ClearInjectedFailures();
}

TEST(TextureCache, AFullTableBuildsNothing)
{
    Rig rig;
    // Every slot from 1 on is marked used, each with a different texel address, so no lookup
    // matches and no slot is free. Slot 0 is left out because builds never use it.
    for (int i = 1; i < kTextureCacheSlots; ++i) {
        g_TextureCache[i].used = true;
        g_TextureCache[i].key.texels = static_cast<uint32_t>(i);
    }
    const int surfaces = host::LiveSurfaceCount();
    EXPECT_EQ(Build(Texels(7)), 0u);
    // No slot means no surface is created.
    EXPECT_EQ(host::LiveSurfaceCount(), surfaces);
    // These flags were set by hand with no surfaces behind them, so they are cleared directly
    // rather than through a release.
    for (TextureCacheSlot& slot : g_TextureCache)
        slot.used = false;
}

TEST(TextureCache, ReleasesByPaletteOwnerAndByTexelAddress)
{
    Rig rig;
    const console::Addr texels = Texels(8), other = Texels(9);
    const uint32_t paletteA = 0x00120000, paletteB = 0x00130000;
    // The TLUT address current at build time becomes the slot's ownerTag.
    g_TlutAddress = paletteA;
    ASSERT_EQ(Build(texels), 1u);                       // 1: palette A
    ASSERT_EQ(Build(texels, 1), 1u);                    // 2: palette A
    ASSERT_EQ(Build(texels | kTexelsNeverExpire), 1u);  // 3: palette A
    g_TlutAddress = paletteB;
    ASSERT_EQ(Build(other), 1u);  // 4: palette B
    EXPECT_EQ(g_TextureCache[4].ownerTag, paletteB);

    // Only slots whose ownerTag matches are freed, and their tag is reset to 0.
    ReleaseTexturesByOwner(paletteB);
    EXPECT_FALSE(g_TextureCache[4].used);
    EXPECT_EQ(g_TextureCache[4].ownerTag, 0u);
    EXPECT_EQ(UsedSlots(), 3);

    // Rewritten texels: every texture made from them goes, whatever its
    // modes and expiry bit.
    ASSERT_EQ(Build(other), 1u);
    // The never-expire flag in the argument does not stop the match. Slots 1 to 3 all go, whatever
    // their S mode or expiry bit.
    ReleaseTexturesByTexels(texels | kTexelsNeverExpire);
    EXPECT_EQ(UsedSlots(), 1);
    EXPECT_TRUE(g_TextureCache[4].used);  // the rebuilt `other`
    EXPECT_EQ(g_TextureCache[4].key.texels, other);
}

TEST(TextureCache, KeysAreExactWhereTheSumCollided)
{
    Rig rig;
    g_TexturePixelLayout = {11, 5, 0, 31, 63, 31, 1};
    // Two 8-bit grey textures one byte apart whose format and size fields
    // differ by one the other way: the old sum gave both one key.
    std::vector<uint8_t> texels(17 * 2);
    // Even bytes are 0xFF and odd bytes are 0x00. The 8-bit texture at address reads 0xFF first;
    // the 4-bit one at address + 1 starts on a 0x00 byte, so its first nibble is 0.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(i % 2 ? 0x00 : 0xFF);
    const console::Addr address = InRam(texels);
    const GbiCommand eightBit = dl::SetTexture(address, 4, 4, 1, 1);
    const GbiCommand fourBit = dl::SetTexture(address + 1, 4, 4, 0, 1);
    List list;
    list.Cmd(eightBit).Cmd(fourBit).End();
    rig.Run(list);
    EXPECT_EQ(UsedSlots(), 2);
    // Each slot's key is exactly the key of the command that selected it.
    EXPECT_EQ(g_TextureCache[1].key, CommandKey(eightBit));
    EXPECT_EQ(g_TextureCache[2].key, CommandKey(fourBit));
    EXPECT_NE(g_TextureCache[1].handle, g_TextureCache[2].handle);
    EXPECT_EQ(FirstTexel(1), 30 << 11 | 62 << 5 | 30);  // 0xFF grey
    EXPECT_EQ(FirstTexel(2), 0);                        // nibble 0

    // The same texels and command in another size: another texture.
    List sized;
    // The same address and fields at 12 x 12 make a third slot, because the size is part of the
    // key.
    sized.Cmd(dl::SetTexture(address, 12, 12, 1, 1)).End();
    rig.Run(sized);
    EXPECT_EQ(UsedSlots(), 3);
}

TEST(TextureCache, TheSameTexelsUnderAnotherPaletteAreBuiltAgain)
{
    Rig rig;
    const uint16_t paletteRed[16] = {0, 0xF801};
    const uint16_t paletteBlue[16] = {0, 0x003F};
    const console::Addr red = InRam(paletteRed, 16), blue = InRam(paletteBlue, 16);
    // Every nibble is 1, so every texel picks palette entry 1: red under one palette, blue under
    // the other.
    const uint8_t texels[8] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
    const console::Addr address = InRam(texels, 8);
    const GbiCommand select = dl::SetTexture(address, 4, 4);  // 4-bit
    struct Step {
        console::Addr palette;
        int32_t slot;
        uint16_t texel;
    };
    const Step steps[] = {
        {red, 1, Rgb565(255, 0, 0)},
        {blue, 2, Rgb565(0, 0, 255)},
        {red, 1, Rgb565(255, 0, 0)},  // found again, not built a third time
        {0, 1, Rgb565(255, 0, 0)},    // no new palette: red is still the pending one
    };
    for (const Step& s : steps) {
        List list;
        // The TLUT mode is set in each list before the palette and the texture command.
        list.Cmd(dl::SetOtherModeH(kModeTlut, kTlutRgba16));
        if (s.palette)
            list.Cmd(dl::SetTlut16(s.palette));
        list.Cmd(select).End();
        rig.Run(list);
        // g_CurrentTexture.slot is the slot picked by the latest texture command, whether it was
        // found or built.
        EXPECT_EQ(g_CurrentTexture.slot, s.slot);
        EXPECT_EQ(FirstTexel(s.slot), s.texel);
    }
    EXPECT_EQ(UsedSlots(), 2);
    // Both the owner tag and the key record the palette address, which is what lets the red and
    // blue builds differ.
    EXPECT_EQ(g_TextureCache[2].ownerTag, blue);
    EXPECT_EQ(g_TextureCache[2].key.palette, blue);

    // 16-bit texels do not use the palette: one texture under either.
    const uint16_t direct[16] = {0xF801, 0xF801, 0xF801, 0xF801, 0xF801, 0xF801, 0xF801, 0xF801,
                                 0xF801, 0xF801, 0xF801, 0xF801, 0xF801, 0xF801, 0xF801, 0xF801};
    const console::Addr directAddress = InRam(direct, 16);
    // The same 16-bit texels selected under either palette add one slot in all, not two.
    for (console::Addr palette : {red, blue}) {
        List list;
        list.Cmd(dl::SetTlut16(palette)).Cmd(dl::SetTexture(directAddress, 4, 4, 2, 2)).End();
        rig.Run(list);
    }
    EXPECT_EQ(UsedSlots(), 3);
}

TEST(TextureCache, RestoreKeepsTheSlotsAndTheirHandles)
{
    Rig rig;
    ASSERT_EQ(Build(Texels(10)), 1u);
    const uint32_t handle = g_TextureCache[1].handle;
    // The counter is reset so that only this restore is counted.
    g_TexturesRestored = 0;
    host::MarkSurfacesLost();
    EXPECT_EQ(g_TextureCache[1].texture.deviceSurface->IsLost(), DDERR_SURFACELOST);
    // Restoring works in place. The slot stays used and keeps its handle, the surface is no longer
    // lost, and the colour key can still be read.
    RestoreAllTextures();
    EXPECT_EQ(g_TexturesRestored, 1u);
    EXPECT_TRUE(g_TextureCache[1].used);
    EXPECT_EQ(g_TextureCache[1].handle, handle);
    EXPECT_EQ(g_TextureCache[1].texture.deviceSurface->IsLost(), DD_OK);
    DDCOLORKEY key{};
    EXPECT_EQ(g_TextureCache[1].texture.deviceSurface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
}

// A 2 x 2 bitmap file of 24 bits, bottom row first.
void WriteBitmap(const std::string& path)
{
    const uint8_t file[] = {
        'B', 'M', 70,  0,   0,   0,   0, 0, 0, 0, 54, 0, 0, 0,                     // file header
        40,  0,   0,   0,   2,   0,   0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header
        16,  0,   0,   0,   0,   0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,  //
        0,   0,   255, 0,   255, 0,   0, 0,                                        // bottom: red, green
        255, 0,   0,   255, 255, 255, 0, 0,                                        // top: blue, white
    };
    // ASSERT_NE returns from this void function when the file cannot be opened, so the write is
    // skipped.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file, 1, sizeof file, f);
    std::fclose(f);
}

TEST(TextureCache, TheBitmapMaterialTakesItsNumberLoadedOrNot)
{
    Rig rig;
    // The process id in the name keeps parallel test processes from sharing one file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("quarnel_material_" + std::to_string(getpid()) + ".bmp"))
            .string();
    WriteBitmap(path);
    // The counter is the number the next bitmap takes, so starting it at 0 puts this material in
    // slot 0; MakeMat then advances it.
    g_NewTextureSlot = 0;
    EXPECT_EQ(MakeMat(path.c_str()), 1u);
    // The file can go as soon as MakeMat returns; the checks below read the surface.
    std::filesystem::remove(path);
    EXPECT_EQ(g_NewTextureSlot, 1u);
    EXPECT_NE(g_TextureCache[0].handle, 0u);
    EXPECT_FALSE(g_TextureCache[0].used);  // keyless: no lookup finds it
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    IDirectDrawSurface* surface = g_TextureCache[0].texture.deviceSurface;
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    auto row = [&](int y) {
        return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
    };
    // Surface row 0 holds the file's top row (blue, white), so the loader flips the bottom-up
    // rows.
    EXPECT_EQ(row(0)[0], Rgb565(0, 0, 255));
    EXPECT_EQ(row(0)[1], 0xFFFF);
    EXPECT_EQ(row(1)[0], Rgb565(255, 0, 0));
    EXPECT_EQ(row(1)[1], Rgb565(0, 255, 0));
    surface->Unlock(nullptr);

    // A missing file uses up its number all the same; past the table it is
    // refused.
    EXPECT_EQ(MakeMat("no such bitmap.bmp"), 1u);
    EXPECT_EQ(g_NewTextureSlot, 2u);
    // The missing file still advanced the counter to 2, but slot 1 got no handle.
    EXPECT_EQ(g_TextureCache[1].handle, 0u);
    g_NewTextureSlot = kTextureCacheSlots;
    EXPECT_EQ(MakeMat("no such bitmap.bmp"), 0u);
    // Once the counter reaches the table size, MakeMat returns 0 and leaves the counter where it
    // is.
    EXPECT_EQ(g_NewTextureSlot, static_cast<uint32_t>(kTextureCacheSlots));
}

}  // namespace
