// DirectDraw surfaces: locking, blits, the flip chain, attachments, loss,
// colour keys, palettes and lifetimes.
#include <gtest/gtest.h>

#include "host/presenter.h"
#include "tests/host/device_rig.h"

namespace {

using rig::DeviceRig;

// Makes an offscreen surface of the given size with no pixel format given, so it takes the default
// 16-bit one checked in the lock test. EXPECT is used because fatal assertions need a void
// function, and the result is null on failure.
IDirectDrawSurface* MakePlain(IDirectDraw* dd, DWORD w, DWORD h, DWORD caps = DDSCAPS_OFFSCREENPLAIN)
{
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = caps;
    desc.dwWidth = w;
    desc.dwHeight = h;
    IDirectDrawSurface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &s), DD_OK);
    return s;
}

TEST(Surface, LockGivesTheMemoryAndRefusesMisuse)
{
    DeviceRig r;
    IDirectDrawSurface* s = MakePlain(r.dd, 5, 3);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.dwWidth, 5u);
    EXPECT_EQ(desc.dwHeight, 3u);
    // The pitch is at least 5 pixels of 2 bytes each and may be padded, so rows are reached
    // through lPitch rather than the width.
    EXPECT_GE(desc.lPitch, 10);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwGBitMask, 0x07E0u);
    for (int y = 0; y < 3; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<char*>(desc.lpSurface) + y * desc.lPitch);
        for (int x = 0; x < 5; ++x) {
            // Each pixel holds y*16+x, so a pixel's value tells its position: the lock of part
            // below starts at (2,1) and reads 18.
            row[x] = static_cast<uint16_t>(y * 16 + x);
        }
    }
    DDSURFACEDESC again{};
    again.dwSize = sizeof(again);
    // A locked surface refuses a second lock, and unlocking a surface that isn't locked is refused
    // too.
    EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);

    RECT part{2, 1, 4, 3};
    ASSERT_EQ(s->Lock(&part, &again, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(*static_cast<uint16_t*>(again.lpSurface), 16 + 2);
    s->Unlock(nullptr);

    RECT outside{3, 0, 6, 1};
    // Its right edge of 6 passes the width of 5.
    EXPECT_EQ(s->Lock(&outside, &again, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
    // Lock checks the description's dwSize and refuses a wrong one.
    desc.dwSize = 12;
    EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    s->Release();
}

TEST(Surface, BltFillsAndStretches)
{
    DeviceRig r;
    IDirectDrawSurface* src = MakePlain(r.dd, 2, 2);
    IDirectDrawSurface* dst = MakePlain(r.dd, 4, 4);
    DDBLTFX fx{sizeof(DDBLTFX), 0x1234};
    EXPECT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    RECT one{1, 0, 2, 1};
    fx.dwFillColor = 0xABCD;
    EXPECT_EQ(src->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    fx.dwFillColor = 0x0001;
    // The source now holds its fill colour, with only the pixel at (1,0) changed.
    EXPECT_EQ(src->Blt(&one, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);

    RECT target{0, 0, 4, 2};
    // The 2 by 2 source is stretched into 4 by 2, so each source pixel covers two across while
    // rows map one for one. Row 0 reads ABCD ABCD 0001 0001, row 1 is all ABCD, and rows 2 and 3
    // keep the first fill.
    EXPECT_EQ(dst->Blt(&target, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    std::vector<uint16_t> got = DeviceRig::Read<uint16_t>(dst);
    std::vector<uint16_t> want = {0xABCD, 0xABCD, 0x0001, 0x0001, 0xABCD, 0xABCD, 0xABCD, 0xABCD,
                                  0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234};
    EXPECT_EQ(got, want);

    RECT tooBig{0, 0, 5, 1};
    // Its right edge of 5 passes the width of 4.
    EXPECT_EQ(dst->Blt(&tooBig, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    // With no source and no colour-fill flag, there is nothing to blit.
    EXPECT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
    src->Release();
    dst->Release();
}

TEST(Surface, BltRefusesSurfacesOfAnotherFormat)
{
    DeviceRig r;
    IDirectDrawSurface* plain = MakePlain(r.dd, 2, 2);
    DDPIXELFORMAT argb1555{
        sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, {16}, 0x7C00, 0x03E0, 0x001F, 0x8000};
    r.MakeTexture(2, 2, {1, 2, 3, 4}, false, &argb1555);
    // The texture is 1555 with alpha while the plain surface has the default format; Blt refuses
    // rather than converting.
    EXPECT_EQ(plain->Blt(nullptr, r.textures[0], nullptr, DDBLT_WAIT, nullptr), DDERR_UNSUPPORTED);
    plain->Release();
}

TEST(Surface, FlipExchangesTheBuffersAndPresentsTheFrontOne)
{
    DeviceRig r;
    DDBLTFX fx{sizeof(DDBLTFX), 0x00FF};
    ASSERT_EQ(r.primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    r.Fill(0xF800);
    long before = host::ThePresenter().FramesPresented();

    // After the flip, the front reads the colour Fill drew and Pixel reads the front's old colour,
    // so the two buffers swapped. The presenter counts one frame and keeps a full-size copy of the
    // new front.
    ASSERT_EQ(r.primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(DeviceRig::Read<uint16_t>(r.primary)[0], 0xF800);
    EXPECT_EQ(r.Pixel(0, 0), 0x00FF);
    EXPECT_EQ(host::ThePresenter().FramesPresented(), before + 1);
    ASSERT_EQ(host::ThePresenter().LastFrame().size(), size_t{DeviceRig::kWidth * DeviceRig::kHeight});
    EXPECT_EQ(host::ThePresenter().LastFrame()[0], 0xF800);

    // Flipping to the back buffer by name swaps the buffers again; only the primary flips, and the
    // z-buffer isn't a flip target.
    EXPECT_EQ(r.primary->Flip(r.back, 0), DD_OK);
    EXPECT_EQ(DeviceRig::Read<uint16_t>(r.primary)[0], 0x00FF);
    EXPECT_EQ(r.back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
    EXPECT_EQ(r.primary->Flip(r.zbuffer, 0), DDERR_INVALIDPARAMS);
}

TEST(Surface, InjectedFailuresAnswerTheNextCallsOnly)
{
    DeviceRig r;
    // A count of 2 fails only the next two flips, so the third succeeds.
    host::InjectFailure(host::FaultPoint::Flip, DDERR_WASSTILLDRAWING, 2);
    EXPECT_EQ(r.primary->Flip(nullptr, 0), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(r.primary->Flip(nullptr, 0), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(r.primary->Flip(nullptr, 0), DD_OK);
    host::InjectFailure(host::FaultPoint::BeginScene, DDERR_SURFACELOST);
    // Clearing drops the BeginScene failure before any call takes it.
    host::ClearInjectedFailures();
    EXPECT_EQ(r.device->BeginScene(), D3D_OK);
    EXPECT_EQ(r.device->EndScene(), D3D_OK);
}

TEST(Surface, AttachedSurfacesAreFoundByCaps)
{
    DeviceRig r;
    IDirectDrawSurface* found = nullptr;
    DDSCAPS backCaps{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(r.primary->GetAttachedSurface(&backCaps, &found), DD_OK);
    EXPECT_EQ(found, r.back);
    // Each surface found comes with a reference of its own, which is released here.
    found->Release();
    DDSCAPS zCaps{DDSCAPS_ZBUFFER};
    ASSERT_EQ(r.back->GetAttachedSurface(&zCaps, &found), DD_OK);
    EXPECT_EQ(found, r.zbuffer);
    found->Release();
    // The z-buffer hangs off the back buffer, not the primary, so the primary doesn't find it.
    EXPECT_EQ(r.primary->GetAttachedSurface(&zCaps, &found), DDERR_NOTFOUND);

    EXPECT_EQ(r.back->AddAttachedSurface(r.zbuffer), DDERR_SURFACEALREADYATTACHED);
    // The back buffer belongs to the flip chain and can't be detached, and the z-buffer isn't
    // attached to the primary at all.
    EXPECT_EQ(r.primary->DeleteAttachedSurface(0, r.back), DDERR_CANNOTDETACHSURFACE);
    EXPECT_EQ(r.primary->DeleteAttachedSurface(0, r.zbuffer), DDERR_SURFACENOTATTACHED);

    DDSURFACEDESC z{};
    z.dwSize = sizeof(z);
    z.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
    z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
    z.dwWidth = 8;
    z.dwHeight = 8;
    z.dwZBufferBitDepth = 16;
    IDirectDrawSurface* small = nullptr;
    // A 16-bit depth is refused and 32 is accepted, yet this z-buffer still can't be attached to
    // the primary.
    EXPECT_EQ(r.dd->CreateSurface(&z, &small), DDERR_INVALIDPIXELFORMAT);
    z.dwZBufferBitDepth = 32;
    ASSERT_EQ(r.dd->CreateSurface(&z, &small), DD_OK);
    EXPECT_EQ(r.primary->AddAttachedSurface(small), DDERR_CANNOTATTACHSURFACE);
    small->Release();
}

TEST(Surface, LostSurfacesFailUntilRestoredAndComeBackCleared)
{
    DeviceRig r;
    IDirectDrawSurface* system = MakePlain(r.dd, 2, 2, DDSCAPS_SYSTEMMEMORY);
    r.Fill(0x1234);
    // Marking surfaces lost affects the flip chain but not the system-memory surface.
    host::MarkSurfacesLost();

    EXPECT_EQ(r.primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(system->IsLost(), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    // While lost, locks, flips and scenes all fail with DDERR_SURFACELOST.
    EXPECT_EQ(r.back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(r.primary->Flip(nullptr, 0), DDERR_SURFACELOST);
    EXPECT_EQ(r.device->BeginScene(), DDERR_SURFACELOST);

    for (IDirectDrawSurface* s : {r.primary, r.back, r.zbuffer}) {
        EXPECT_EQ(s->Restore(), DD_OK);
        EXPECT_EQ(s->IsLost(), DD_OK);
    }
    // Restored surfaces come back cleared, so the 0x1234 fill is gone.
    EXPECT_EQ(r.Pixel(0, 0), 0);
    EXPECT_EQ(r.device->BeginScene(), D3D_OK);
    EXPECT_EQ(r.device->EndScene(), D3D_OK);
    system->Release();
}

TEST(Surface, ColourKeysArePerKindAndOptional)
{
    DeviceRig r;
    IDirectDrawSurface* s = MakePlain(r.dd, 2, 2);
    DDCOLORKEY key{};
    // A new surface has no key of any kind.
    EXPECT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);
    DDCOLORKEY set{3, 7};
    EXPECT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &set), DD_OK);
    ASSERT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 3u);
    EXPECT_EQ(key.dwColorSpaceHighValue, 7u);
    // Only the source-blit key was set, so the destination kind stays empty.
    EXPECT_EQ(s->GetColorKey(DDCKEY_DESTBLT, &key), DDERR_NOCOLORKEY);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(s->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_TRUE(desc.dwFlags & DDSD_CKSRCBLT);
    // A null key removes the key that was set.
    EXPECT_EQ(s->SetColorKey(DDCKEY_SRCBLT, nullptr), DD_OK);
    EXPECT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);
    // Setting two kinds in one call is refused.
    EXPECT_EQ(s->SetColorKey(DDCKEY_SRCBLT | DDCKEY_DESTBLT, &set), DDERR_INVALIDPARAMS);
    s->Release();
}

TEST(Surface, PalettesKeepTheirEntries)
{
    DeviceRig r;
    PALETTEENTRY entries[256] = {};
    entries[10] = {1, 2, 3, PC_RESERVED};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(r.dd->CreatePalette(DDPCAPS_8BIT, entries, &palette), DD_OK);
    PALETTEENTRY changed[2] = {{9, 9, 9, D3DPAL_READONLY}, {8, 8, 8, 0}};
    // Writes entries 254 and 255, the last two of 256; starting at 255 with a count of 2 would
    // pass the end.
    EXPECT_EQ(palette->SetEntries(0, 254, 2, changed), DD_OK);
    EXPECT_EQ(palette->SetEntries(0, 255, 2, changed), DDERR_INVALIDPARAMS);
    PALETTEENTRY read[3] = {};
    ASSERT_EQ(palette->GetEntries(0, 10, 1, read), DD_OK);
    EXPECT_EQ(read[0].peBlue, 3);
    EXPECT_EQ(read[0].peFlags, PC_RESERVED);
    ASSERT_EQ(palette->GetEntries(0, 254, 2, read), DD_OK);
    // Flags are stored as given, even a read-only flag.
    EXPECT_EQ(read[0].peFlags, D3DPAL_READONLY);

    EXPECT_EQ(r.primary->SetPalette(palette), DD_OK);
    // The surface holds its own reference, so the palette outlives this release and its entry 255
    // still reads 8.
    palette->Release();  // the surface keeps it
    IDirectDrawPalette* attached = nullptr;
    ASSERT_EQ(r.primary->GetPalette(&attached), DD_OK);
    ASSERT_EQ(attached->GetEntries(0, 255, 1, read), DD_OK);
    EXPECT_EQ(read[0].peRed, 8);
    attached->Release();
}

TEST(Surface, ReferencesKeepDependentsAliveInAnyReleaseOrder)
{
    int before = host::LiveSurfaceCount();
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    IDirectDrawSurface* primary = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &primary), DD_OK);
    IDirectDrawSurface* second = nullptr;
    // Only one primary may exist at a time.
    EXPECT_EQ(dd->CreateSurface(&desc, &second), DDERR_PRIMARYSURFACEALREADYEXISTS);
    IDirectDrawSurface* back = nullptr;
    DDSCAPS backCaps{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(primary->GetAttachedSurface(&backCaps, &back), DD_OK);
    // The primary and its back buffer count as two live surfaces.
    EXPECT_EQ(host::LiveSurfaceCount(), before + 2);

    // The DirectDraw object and the primary go first; the back buffer still
    // works and still reaches its DirectDraw object.
    EXPECT_EQ(dd->Release(), 2u);
    // The primary goes, while its back buffer lives on through the reference GetAttachedSurface
    // gave.
    EXPECT_EQ(primary->Release(), 0u);
    EXPECT_EQ(host::LiveSurfaceCount(), before + 1);
    // The back buffer still can't flip, but it still fills.
    EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
    DDBLTFX fx{sizeof(DDBLTFX), 7};
    EXPECT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    IDirectDrawSurface2* back2 = nullptr;
    ASSERT_EQ(back->QueryInterface(IID_IDirectDrawSurface2, reinterpret_cast<void**>(&back2)), DD_OK);
    IDirectDraw* owner = nullptr;
    // GetDDInterface hands out a reference to the same DirectDraw object, released below.
    ASSERT_EQ(back2->GetDDInterface(reinterpret_cast<void**>(&owner)), DD_OK);
    EXPECT_EQ(owner, dd);
    // A new primary may be made once the old one is gone.
    IDirectDrawSurface* again = nullptr;
    // With the old primary gone, a new one may be made.
    EXPECT_EQ(owner->CreateSurface(&desc, &again), DD_OK);
    again->Release();
    owner->Release();
    back2->Release();
    EXPECT_EQ(back->Release(), 0u);
    // Every surface made here is gone once the last release is done.
    EXPECT_EQ(host::LiveSurfaceCount(), before);
}

TEST(Surface, OnlyTexturesAnswerForTheTextureInterface)
{
    DeviceRig r;
    void* out = &r;
    // out starts non-null, so the test shows that a refused query clears it.
    EXPECT_EQ(r.back->QueryInterface(IID_IDirect3DTexture2, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    r.MakeTexture(1, 1, {1}, false);
    IDirect3DTexture2* texture = nullptr;
    ASSERT_EQ(r.textures[0]->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)),
              DD_OK);
    D3DTEXTUREHANDLE first = 0, second = 0;
    // Asking twice gives the same nonzero handle.
    EXPECT_EQ(texture->GetHandle(r.device, &first), D3D_OK);
    EXPECT_EQ(texture->GetHandle(r.device, &second), D3D_OK);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, second);
    texture->Release();
}

}  // namespace
