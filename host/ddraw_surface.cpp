// DirectDraw surfaces in host memory: locking, blits, the flip chain,
// colour keys, attached Z-buffers, palettes, simulated loss, and the
// texture interface with its handle.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "host/ddraw_internal.h"
#include "host/gl_device.h"
#include "host/presenter.h"
#include "host/raster_queue.h"

const GUID IID_IDirectDrawSurface = {
    0x51A40011, 0x7A11, 0x4C00, {0x9D, 0x01, 0x51, 0x75, 0x61, 0x72, 0x6E, 0x11}};
const GUID IID_IDirectDrawSurface2 = {
    0x51A40012, 0x7A11, 0x4C00, {0x9D, 0x01, 0x51, 0x75, 0x61, 0x72, 0x6E, 0x12}};
const GUID IID_IDirectDrawSurface3 = {
    0x51A40013, 0x7A11, 0x4C00, {0x9D, 0x01, 0x51, 0x75, 0x61, 0x72, 0x6E, 0x13}};

namespace host {
namespace {

// Each constructed SurfaceState inserts itself here and its destructor erases it; MarkSurfacesLost
// and LiveSurfaceCount walk this set. Being a function-local static, it exists before the first
// surface is built.
std::unordered_set<SurfaceState*>& LiveSurfaces()
{
    static std::unordered_set<SurfaceState*> surfaces;
    return surfaces;
}

// Maps handles given out by IDirect3DTexture2::GetHandle back to their surfaces. A surface's
// destructor erases its entry, so a handle of a destroyed surface no longer resolves.
std::unordered_map<D3DTEXTUREHANDLE, SurfaceState*>& TextureHandles()
{
    static std::unordered_map<D3DTEXTUREHANDLE, SurfaceState*> handles;
    return handles;
}

// Only non-empty rectangles lying wholly inside the surface pass; right and bottom are exclusive.
// On a 640×480 surface {0,0,640,480} passes, while {0,0,641,480} and {10,0,10,5} fail. The casts
// run only once left and top are known to be non-negative and smaller than right and bottom.
bool ValidRect(const RECT& r, DWORD width, DWORD height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<DWORD>(r.right) <= width && static_cast<DWORD>(r.bottom) <= height;
}

// The area Lock and Blt use when the caller passes no rectangle.
RECT WholeRect(const SurfaceState& s)
{
    return {0, 0, static_cast<LONG>(s.width), static_cast<LONG>(s.height)};
}

// A channel of `mask` widened to 8 bits with rounding; 255 when the format
// has no such channel.
uint32_t Channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0) {
        return 255;
    }
    // The shift moves the channel down to bit 0, and max is its largest value; rounding then
    // spreads 0..max over 0..255. For a 5-bit channel (max 31), a value of 16 gives (16*255 + 15)
    // / 31 = 132.
    unsigned shift = static_cast<unsigned>(__builtin_ctz(mask));
    uint32_t max = mask >> shift;
    uint32_t value = (pixel & mask) >> shift;
    return (value * 255 + max / 2) / max;
}

}  // namespace

// Pitch is the row size in bytes rounded up to a multiple of 8, so a 16-bit surface 5 pixels wide
// needs 10 bytes per row and gets a pitch of 16. The surface holds a reference on its owner until
// the destructor releases it.
SurfaceState::SurfaceState(DirectDrawState* ownerState, DWORD capsValue, DWORD w, DWORD h,
                           const DDPIXELFORMAT& pf)
    : owner(ownerState), caps(capsValue), width(w), height(h), format(pf)
{
    owner->AddRef();
    pitch = static_cast<LONG>((width * static_cast<DWORD>(BytesPerPixel()) + 7) & ~7u);
    pixels = std::make_unique<std::byte[]>(Bytes());
    LiveSurfaces().insert(this);
}

