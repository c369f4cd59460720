// The DirectDraw object: driver enumeration, display modes, cooperative
// level, surface and palette creation, and the host's fault injection.
#include <algorithm>
#include <array>
#include <cstdio>

#include "host/ddraw_internal.h"
#include "host/gl_device.h"
#include "host/presenter.h"

// Interface identifiers that QueryInterface compares against, and the identifier DirectDrawCreate
// accepts for the OpenGL driver.
const GUID IID_IDirectDraw = {0x51A40001, 0x7A11, 0x4C00, {0x9D, 0x01, 0x51, 0x75, 0x61, 0x72, 0x6E, 0x01}};
const GUID IID_IDirectDraw2 = {0x51A40002, 0x7A11, 0x4C00, {0x9D, 0x01, 0x51, 0x75, 0x61, 0x72, 0x6E, 0x02}};
const GUID GUID_OpenGlDriver = {0x51A40003, 0x7A11, 0x4C00, {0x9D, 0x01, 0x51, 0x75, 0x61, 0x72, 0x6E, 0x03}};

namespace host {
namespace {

struct ModeSize {
    DWORD width;
    DWORD height;
};

// The display modes offered, in ascending order of area, with width breaking ties. AddDisplayMode
// relies on this order when it inserts. Each is listed only at 16 bits per pixel.
std::vector<ModeSize>& DisplayModes()
{
    static std::vector<ModeSize> modes = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1920, 1080}};
    return modes;
}

// One fault point's forced failure. Up to `count` calls return `code`, after `skip` calls have
// been let through.
struct InjectedFailure {
    HRESULT code = 0;
    int count = 0;
    int skip = 0;  // calls let through before the failures begin
};

// One slot per FaultPoint, indexed by its value. The slots live for the whole process and are
// shared by every DirectDraw object.
std::array<InjectedFailure, static_cast<size_t>(FaultPoint::Count)>& InjectedFailures()
{
    static std::array<InjectedFailure, static_cast<size_t>(FaultPoint::Count)> failures{};
    return failures;
}

// Only 16-bit modes are listed, so any other depth fails even when the size matches.
bool IsListedMode(DWORD width, DWORD height, DWORD bits)
{
    if (bits != 16) {
        return false;
    }
    const auto& modes = DisplayModes();
    return std::any_of(modes.begin(), modes.end(),
                       [&](const ModeSize& m) { return m.width == width && m.height == height; });
}

}  // namespace

// Zero sizes and modes already listed are ignored. The new size goes in behind any entry it ties
// with, which keeps the list sorted. For example, 1280x720 has an area of 921600, so it lands
// between 1024x768 (786432) and 1280x960 (1228800).
void AddDisplayMode(DWORD width, DWORD height)
{
    if (width == 0 || height == 0 || IsListedMode(width, height, 16)) {
        return;
    }
    auto& modes = DisplayModes();
    auto byArea = [](const ModeSize& a, const ModeSize& b) {
        uint64_t areaA = uint64_t{a.width} * a.height;
        uint64_t areaB = uint64_t{b.width} * b.height;
        return areaA != areaB ? areaA < areaB : a.width < b.width;
    };
    ModeSize added{width, height};
    modes.insert(std::upper_bound(modes.begin(), modes.end(), added, byArea), added);
}

// Replaces any earlier setting for the point, including a partly used count or skip.
void InjectFailure(FaultPoint point, HRESULT code, int count, int skip)
{
    InjectedFailures()[static_cast<size_t>(point)] = {code, count, skip};
}

void ClearInjectedFailures()
{
    InjectedFailures().fill({});
}

// Skips are consumed only while failures remain. A point with count 0 lets every call through and
// leaves its skip untouched. With count 2 and skip 1, the first call gets 0, the next two get
// `code`, and later calls get 0 again.
HRESULT TakeInjectedFailure(FaultPoint point)
{
    InjectedFailure& f = InjectedFailures()[static_cast<size_t>(point)];
    if (f.count <= 0) {
        return 0;
    }
    if (f.skip > 0) {
        --f.skip;
        return 0;
    }
    --f.count;
    return f.code;
}

