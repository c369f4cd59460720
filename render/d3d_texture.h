// Direct3D textures made from console texel data or from a bitmap file.
//
// A console texture is converted once, when the texture cache builds it:
// the texels (4-, 8- or 16-bit, with or without a palette) are turned into
// the one 16-bit texture pixel format the device offers, in a 256 x 256
// staging image, copied into a system-memory surface and blitted into the
// device surface the device draws from. Black (a 0 texel) is the colour key,
// so every opaque conversion avoids 0.
//
// The surface may be larger than the texture: a device that cannot clamp
// per texture gets a clamped axis enlarged (three times the width, twice the
// height) and the spare area filled with the last converted texel, and the
// device's size rules (powers of two, square) are applied after that.
#pragma once

#include <cstdint>

#include "host/d3d.h"

struct BitmapImage;

// The 16-bit texture pixel format of the process: where each channel sits
// and its largest value; green widen is 1 when green has six bits. A channel
// value v is placed as v << shift.
struct TexturePixelLayout {
    uint32_t redShift, greenShift, blueShift;
    uint32_t redMax, greenMax, blueMax;
    uint32_t greenWiden;
};
extern TexturePixelLayout g_TexturePixelLayout;

// Size of the staging image the texels are converted into.
inline constexpr uint32_t kStagingSize = 256;

// The four words of one texture.
class D3DTexture {
public:
    // Builds the texture of cache slot `slot` from console texels and fills
    // the slot's sizes, scales, owner tag and address modes. `width` is 1 to
    // 256; the top bit of `texelAddress` is not part of the address. 1 when
    // the texture was built, 0 when not (its surfaces are then released).
    uint32_t LoadN64(IDirect3DDevice2* device, uint32_t width, uint32_t height, uint32_t format,
                     uint32_t size, uint32_t tlutMode, uint32_t texelAddress, uint32_t slot, uint32_t sMode,
                     uint32_t tMode);
    // Builds the texture from a bitmap file; 1 when built.
    uint32_t Load(IDirect3DDevice2* device, const char* name);
    // Gives a lost device surface its memory back (not its texels); 0 when
    // that fails.
    uint32_t Restore();
    // Puts the bitmap's pixels into the surfaces, then restores; 1 when done.
    uint32_t CopyBitmap(const BitmapImage& bitmap);
    // Releases the surfaces and the palette; the handle becomes 0.
    void Release();

    IDirectDrawSurface* systemSurface;  // texels are written here
    IDirectDrawSurface* deviceSurface;  // the device draws from this one
    IDirectDrawPalette* palette;        // bitmap textures of an indexed format only
    uint32_t handle;                    // Direct3D texture handle, 0 = none
};

// The surface a texture of this size and these address modes needs on the
// current device (g_TexCapsAlpha, g_TexCapsPow2, g_TexCapsSquareOnly).
struct TextureSurfaceSize {
    uint32_t width, height;
};
TextureSurfaceSize SurfaceSizeFor(uint32_t width, uint32_t height, uint32_t sMode, uint32_t tMode);

// Takes the device's texture formats and keeps the last 16-bit RGB format
// without alpha; copies it out and sets g_TexturePixelLayout from it. The
// bits wanted are not consulted.
void ChooseTexture(IDirect3DDevice2* device, uint32_t bitsWanted, DDPIXELFORMAT* out);
// The format enumeration's callback; always goes on with the next format.
HRESULT FindTexture(DDSURFACEDESC* desc, void* context);
// Chooses the texture format for a device that has just been set up, so that
// palettes converted before the first texture use the device's layout.
void SelectTextureFormat(IDirect3DDevice2* device);
// The same, only when no format has been chosen yet and there is a device;
// before the first palette conversion.
void SelectTextureFormatOnce(IDirect3DDevice2* device);

// The device's DirectDraw object, without a reference of its own (the device
// keeps it alive); null when the device is null or a step fails.
IDirectDraw* GetDD(IDirect3DDevice2* device);