// Queued raster work is finished first, and the GL and presenter references to the pixel buffer
// are dropped before the buffer is freed. Flip-chain links are cleared on both sides so neither
// neighbour keeps a pointer to this surface. The owner is released last, after its primary pointer
// has been cleared.
SurfaceState::~SurfaceState()
{
    host::raster::FinishQueued();
    host::GlForgetSurface(*this);
    host::ForgetPresentedPixels(pixels.get());
    LiveSurfaces().erase(this);
    if (handle) {
        TextureHandles().erase(handle);
    }
    if (owner->primary == this) {
        owner->primary = nullptr;
    }
    if (backBuffer) {
        backBuffer->frontBuffer = nullptr;
        backBuffer->Release();
    }
    if (frontBuffer) {
        frontBuffer->backBuffer = nullptr;
    }
    if (zBuffer) {
        zBuffer->Release();
    }
    if (palette) {
        palette->Release();
    }
    owner->Release();
}

// The count is kept in a local before the delete, because the object cannot be touched afterwards.
ULONG SurfaceState::Release()
{
    ULONG left = --refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

// The description starts zeroed, so any field not set here reads as zero. The back-buffer count, Z
// depth and each colour key are flagged only when present.
void SurfaceState::FillDescription(DDSURFACEDESC& desc) const
{
    desc = {};
    desc.dwSize = sizeof(DDSURFACEDESC);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.lPitch = pitch;
    desc.ddpfPixelFormat = format;
    desc.ddsCaps.dwCaps = caps;
    if (backBufferCount) {
        desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = backBufferCount;
    }
    if (zBufferBitDepth) {
        desc.dwFlags |= DDSD_ZBUFFERBITDEPTH;
        desc.dwZBufferBitDepth = zBufferBitDepth;
    }
    if (hasSourceKey) {
        desc.dwFlags |= DDSD_CKSRCBLT;
        desc.ddckCKSrcBlt = sourceKey;
    }
    if (hasDestKey) {
        desc.dwFlags |= DDSD_CKDESTBLT;
        desc.ddckCKDestBlt = destKey;
    }
}

// Lock, Blt, Flip, Restore and SetColorKey call this before they read or change the surface. After
// the queue is drained, any pending frame is passed to GlSettle together with this surface.
void SurfaceState::Settle()
{
    // Draws held back for sharing may reach any surface's pixels or read
    // any texture's texels.
    host::raster::FinishQueued();
    if (pendingFrame) {
        GlSettle(*pendingFrame, *this);
    }
}

// The cache is rebuilt only when version has moved since the last build. Unlock, Blt, Flip,
// Restore and SetColorKey each bump version, so the next call after any of them rebuilds.
const TexelCache& SurfaceState::Texels()
{
    if (texels.version == version) {
        return texels;
    }
    const DDPIXELFORMAT& f = format;
    texels.version = version;
    // The alpha byte of argb comes from the alpha mask alone, and is 255 when the mask is zero.
    texels.hasAlpha = (f.dwFlags & DDPF_ALPHAPIXELS) && f.dwRGBAlphaBitMask;
    texels.argb.resize(static_cast<size_t>(width) * height);
    // The keyed mask holds one byte per texel, but only while a source key is set.
    texels.keyed.assign(hasSourceKey ? texels.argb.size() : 0, 0);
    bool anyKeyed = false;
    for (DWORD y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(Row(y));
        for (DWORD x = 0; x < width; ++x) {
            uint32_t p = row[x];
            size_t i = static_cast<size_t>(y) * width + x;
            texels.argb[i] = Channel(p, f.dwRGBAlphaBitMask) << 24 | Channel(p, f.dwRBitMask) << 16 |
                             Channel(p, f.dwGBitMask) << 8 | Channel(p, f.dwBBitMask);
            // The range is inclusive at both ends, so a key whose low and high values are equal
            // matches exactly one raw pixel value.
            if (hasSourceKey && p >= sourceKey.dwColorSpaceLowValue && p <= sourceKey.dwColorSpaceHighValue) {
                texels.keyed[i] = 1;
                anyKeyed = true;
            }
        }
    }
    auto w = static_cast<int>(width), h = static_cast<int>(height);
    // When no texel is keyed, the unkeyed search would give the same answer, so the first result
    // is reused instead of scanning again.
    texels.lit = raster::FindLitTexels(texels.argb.data(), nullptr, w, h);
    texels.litUnkeyed =
        anyKeyed ? raster::FindLitTexels(texels.argb.data(), texels.keyed.data(), w, h) : texels.lit;
    if (!anyKeyed) {
        texels.keyed.clear();  // nothing to test per pixel
    }
    return texels;
}

// Returns nullptr for a handle that was never given out or whose surface has been destroyed.
SurfaceState* SurfaceFromTextureHandle(D3DTEXTUREHANDLE handle)
{
    auto it = TextureHandles().find(handle);
    return it == TextureHandles().end() ? nullptr : it->second;
}

// Surfaces with DDSCAPS_SYSTEMMEMORY are never marked; every other live surface stays lost until
// its Restore. Queued draws finish before any flag changes.
void MarkSurfacesLost()
{
    host::raster::FinishQueued();
    for (SurfaceState* s : LiveSurfaces()) {
        if (!(s->caps & DDSCAPS_SYSTEMMEMORY)) {
            s->lost = true;
        }
    }
}

int LiveSurfaceCount()
{
    return static_cast<int>(LiveSurfaces().size());
}

}  // namespace host