// A process-wide counter shared by textures and materials. The first handle it gives is 1.
DWORD NextHandle()
{
    static DWORD next = 0;
    return ++next;
}

DDPIXELFORMAT Format565()
{
    return {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, {16}, 0xF800, 0x07E0, 0x001F, 0};
}

DDPIXELFORMAT Format1555()
{
    return {sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, {16}, 0x7C00, 0x03E0, 0x001F, 0x8000};
}

DDPIXELFORMAT Format4444()
{
    return {sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, {16}, 0x0F00, 0x00F0, 0x000F, 0xF000};
}

// Compares only the RGB, alpha and Z-buffer flag bits together with the bit count and masks. A
// description carrying other flags or a different dwSize still matches an offered format.
bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b)
{
    const DWORD kind = DDPF_RGB | DDPF_ALPHAPIXELS | DDPF_ZBUFFER;
    return (a.dwFlags & kind) == (b.dwFlags & kind) && a.dwRGBBitCount == b.dwRGBBitCount &&
           a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask &&
           a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

// At zero the record deletes itself. The returned count tells callers whether the object still
// exists.
ULONG DirectDrawState::Release()
{
    ULONG left = --refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

namespace {

// Which format a new surface gets, or 0 on success with `format` filled.
HRESULT ChooseSurfaceFormat(const DDSURFACEDESC& desc, DWORD caps, DDPIXELFORMAT& format)
{
    // A Z-buffer must ask for exactly 32 bits. A missing DDSD_ZBUFFERBITDEPTH counts as depth 0
    // and is refused.
    if (caps & DDSCAPS_ZBUFFER) {
        DWORD depth = desc.dwFlags & DDSD_ZBUFFERBITDEPTH ? desc.dwZBufferBitDepth : 0;
        if (depth != 32) {
            return DDERR_INVALIDPIXELFORMAT;
        }
        format = {sizeof(DDPIXELFORMAT), DDPF_ZBUFFER, 0, {32}, 0, 0, 0, 0};
        return 0;
    }
    if (!(desc.dwFlags & DDSD_PIXELFORMAT)) {
        format = Format565();
        return 0;
    }
    // Only a request that matches one of the three offered 16-bit layouts is accepted, and the
    // chosen format is the offered copy.
    for (const DDPIXELFORMAT& offered : {Format565(), Format1555(), Format4444()}) {
        if (SameFormat(desc.ddpfPixelFormat, offered)) {
            format = offered;
            return 0;
        }
    }
    return DDERR_INVALIDPIXELFORMAT;
}

// Surfaces that do not ask for system memory are reported as local video memory.
DWORD MemoryCaps(DWORD caps)
{
    if (caps & DDSCAPS_SYSTEMMEMORY) {
        return caps;
    }
    return caps | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
}

}  // namespace
}  // namespace host

using host::DirectDrawState;
using host::SurfaceState;

HRESULT DirectDrawEnumerate(LPDDENUMCALLBACK callback, void* context)
{
    if (!callback) {
        return DDERR_INVALIDPARAMS;
    }
    char description[] = "Primary Display Driver";
    char name[] = "display";
    // A callback that returns false after the primary driver also stops the OpenGL driver from
    // being listed.
    if (!callback(nullptr, description, name, context)) {
        return DD_OK;
    }
    // Listed after the primary driver, as an accelerator's driver was, so
    // the primary one stays the default.
    if (host::OpenGlOffered()) {
        GUID guid = GUID_OpenGlDriver;
        char glDescription[] = "OpenGL Display Driver";
        char glName[] = "opengl";
        callback(&guid, glDescription, glName, context);
    }
    return DD_OK;
}

// A null GUID gives the primary driver. The OpenGL GUID is accepted only while OpenGL is offered,
// and any other GUID is refused.
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out)
{
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    bool openGl = guid && *guid == GUID_OpenGlDriver && host::OpenGlOffered();
    if (guid && !openGl) {
        return DDERR_INVALIDDIRECTDRAWGUID;
    }
    auto* state = new DirectDrawState;
    state->openGl = openGl;
    *out = &state->iface;
    return DD_OK;
}

