/*
 * Builds Direct3D textures from two sources: console texels decoded into a 16-bit staging image
 * (LoadN64), and bitmap files packed pixel by pixel (Load with CopyBitmap). A 16-bit RGB format
 * without alpha is found by enumerating the device's formats. ChooseTexture also derives the
 * channel shifts and maxima in g_TexturePixelLayout, which PlaceRgb uses to pack bitmap colours.
 * LoadN64 sizes the surface from the device caps through SurfaceSizeFor and records that size in
 * the texture cache slot. It then fills a system-memory surface and blits it to a device-memory
 * one. Once a surface has been made, a failure calls Release and returns 0; success returns 1.
 */
#include "render/d3d_texture.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "console/debug_print.h"
#include "render/bitmap_file.h"
#include "render/display_globals.h"
#include "render/display_list_internal.h"
#include "render/texel_conversion.h"
#include "render/texture_cache.h"

// Channel shifts and maxima of the chosen texture format, written by ChooseTexture and read by
// PlaceRgb.
TexturePixelLayout g_TexturePixelLayout;

namespace {

// Device-memory surface creation is tried this many times; ReleaseSomeTextures runs after each
// failure, including the last.
constexpr uint32_t kMaxSurfaceAttempts = 9;
// quirk: a clamped width is tripled while a clamped height is only doubled;
// the game's clamped textures were made to look right that way.
constexpr uint32_t kClampWidthFactor = 3;
constexpr uint32_t kClampHeightFactor = 2;
// The sMode or tMode value that counts as clamping; any other value leaves that axis its own size.
constexpr uint32_t kClampMode = 2;

// Kept for the life of the process: the chosen texture format and the
// staging image the texels are converted into.
DDPIXELFORMAT s_pixelFormat;
// Set by SelectTextureFormat, so SelectTextureFormatOnce does not enumerate again; AttachViewport
// calls SelectTextureFormat directly, so each new device chooses afresh.
bool s_formatChosen;
// Row y of a converted texture starts at y * kStagingSize, whatever the texture's width.
uint16_t s_staging[kStagingSize * kStagingSize];

// A zero side becomes 2, and a side beyond the staging size is returned unchanged. Otherwise the
// side is rounded up to a power of two, e.g. 48 gives 64, 64 stays 64 and 1 stays 1.
uint32_t PowerOfTwoSide(uint32_t side)
{
    if (side == 0)
        return 2;
    if (side > kStagingSize)
        return side;
    return std::bit_ceil(side);
}

// A source key whose low and high values are both 0, so texels that pack to 0 count as keyed once
// colour keying is on.
void SetBlackKey(IDirectDrawSurface* surface)
{
    DDCOLORKEY key{0, 0};
    surface->SetColorKey(DDCKEY_SRCBLT, &key);
}

// After the general line, one letter names each of six known results; any other result adds
// nothing.
void LogLockFailure(HRESULT hr)
{
    AppDebugPrintf("Lock failed on devicesurface.\n");
    const char* code = hr == DDERR_INVALIDOBJECT     ? "A!!\n"
                       : hr == E_INVALIDARG          ? "B!!\n"
                       : hr == E_OUTOFMEMORY         ? "C!!\n"
                       : hr == DDERR_SURFACEBUSY     ? "D!!\n"
                       : hr == DDERR_SURFACELOST     ? "E!!\n"
                       : hr == DDERR_WASSTILLDRAWING ? "F!!\n"
                                                     : nullptr;
    if (code)
        AppDebugPrintf("%s", code);
}

// The flags cover only caps, size and pixel format; LoadN64 adds the mipmap count afterwards.
DDSURFACEDESC TextureDescription(uint32_t width, uint32_t height, const DDPIXELFORMAT& format, DWORD caps)
{
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.ddpfPixelFormat = format;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

// Scales each 8-bit channel of 0xRRGGBB to its maximum with rounding, then shifts it into place.
// For example, red 200 with a 5-bit maximum of 31 gives (200*31+127)/255 = 24.
uint16_t PlaceRgb(uint32_t rgb)
{
    const TexturePixelLayout& l = g_TexturePixelLayout;
    auto channel = [](uint32_t value, uint32_t max) { return (value * max + 127) / 255; };
    return static_cast<uint16_t>(channel(rgb >> 16 & 255, l.redMax) << l.redShift |
                                 channel(rgb >> 8 & 255, l.greenMax) << l.greenShift |
                                 channel(rgb & 255, l.blueMax) << l.blueShift);
}

}  // namespace

// The steps run in a fixed order: clamp enlargement, then power-of-two rounding, then squaring.
// For example, a 40x20 texture clamped on both axes becomes 120x40, then 128x64, then 128x128.
TextureSurfaceSize SurfaceSizeFor(uint32_t width, uint32_t height, uint32_t sMode, uint32_t tMode)
{
    TextureSurfaceSize size{width, height};
    // Without per-texture clamping a clamped axis is enlarged; the spare area
    // repeats one texel, so texture coordinates just past the edge do not
    // wrap round to the far side.
    if (!g_TexCapsAlpha) {
        if (sMode == kClampMode)
            size.width *= kClampWidthFactor;
        if (tMode == kClampMode)
            size.height *= kClampHeightFactor;
    }
    if (g_TexCapsPow2) {
        size.width = PowerOfTwoSide(size.width);
        size.height = PowerOfTwoSide(size.height);
    }
    if (g_TexCapsSquareOnly)
        size.width = size.height = std::max(size.width, size.height);
    return size;
}

// Every 16-bit RGB format without alpha flags is written to the context, and enumeration
// continues, so the last match wins. With no match the context keeps what the caller put there.
HRESULT FindTexture(DDSURFACEDESC* desc, void* context)
{
    const DDPIXELFORMAT& format = desc->ddpfPixelFormat;
    if (!(format.dwFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) && (format.dwFlags & DDPF_RGB) &&
        format.dwRGBBitCount == 16)
        *static_cast<DDPIXELFORMAT*>(context) = format;
    return DDENUMRET_OK;
}

// With a null device or no matching format, the zeroed format is returned and every maximum
// becomes 0. For 565 masks (0xF800, 0x07E0, 0x001F) the shifts are 11, 5, 0 and the maxima 31, 63,
// 31, so greenWiden is 1. A 555 format gives greenWiden 0.
void ChooseTexture(IDirect3DDevice2* device, uint32_t, DDPIXELFORMAT* out)
{
    DDPIXELFORMAT chosen{};
    if (device)
        device->EnumTextureFormats(FindTexture, &chosen);
    *out = chosen;
    TexturePixelLayout& l = g_TexturePixelLayout;
    // A zero mask leaves its shift as it was.
    if (chosen.dwRBitMask)
        l.redShift = static_cast<uint32_t>(std::countr_zero(chosen.dwRBitMask));
    if (chosen.dwGBitMask)
        l.greenShift = static_cast<uint32_t>(std::countr_zero(chosen.dwGBitMask));
    if (chosen.dwBBitMask)
        l.blueShift = static_cast<uint32_t>(std::countr_zero(chosen.dwBBitMask));
    l.redMax = chosen.dwRBitMask >> l.redShift;
    l.greenMax = chosen.dwGBitMask >> l.greenShift;
    l.blueMax = chosen.dwBBitMask >> l.blueShift;
    l.greenWiden = l.greenMax == 63 ? 1 : 0;
}

void SelectTextureFormat(IDirect3DDevice2* device)
{
    ChooseTexture(device, 16, &s_pixelFormat);
    s_formatChosen = true;
}

void SelectTextureFormatOnce(IDirect3DDevice2* device)
{
    if (!s_formatChosen && device)
        SelectTextureFormat(device);
}

// Walks from the device's render target to IDirectDrawSurface2 and asks it for its DirectDraw
// object, releasing each interface on the way. Any failed step gives null, and the result carries
// no reference of its own for the caller to release.
IDirectDraw* GetDD(IDirect3DDevice2* device)
{
    if (!device)
        return nullptr;
    IDirectDrawSurface* target = nullptr;
    if (FAILED(device->GetRenderTarget(&target)) || !target)
        return nullptr;
    IDirectDrawSurface2* target2 = nullptr;
    HRESULT hr = target->QueryInterface(IID_IDirectDrawSurface2, reinterpret_cast<void**>(&target2));
    target->Release();
    if (FAILED(hr) || !target2)
        return nullptr;
    IDirectDraw* directDraw = nullptr;
    hr = target2->GetDDInterface(reinterpret_cast<void**>(&directDraw));
    target2->Release();
    if (FAILED(hr) || !directDraw)
        return nullptr;
    directDraw->Release();  // the device keeps the object alive
    return directDraw;
}

// Rejects an out-of-range slot, a width outside 1..kStagingSize and a height of kStagingSize or
// more. The kTexelsNeverExpire bit is masked off before the address is used. When the texel size
// comes out as 0, the converter is given a null source.
uint32_t D3DTexture::LoadN64(IDirect3DDevice2* device, uint32_t width, uint32_t height, uint32_t format,
                             uint32_t size, uint32_t tlutMode, uint32_t texelAddress, uint32_t slot,
                             uint32_t sMode, uint32_t tMode)
{
    const console::Addr address = texelAddress & ~kTexelsNeverExpire;
    if (slot >= static_cast<uint32_t>(kTextureCacheSlots) || width == 0 || width > kStagingSize ||
        height >= kStagingSize)
        return 0;
    // The DirectDraw object is taken afresh from the device each time, so a
    // driver change never leaves a stale one behind.
    IDirectDraw* directDraw = GetDD(device);
    if (!directDraw) {
        AppDebugPrintf(" load:getdd failed.\n");
        return 0;
    }
    SelectTextureFormatOnce(device);

    // mended: the texels were read from an unchecked address; lists from the
    // data files must not make the converter read outside console memory.
    const size_t sourceBytes = TexelSourceBytes(width, height, format, size, tlutMode);
    const auto* source =
        static_cast<const uint8_t*>(sourceBytes ? ConsoleRange(address, sourceBytes) : nullptr);
    if (sourceBytes && !source) {
        AppDebugPrintf(" load:texels at 0x%08X lie outside console memory.\n", address);
        return 0;
    }

    // The cache slot records the enlarged surface size, not the texture's own. A 40-wide texture
    // on a 128-wide surface therefore gets an inverse width of 1/128.
    const TextureSurfaceSize surface = SurfaceSizeFor(width, height, sMode, tMode);
    TextureCacheSlot& cacheSlot = g_TextureCache[slot];
    cacheSlot.uOffset = 0.0f;
    cacheSlot.vOffset = 0.0f;
    cacheSlot.ownerTag = g_TlutAddress;
    cacheSlot.width = surface.width;
    cacheSlot.height = surface.height;
    cacheSlot.inverseWidth = 1.0f / static_cast<float>(surface.width);
    cacheSlot.inverseHeight = 1.0f / static_cast<float>(surface.height);
    cacheSlot.sMode = static_cast<uint8_t>(sMode);
    cacheSlot.tMode = static_cast<uint8_t>(tMode);

    DDSURFACEDESC desc =
        TextureDescription(surface.width, surface.height, s_pixelFormat,
                           DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX);
    // A single level, although the caps ask for a mipmap chain.
    desc.dwFlags |= DDSD_MIPMAPCOUNT;
    desc.dwMipMapCount = 1;
    if (FAILED(directDraw->CreateSurface(&desc, &systemSurface))) {
        systemSurface = nullptr;
        AppDebugPrintf(" load:create system surface failed trying for %d X %d.\n",
                       static_cast<int>(surface.width), static_cast<int>(surface.height));
        AppDebugPrintf("Error WAS %d\n", 1);
        return 0;
    }

    // The same description is reused with only the caps changed, so the device surface matches the
    // system one in size and format.
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    for (uint32_t attempt = 1;; ++attempt) {
        HRESULT hr = directDraw->CreateSurface(&desc, &deviceSurface);
        if (SUCCEEDED(hr))
            break;
        deviceSurface = nullptr;
        AppDebugPrintf(" load:createsurface failed trying for %d X %d.\n", static_cast<int>(surface.width),
                       static_cast<int>(surface.height));
        AppDebugPrintf("Error WAS %d\n", static_cast<int>(hr));
        AppDebugPrintf("retrying.\n");
        // Device memory is short: make room by freeing older textures.
        ReleaseSomeTextures();
        // The loop ends only through success or this check, so at most kMaxSurfaceAttempts
        // creations are tried.
        if (attempt == kMaxSurfaceAttempts) {
            Release();
            return 0;
        }
    }

    IDirect3DTexture2* texture = nullptr;
    if (FAILED(deviceSurface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)))) {
        AppDebugPrintf("queryinterface problem!!\n");
        Release();
        return 0;
    }
    HRESULT hr = texture->GetHandle(device, &handle);
    if (FAILED(hr)) {
        AppDebugPrintf(" GETHANDLE error is %d\n", static_cast<int>(hr));
        texture->Release();
        Release();
        return 0;
    }
    SetBlackKey(deviceSurface);
    texture->Release();

    DDSURFACEDESC locked{};
    locked.dwSize = sizeof locked;
    hr = systemSurface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    if (FAILED(hr)) {
        LogLockFailure(hr);
        // mended: a failed lock used to report the texture as built, with
        // texels nobody wrote; the slot now stays free and is tried again.
        Release();
        return 0;
    }
    // Each surface row is first filled with the value the converter returns. The first width
    // texels of the first height rows are then overwritten from staging. A 40x20 texture on a
    // 128x128 surface thus has columns 40 to 127 and rows 20 to 127 all set to that fill.
    const uint16_t fill =
        ConvertTexels(source, width, height, format, size, tlutMode, s_staging, kStagingSize);
    for (uint32_t y = 0; y < surface.height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch);
        std::fill_n(row, surface.width, fill);
        if (y < height)
            std::memcpy(row, s_staging + y * kStagingSize, width * sizeof(uint16_t));
    }
    if (FAILED(systemSurface->Unlock(nullptr))) {
        AppDebugPrintf("Unlock failed on devicesurface.\n");
        Release();
        return 0;
    }
    // mended: a failed blit left the device surface without its texels and
    // still reported the texture as built.
    if (FAILED(deviceSurface->Blt(nullptr, systemSurface, nullptr, DDBLT_WAIT, nullptr))) {
        AppDebugPrintf(" load:blt to device surface failed.\n");
        Release();
        return 0;
    }
    SetBlackKey(deviceSurface);
    // After the blit only the device surface and its handle are kept; the system copy is dropped.
    systemSurface->Release();
    systemSurface = nullptr;
    return 1;
}