using host::SurfaceState;

// The surface and its texture interface share one reference count, so each success adds one to the
// state, whichever interface is returned. The texture interface is offered only for surfaces
// created with DDSCAPS_TEXTURE. On failure *out stays nullptr.
HRESULT IDirectDrawSurface::QueryInterface(REFIID iid, void** out)
{
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    if (iid == IID_IDirectDrawSurface || iid == IID_IDirectDrawSurface2 || iid == IID_IDirectDrawSurface3) {
        *out = &state_->iface;
    } else if (iid == IID_IDirect3DTexture2 && (state_->caps & DDSCAPS_TEXTURE)) {
        *out = &state_->texture;
    } else {
        return E_NOINTERFACE;
    }
    state_->AddRef();
    return DD_OK;
}

ULONG IDirectDrawSurface::AddRef()
{
    return state_->AddRef();
}

ULONG IDirectDrawSurface::Release()
{
    return state_->Release();
}

HRESULT IDirectDrawSurface::GetSurfaceDesc(DDSURFACEDESC* desc)
{
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) {
        return DDERR_INVALIDPARAMS;
    }
    state_->FillDescription(*desc);
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetCaps(DDSCAPS* caps)
{
    if (!caps) {
        return DDERR_INVALIDPARAMS;
    }
    caps->dwCaps = state_->caps;
    return DD_OK;
}