HRESULT IDirectDraw::QueryInterface(REFIID iid, void** out)
{
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    // Both DirectDraw identifiers yield the same embedded interface. Every interface handed out
    // adds to the one shared count.
    if (iid == IID_IDirectDraw || iid == IID_IDirectDraw2) {
        *out = &state_->iface;
    } else if (iid == IID_IDirect3D2) {
        *out = &state_->d3d;
    } else {
        return E_NOINTERFACE;
    }
    state_->AddRef();
    return DD_OK;
}

ULONG IDirectDraw::AddRef()
{
    return state_->AddRef();
}

ULONG IDirectDraw::Release()
{
    return state_->Release();
}

HRESULT IDirectDraw::SetCooperativeLevel(HWND window, DWORD flags)
{
    bool exclusive = flags & DDSCL_EXCLUSIVE;
    bool fullScreen = flags & DDSCL_FULLSCREEN;
    bool normal = flags & DDSCL_NORMAL;
    // Only two combinations pass: exclusive plus full-screen with a window but without normal, or
    // normal alone. Exclusive without full-screen, normal together with exclusive, or no mode flag
    // at all are refused.
    if (exclusive != fullScreen || exclusive == normal || (exclusive && !window)) {
        return DDERR_INVALIDPARAMS;
    }
    state_->cooperativeFlags = flags;
    state_->window = window;
    host::SetFullScreenWanted(fullScreen);
    return DD_OK;
}

// Both structures are checked before either is written, so a bad dwSize on one leaves the other
// untouched.
HRESULT IDirectDraw::GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps)
{
    for (DDCAPS* caps : {driverCaps, emulationCaps}) {
        if (caps && caps->dwSize != sizeof(DDCAPS)) {
            return DDERR_INVALIDPARAMS;
        }
    }
    for (DDCAPS* caps : {driverCaps, emulationCaps}) {
        if (!caps) {
            continue;
        }
        *caps = {};
        caps->dwSize = sizeof(DDCAPS);
        caps->dwCaps = DDCAPS_3D | DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_BLTSTRETCH | DDCAPS_COLORKEY;
        caps->dwCKeyCaps = 0;
        caps->dwPalCaps = DDPCAPS_1BIT | DDPCAPS_2BIT | DDPCAPS_4BIT | DDPCAPS_8BIT;
        // 64 MiB reported both as total and as free.
        caps->dwVidMemTotal = 64u << 20;
        caps->dwVidMemFree = 64u << 20;
        caps->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_BACKBUFFER |
                               DDSCAPS_3DDEVICE | DDSCAPS_TEXTURE | DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY |
                               DDSCAPS_VIDEOMEMORY;
    }
    return DD_OK;
}

// The flags and filter are ignored, and every listed mode is reported.
HRESULT IDirectDraw::EnumDisplayModes(DWORD flags, DDSURFACEDESC* filter, void* context,
                                      LPDDENUMMODESCALLBACK callback)
{
    if (!callback) {
        return DDERR_INVALIDPARAMS;
    }
    // A copy, so that a callback that adds a mode cannot disturb the walk.
    std::vector<host::ModeSize> modes = host::DisplayModes();
    for (const host::ModeSize& mode : modes) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(DDSURFACEDESC);
        desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
        desc.dwWidth = mode.width;
        desc.dwHeight = mode.height;
        // Two bytes per pixel for the 16-bit 565 format.
        desc.lPitch = static_cast<LONG>(mode.width * 2);
        desc.dwRefreshRate = 0;
        desc.ddpfPixelFormat = host::Format565();
        desc.ddsCaps.dwCaps = 0;
        if (callback(&desc, context) == DDENUMRET_CANCEL) {
            break;
        }
    }
    return DD_OK;
}