// The old surfaces are released only after the new bitmap has loaded, so a missing file leaves the
// previous texture in place.
uint32_t D3DTexture::Load(IDirect3DDevice2* device, const char* name)
{
    IDirectDraw* directDraw = GetDD(device);
    if (!directDraw) {
        AppDebugPrintf(" load:getdd failed.\n");
        return 0;
    }
    // This host has no program resources: the bitmap comes from the file.
    BitmapImage bitmap;
    if (!LoadBitmapFile(name, &bitmap)) {
        AppDebugPrintf(" load:bitmap == null.\n");
        return 0;
    }
    Release();

    auto fail = [this]() {
        AppDebugPrintf("An error occured..............................\n\n\n\n");
        Release();
        return 0u;
    };
    DDPIXELFORMAT format{};
    ChooseTexture(device, bitmap.bitsPerPixel, &format);
    // Only 16-bit formats are written: this host offers no indexed texture
    // format, so a device without a 16-bit one gets no bitmap texture.
    if (!(format.dwFlags & DDPF_RGB) || format.dwRGBBitCount != 16)
        return fail();

    // A hardware device gets a video-memory surface loaded from a separate system-memory one. A
    // software device uses one system-memory surface held through both pointers, with an extra
    // reference, so that Release can give back each pointer.
    const DWORD deviceCaps = g_HardwareDevice ? DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD
                                              : DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    DDSURFACEDESC desc = TextureDescription(bitmap.width, bitmap.height, format, deviceCaps);
    if (FAILED(directDraw->CreateSurface(&desc, &deviceSurface))) {
        deviceSurface = nullptr;
        AppDebugPrintf(" load:createsurface failed.\n");
        return fail();
    }
    if (!g_HardwareDevice) {
        systemSurface = deviceSurface;
        systemSurface->AddRef();
    } else {
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
        if (FAILED(directDraw->CreateSurface(&desc, &systemSurface))) {
            systemSurface = nullptr;
            AppDebugPrintf(" load:create system surf fail.\n");
            return fail();
        }
    }
    if (!CopyBitmap(bitmap)) {
        AppDebugPrintf(" load:copy bitmap fail.\n");
        return fail();
    }
    IDirect3DTexture2* texture = nullptr;
    if (FAILED(deviceSurface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture))))
        return fail();
    HRESULT hr = texture->GetHandle(device, &handle);
    texture->Release();
    if (FAILED(hr))
        return fail();
    return 1;
}