// The back buffer is tried before the Z-buffer, and the first one whose caps contain every
// requested bit is returned. With dwCaps 0, the back buffer wins if there is one. The caller
// receives a new reference.
HRESULT IDirectDrawSurface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out)
{
    if (!caps || !out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    for (SurfaceState* attached : {state_->backBuffer, state_->zBuffer}) {
        if (attached && (attached->caps & caps->dwCaps) == caps->dwCaps) {
            attached->AddRef();
            *out = &attached->iface;
            return DD_OK;
        }
    }
    return DDERR_NOTFOUND;
}

// Only a Z-buffer with the same width and height can be attached: one per surface, and never to a
// Z-buffer. Re-attaching the current one is checked first, so it reports already attached. The
// reference taken here is dropped by DeleteAttachedSurface or the destructor.
HRESULT IDirectDrawSurface::AddAttachedSurface(IDirectDrawSurface* surface)
{
    if (!surface) {
        return DDERR_INVALIDPARAMS;
    }
    SurfaceState& z = surface->State();
    if (&z == state_->zBuffer) {
        return DDERR_SURFACEALREADYATTACHED;
    }
    if (!(z.caps & DDSCAPS_ZBUFFER) || state_->zBuffer || (state_->caps & DDSCAPS_ZBUFFER) ||
        z.width != state_->width || z.height != state_->height) {
        return DDERR_CANNOTATTACHSURFACE;
    }
    z.AddRef();
    state_->zBuffer = &z;
    return DD_OK;
}

// The back buffer belongs to the flip chain and cannot be detached here. Only the Z-buffer can,
// and detaching it releases the reference AddAttachedSurface took.
HRESULT IDirectDrawSurface::DeleteAttachedSurface(DWORD flags, IDirectDrawSurface* surface)
{
    if (!surface) {
        return DDERR_INVALIDPARAMS;
    }
    SurfaceState& s = surface->State();
    if (&s == state_->backBuffer) {
        return DDERR_CANNOTDETACHSURFACE;
    }
    if (&s != state_->zBuffer) {
        return DDERR_SURFACENOTATTACHED;
    }
    state_->zBuffer = nullptr;
    s.Release();
    return DD_OK;
}

// The injected fault is tried before the lost and busy checks, and Settle runs before any pointer
// is handed out. Only one lock is allowed per surface, whatever the rectangle. The pointer
// addresses the rectangle's top-left pixel: left 10 on 2-byte pixels is 20 bytes into row top.
// lPitch remains the whole surface's row stride.
HRESULT IDirectDrawSurface::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event)
{
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) {
        return DDERR_INVALIDPARAMS;
    }
    if (HRESULT hr = host::TakeInjectedFailure(host::FaultPoint::Lock)) {
        return hr;
    }
    SurfaceState& s = *state_;
    if (s.lost) {
        return DDERR_SURFACELOST;
    }
    if (s.locked) {
        return DDERR_SURFACEBUSY;
    }
    s.Settle();
    RECT area = rect ? *rect : host::WholeRect(s);
    if (!host::ValidRect(area, s.width, s.height)) {
        return DDERR_INVALIDRECT;
    }
    s.FillDescription(*desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    desc->lpSurface =
        s.Row(static_cast<DWORD>(area.top)) + static_cast<size_t>(area.left) * s.BytesPerPixel();
    s.locked = true;
    return DD_OK;
}

// Bumping version makes the next Texels call rebuild from what the caller wrote.
HRESULT IDirectDrawSurface::Unlock(void* pointer)
{
    if (!state_->locked) {
        return DDERR_NOTLOCKED;
    }
    state_->locked = false;
    ++state_->version;
    return DD_OK;
}

namespace {

// For 2-byte pixels only the low 16 bits of color are stored; otherwise all four bytes are. The
// caller has already validated r against the surface.
HRESULT ColorFill(SurfaceState& s, const RECT& r, DWORD color)
{
    int bpp = s.BytesPerPixel();
    for (LONG y = r.top; y < r.bottom; ++y) {
        std::byte* p = s.Row(static_cast<DWORD>(y)) + static_cast<size_t>(r.left) * bpp;
        for (LONG x = r.left; x < r.right; ++x, p += bpp) {
            if (bpp == 2) {
                auto v = static_cast<uint16_t>(color);
                std::memcpy(p, &v, 2);
            } else {
                std::memcpy(p, &color, 4);
            }
        }
    }
    return DD_OK;
}

// Nearest-neighbour scaling: destination row y reads source row y*sh/dh, rounded down. Stretching
// 2 rows to 4 reads 0,0,1,1, and shrinking 4 to 2 reads 0,2; columns work the same way. The 64-bit
// product keeps y*sh from overflowing LONG.
HRESULT Copy(SurfaceState& dst, const RECT& d, SurfaceState& src, const RECT& sr)
{
    int bpp = dst.BytesPerPixel();
    LONG dw = d.right - d.left, dh = d.bottom - d.top;
    LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    // Through a copy of the source rows, so that overlapping blits within
    // one surface read the contents from before the blit.
    std::vector<std::byte> rows(static_cast<size_t>(sw) * bpp * sh);
    for (LONG y = 0; y < sh; ++y) {
        std::memcpy(&rows[static_cast<size_t>(y) * sw * bpp],
                    src.Row(static_cast<DWORD>(sr.top + y)) + static_cast<size_t>(sr.left) * bpp,
                    static_cast<size_t>(sw) * bpp);
    }
    for (LONG y = 0; y < dh; ++y) {
        LONG sy = static_cast<LONG>(int64_t{y} * sh / dh);
        const std::byte* from = &rows[static_cast<size_t>(sy) * sw * bpp];
        std::byte* to = dst.Row(static_cast<DWORD>(d.top + y)) + static_cast<size_t>(d.left) * bpp;
        if (dw == sw) {
            std::memcpy(to, from, static_cast<size_t>(sw) * bpp);
            continue;
        }
        for (LONG x = 0; x < dw; ++x) {
            LONG sx = static_cast<LONG>(int64_t{x} * sw / dw);
            std::memcpy(to + static_cast<size_t>(x) * bpp, from + static_cast<size_t>(sx) * bpp, bpp);
        }
    }
    return DD_OK;
}

}  // namespace