HRESULT IDirectDraw::RestoreDisplayMode()
{
    return DD_OK;
}

HRESULT IDirectDraw::FlipToGDISurface()
{
    return DD_OK;
}

HRESULT IDirectDraw2::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                     DWORD flags)
{
    // A forced failure is taken before any other check, so it is consumed even by a call that
    // would have been refused anyway.
    if (HRESULT hr = host::TakeInjectedFailure(host::FaultPoint::SetDisplayMode)) {
        return hr;
    }
    if (!(state_->cooperativeFlags & DDSCL_EXCLUSIVE)) {
        return DDERR_NOEXCLUSIVEMODE;
    }
    if (!host::IsListedMode(width, height, bitsPerPixel)) {
        return DDERR_INVALIDMODE;
    }
    // Checked last, after the exclusive-mode and mode-list checks.
    if (state_->primary) {
        // The platform refuses a mode change under a live primary surface.
        return DDERR_SURFACEBUSY;
    }
    state_->modeWidth = width;
    state_->modeHeight = height;
    state_->modeBits = bitsPerPixel;
    return DD_OK;
}

// A forced failure is taken only after the descriptor passes its size and null checks. A
// descriptor without DDSD_CAPS is treated as a plain offscreen surface.
HRESULT IDirectDraw::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out)
{
    if (!desc || !out || desc->dwSize != sizeof(DDSURFACEDESC)) {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    if (HRESULT hr = host::TakeInjectedFailure(host::FaultPoint::CreateSurface)) {
        return hr;
    }
    DWORD caps = desc->dwFlags & DDSD_CAPS ? desc->ddsCaps.dwCaps : DDSCAPS_OFFSCREENPLAIN;
    if ((caps & DDSCAPS_SYSTEMMEMORY) && (caps & DDSCAPS_VIDEOMEMORY)) {
        return DDERR_INVALIDCAPS;
    }
    if ((desc->dwFlags & DDSD_MIPMAPCOUNT) && desc->dwMipMapCount > 1) {
        return DDERR_UNSUPPORTED;  // mip-map chains of more than one level are not offered
    }

    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (state_->primary) {
            return DDERR_PRIMARYSURFACEALREADYEXISTS;
        }
        // A primary is either a single surface, or a complex flip chain with exactly one back
        // buffer. A flip chain without back buffers, back buffers without DDSCAPS_FLIP, or two
        // back buffers are all refused.
        bool flipChain = caps & DDSCAPS_FLIP;
        DWORD backBuffers = desc->dwFlags & DDSD_BACKBUFFERCOUNT ? desc->dwBackBufferCount : 0;
        if (flipChain != (backBuffers > 0) || (flipChain && !(caps & DDSCAPS_COMPLEX)) || backBuffers > 1) {
            return DDERR_INVALIDPARAMS;  // one back buffer, in a complex flip chain, or none
        }
        // The primary takes the current display mode's size, not any width or height in the
        // descriptor.
        DWORD frontCaps = host::MemoryCaps(caps | DDSCAPS_VISIBLE | (flipChain ? DDSCAPS_FRONTBUFFER : 0));
        auto* front =
            new SurfaceState(state_, frontCaps, state_->modeWidth, state_->modeHeight, host::Format565());
        if (flipChain) {
            // The back buffer keeps the caller's other caps but is neither primary nor visible.
            DWORD backCaps =
                host::MemoryCaps((caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE)) | DDSCAPS_BACKBUFFER);
            auto* back =
                new SurfaceState(state_, backCaps, state_->modeWidth, state_->modeHeight, host::Format565());
            front->backBufferCount = 1;
            // The back buffer's initial reference belongs to the front buffer. The back buffer's
            // link to the front is weak, so the pair forms no cycle.
            front->backBuffer = back;
            back->frontBuffer = front;
        }
        // Weak link: it makes a second primary or a display mode change fail while this surface
        // lives.
        state_->primary = front;
        *out = &front->iface;
        return DD_OK;
    }

    // Every non-primary surface needs a width and height between 1 and 4096.
    if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT) || desc->dwWidth == 0 ||
        desc->dwHeight == 0) {
        return DDERR_INVALIDPARAMS;
    }
    if (desc->dwWidth > 4096 || desc->dwHeight > 4096) {
        return DDERR_TOOBIGSIZE;
    }
    if (caps & (DDSCAPS_FLIP | DDSCAPS_BACKBUFFER)) {
        return DDERR_INVALIDCAPS;  // flip chains start at a primary surface
    }
    DDPIXELFORMAT format{};
    if (HRESULT hr = host::ChooseSurfaceFormat(*desc, caps, format)) {
        return hr;
    }
    // A Z-buffer is recorded with depth 32, the only depth ChooseSurfaceFormat accepts.
    auto* surface = new SurfaceState(state_, host::MemoryCaps(caps), desc->dwWidth, desc->dwHeight, format);
    if (caps & DDSCAPS_ZBUFFER) {
        surface->zBufferBitDepth = 32;
    }
    *out = &surface->iface;
    return DD_OK;
}