// Copies only the overlap of bitmap and surface, reading the bitmap with its own width as the
// stride. The blit is skipped when both pointers name one surface, and the result is that of
// Restore.
uint32_t D3DTexture::CopyBitmap(const BitmapImage& bitmap)
{
    if (!systemSurface || !deviceSurface)
        return 0;
    DDSURFACEDESC locked{};
    locked.dwSize = sizeof locked;
    if (FAILED(systemSurface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr)))
        return 0;
    const uint32_t width = std::min<uint32_t>(bitmap.width, locked.dwWidth);
    const uint32_t height = std::min<uint32_t>(bitmap.height, locked.dwHeight);
    for (uint32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch);
        for (uint32_t x = 0; x < width; ++x)
            row[x] = PlaceRgb(bitmap.pixels[size_t{y} * bitmap.width + x]);
    }
    systemSurface->Unlock(nullptr);
    if (systemSurface != deviceSurface &&
        FAILED(deviceSurface->Blt(nullptr, systemSurface, nullptr, DDBLT_WAIT, nullptr)))
        return 0;
    return Restore();
}

// Nothing is done, and 1 returned, when there is no separate device surface. Otherwise the surface
// is restored and the black key set on it again.
uint32_t D3DTexture::Restore()
{
    if (!deviceSurface || deviceSurface == systemSurface)
        return 1;
    if (FAILED(deviceSurface->Restore()))
        return 0;
    SetBlackKey(deviceSurface);
    return 1;
}

// Each pointer is cleared after release and the handle zeroed, so a second call does nothing and
// the texture reads as not built.
void D3DTexture::Release()
{
    if (deviceSurface) {
        deviceSurface->Restore();
        deviceSurface->Release();
        deviceSurface = nullptr;
    }
    // mended: the system surface was left to leak when a build failed after
    // making it, and a bitmap texture's second reference was never given back.
    if (systemSurface) {
        systemSurface->Release();
        systemSurface = nullptr;
    }
    if (palette) {
        palette->Release();
        palette = nullptr;
    }
    handle = 0;
}