// Any flag other than a colour fill or wait, such as colour keys or effects, is rejected. Copies
// may stretch or shrink between differently sized rectangles and may use the same surface as
// source and destination. The destination rectangle is checked before either path runs.
HRESULT IDirectDrawSurface::Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags,
                                DDBLTFX* fx)
{
    if (HRESULT hr = host::TakeInjectedFailure(host::FaultPoint::Blt)) {
        return hr;
    }
    if (flags & ~(DDBLT_COLORFILL | DDBLT_WAIT)) {
        return DDERR_UNSUPPORTED;
    }
    SurfaceState& dst = *state_;
    RECT d = destRect ? *destRect : host::WholeRect(dst);
    if (!host::ValidRect(d, dst.width, dst.height)) {
        return DDERR_INVALIDRECT;
    }
    if (flags & DDBLT_COLORFILL) {
        if (!fx || fx->dwSize != sizeof(DDBLTFX)) {
            return DDERR_INVALIDPARAMS;
        }
        if (dst.lost) {
            return DDERR_SURFACELOST;
        }
        if (dst.locked) {
            return DDERR_SURFACEBUSY;
        }
        dst.Settle();
        ++dst.version;
        return ColorFill(dst, d, fx->dwFillColor);
    }
    if (!source) {
        return DDERR_INVALIDPARAMS;
    }
    SurfaceState& src = source->State();
    RECT s = sourceRect ? *sourceRect : host::WholeRect(src);
    if (!host::ValidRect(s, src.width, src.height)) {
        return DDERR_INVALIDRECT;
    }
    if (!host::SameFormat(src.format, dst.format)) {
        return DDERR_UNSUPPORTED;  // no format conversion in blits
    }
    if (dst.lost || src.lost) {
        return DDERR_SURFACELOST;
    }
    if (dst.locked || src.locked) {
        return DDERR_SURFACEBUSY;
    }
    dst.Settle();
    src.Settle();
    ++dst.version;
    return Copy(dst, d, src, s);
}

// Flip must be called on a surface with DDSCAPS_FRONTBUFFER that has a back buffer; a given target
// must be that back buffer. Only the pixel buffers swap, so each SurfaceState and its interfaces
// keep their role in the chain. The new front pixels are handed to the presenter as 16-bit values.
HRESULT IDirectDrawSurface::Flip(IDirectDrawSurface* target, DWORD flags)
{
    SurfaceState& front = *state_;
    SurfaceState* back = front.backBuffer;
    if (!back || !(front.caps & DDSCAPS_FRONTBUFFER)) {
        return DDERR_NOTFLIPPABLE;
    }
    if (target && &target->State() != back) {
        return DDERR_INVALIDPARAMS;
    }
    if (HRESULT hr = host::TakeInjectedFailure(host::FaultPoint::Flip)) {
        return hr;
    }
    if (front.lost || back->lost) {
        return DDERR_SURFACELOST;
    }
    if (front.locked || back->locked) {
        return DDERR_SURFACEBUSY;
    }
    front.Settle();
    back->Settle();
    std::swap(front.pixels, back->pixels);
    ++front.version;
    ++back->version;
    host::ThePresenter().Present(reinterpret_cast<const uint16_t*>(front.pixels.get()),
                                 static_cast<int>(front.width), static_cast<int>(front.height), front.pitch);
    return DD_OK;
}

HRESULT IDirectDrawSurface::IsLost()
{
    return state_->lost ? DDERR_SURFACELOST : DD_OK;
}