HRESULT IDirectDraw::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out)
{
    if (!out || !entries) {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    DWORD size = 0;
    // The smallest size flag wins when several are set. For example, DDPCAPS_4BIT together with
    // DDPCAPS_8BIT gives 16 entries, and the caller's array must hold at least that many.
    if (flags & DDPCAPS_1BIT) {
        size = 2;
    } else if (flags & DDPCAPS_2BIT) {
        size = 4;
    } else if (flags & DDPCAPS_4BIT) {
        size = 16;
    } else if (flags & DDPCAPS_8BIT) {
        size = 256;
    } else {
        return DDERR_INVALIDPARAMS;
    }
    *out = new IDirectDrawPalette(flags, size, entries);
    return DD_OK;
}

// Copies `size` entries from the caller, so the caller's array may be freed afterwards.
IDirectDrawPalette::IDirectDrawPalette(DWORD caps, DWORD size, const PALETTEENTRY* entries)
    : caps_(caps), size_(size)
{
    std::copy(entries, entries + size, entries_);
}

// Offers no further interfaces and adds no reference.
HRESULT IDirectDrawPalette::QueryInterface(REFIID iid, void** out)
{
    if (out) {
        *out = nullptr;
    }
    return E_NOINTERFACE;
}

ULONG IDirectDrawPalette::AddRef()
{
    return ++refs_;
}

// At zero the palette deletes itself.
ULONG IDirectDrawPalette::Release()
{
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT IDirectDrawPalette::GetCaps(DWORD* caps)
{
    if (!caps) {
        return DDERR_INVALIDPARAMS;
    }
    *caps = caps_;
    return DD_OK;
}

HRESULT IDirectDrawPalette::GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries)
{
    // Checking `start` first keeps `size_ - start` from wrapping. With size 16 and start 10, a
    // count of 6 is accepted and a count of 7 is refused. The flags are not used.
    if (!entries || start > size_ || count > size_ - start) {
        return DDERR_INVALIDPARAMS;
    }
    std::copy(entries_ + start, entries_ + start + count, entries);
    return DD_OK;
}

// Same bounds as GetEntries. The new entries are stored but nothing else is refreshed here.
HRESULT IDirectDrawPalette::SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries)
{
    if (!entries || start > size_ || count > size_ - start) {
        return DDERR_INVALIDPARAMS;
    }
    std::copy(entries, entries + count, entries_ + start);
    return DD_OK;
}