// Restore on a surface that is not lost does nothing and succeeds. A lost surface is settled
// before its pending frame is dropped.
HRESULT IDirectDrawSurface::Restore()
{
    SurfaceState& s = *state_;
    if (s.lost) {
        s.Settle();
        s.pendingFrame = nullptr;
        // The memory of a lost surface is gone: it comes back cleared.
        std::fill_n(s.pixels.get(), s.Bytes(), std::byte{0});
        s.lost = false;
        ++s.version;
    }
    return DD_OK;
}

// A null key clears the chosen key. The version bump makes Texels rebuild its keyed mask with the
// new range.
HRESULT IDirectDrawSurface::SetColorKey(DWORD flags, DDCOLORKEY* key)
{
    bool source = flags & DDCKEY_SRCBLT;
    bool dest = flags & DDCKEY_DESTBLT;
    if (source == dest) {
        return DDERR_INVALIDPARAMS;  // exactly one kind of key per call
    }
    SurfaceState& s = *state_;
    s.Settle();
    bool& has = source ? s.hasSourceKey : s.hasDestKey;
    DDCOLORKEY& stored = source ? s.sourceKey : s.destKey;
    has = key != nullptr;
    stored = key ? *key : DDCOLORKEY{};
    ++s.version;
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetColorKey(DWORD flags, DDCOLORKEY* key)
{
    // Exactly one of the two flags must be set, as in SetColorKey.
    if (!key || ((flags & DDCKEY_SRCBLT) != 0) == ((flags & DDCKEY_DESTBLT) != 0)) {
        return DDERR_INVALIDPARAMS;
    }
    bool source = flags & DDCKEY_SRCBLT;
    if (!(source ? state_->hasSourceKey : state_->hasDestKey)) {
        return DDERR_NOCOLORKEY;
    }
    *key = source ? state_->sourceKey : state_->destKey;
    return DD_OK;
}

// The new palette is referenced before the old one is released, so setting the same palette again
// never drops its count to zero in between. Passing null detaches the palette.
HRESULT IDirectDrawSurface::SetPalette(IDirectDrawPalette* palette)
{
    if (palette) {
        palette->AddRef();
    }
    if (state_->palette) {
        state_->palette->Release();
    }
    state_->palette = palette;
    return DD_OK;
}

// *out is written before the check, so it is null when no palette is attached.
HRESULT IDirectDrawSurface::GetPalette(IDirectDrawPalette** out)
{
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = state_->palette;
    if (!*out) {
        return DDERR_NOPALETTEATTACHED;
    }
    (*out)->AddRef();
    return DD_OK;
}

// No device context is ever available; *out is cleared when given.
HRESULT IDirectDrawSurface::GetDC(HDC* out)
{
    if (out) {
        *out = nullptr;
    }
    return DDERR_CANTCREATEDC;
}

HRESULT IDirectDrawSurface::ReleaseDC(HDC dc)
{
    return DDERR_CANTCREATEDC;
}

// Hands out the owner's IDirectDraw interface with a new reference.
HRESULT IDirectDrawSurface2::GetDDInterface(void** out)
{
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    state_->owner->AddRef();
    *out = static_cast<IDirectDraw*>(&state_->owner->iface);
    return DD_OK;
}

// Each texture call forwards to its surface, so both interfaces share one reference count.
HRESULT IDirect3DTexture2::QueryInterface(REFIID iid, void** out)
{
    return surface_->iface.QueryInterface(iid, out);
}

ULONG IDirect3DTexture2::AddRef()
{
    return surface_->AddRef();
}

ULONG IDirect3DTexture2::Release()
{
    return surface_->Release();
}

// The handle is created on the first call and kept for the surface's life. The device is only
// checked for null, so every device receives the same handle.
HRESULT IDirect3DTexture2::GetHandle(IDirect3DDevice2* device, D3DTEXTUREHANDLE* out)
{
    if (!device || !out) {
        return DDERR_INVALIDPARAMS;
    }
    if (!surface_->handle) {
        surface_->handle = host::NextHandle();
        host::TextureHandles()[surface_->handle] = surface_;
    }
    *out = surface_->handle;
    return D3D_OK;
}
