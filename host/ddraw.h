// DirectDraw stand-in: display driver, display modes, surfaces in host
// memory and palettes.
//
// The interfaces are plain classes with the platform's method names and
// HRESULT-style results. Every object is reference counted (AddRef/Release);
// an object is deleted when its count drops to 0. Objects that depend on
// another keep a reference to it, so no release order can leave a dangling
// pointer: a surface keeps its DirectDraw object, a primary surface keeps its
// back buffer, a surface keeps its attached Z-buffer and palette.
//
// What this host offers:
// - one driver, the primary display driver (enumerated with a null GUID);
// - display modes at 16 bits per pixel (5-6-5): 640 x 480, 800 x 600,
//   1024 x 768, 1280 x 960, 1920 x 1080, plus any size added with
//   host::AddDisplayMode (the command-line size), listed by area;
// - a primary surface with one back buffer (a complex flip chain); Flip
//   exchanges the two buffers' memory and hands the new front buffer to the
//   presenter (host/presenter.h);
// - off-screen and texture surfaces in 16-bit 5-6-5, 1-5-5-5 and 4-4-4-4;
// - Z-buffers of 32 bits whose pixels are floats, 0.0 near to 1.0 far;
// - surfaces are never lost on their own: host::MarkSurfacesLost simulates
//   a lost display for tests, and host::InjectFailure makes chosen calls fail.
#pragma once

#include "host/win32_types.h"

// Result codes.
constexpr HRESULT MakeDdHresult(uint32_t code)
{
    return MakeHresult(0x88760000u + code);
}

inline constexpr HRESULT DD_OK = S_OK;
inline constexpr HRESULT DDERR_GENERIC = E_FAIL;
inline constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DDERR_NOTINITIALIZED = MakeHresult(0x800401F0);
inline constexpr HRESULT DDERR_ALREADYINITIALIZED = MakeDdHresult(5);
inline constexpr HRESULT DDERR_CANNOTATTACHSURFACE = MakeDdHresult(10);
inline constexpr HRESULT DDERR_CANNOTDETACHSURFACE = MakeDdHresult(20);
inline constexpr HRESULT DDERR_CURRENTLYNOTAVAIL = MakeDdHresult(40);
inline constexpr HRESULT DDERR_EXCEPTION = MakeDdHresult(55);
inline constexpr HRESULT DDERR_HEIGHTALIGN = MakeDdHresult(90);
inline constexpr HRESULT DDERR_INCOMPATIBLEPRIMARY = MakeDdHresult(95);
inline constexpr HRESULT DDERR_INVALIDCAPS = MakeDdHresult(100);
inline constexpr HRESULT DDERR_INVALIDCLIPLIST = MakeDdHresult(110);
inline constexpr HRESULT DDERR_INVALIDMODE = MakeDdHresult(120);
inline constexpr HRESULT DDERR_INVALIDOBJECT = MakeDdHresult(130);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDdHresult(145);
inline constexpr HRESULT DDERR_INVALIDRECT = MakeDdHresult(150);
inline constexpr HRESULT DDERR_LOCKEDSURFACES = MakeDdHresult(160);
inline constexpr HRESULT DDERR_NO3D = MakeDdHresult(170);
inline constexpr HRESULT DDERR_NOALPHAHW = MakeDdHresult(180);
inline constexpr HRESULT DDERR_NOCLIPLIST = MakeDdHresult(205);
inline constexpr HRESULT DDERR_NOCOLORCONVHW = MakeDdHresult(210);
inline constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeDdHresult(212);
inline constexpr HRESULT DDERR_NOCOLORKEY = MakeDdHresult(215);
inline constexpr HRESULT DDERR_NOCOLORKEYHW = MakeDdHresult(220);
inline constexpr HRESULT DDERR_NODIRECTDRAWSUPPORT = MakeDdHresult(222);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDdHresult(225);
inline constexpr HRESULT DDERR_NOFLIPHW = MakeDdHresult(230);
inline constexpr HRESULT DDERR_NOGDI = MakeDdHresult(240);
inline constexpr HRESULT DDERR_NOMIRRORHW = MakeDdHresult(250);
inline constexpr HRESULT DDERR_NOTFOUND = MakeDdHresult(255);
inline constexpr HRESULT DDERR_NOOVERLAYHW = MakeDdHresult(260);
inline constexpr HRESULT DDERR_NORASTEROPHW = MakeDdHresult(280);
inline constexpr HRESULT DDERR_NOROTATIONHW = MakeDdHresult(290);
inline constexpr HRESULT DDERR_NOSTRETCHHW = MakeDdHresult(310);
inline constexpr HRESULT DDERR_NOT4BITCOLOR = MakeDdHresult(316);
inline constexpr HRESULT DDERR_NOT4BITCOLORINDEX = MakeDdHresult(317);
inline constexpr HRESULT DDERR_NOT8BITCOLOR = MakeDdHresult(320);
inline constexpr HRESULT DDERR_NOTEXTUREHW = MakeDdHresult(330);
inline constexpr HRESULT DDERR_NOVSYNCHW = MakeDdHresult(335);
inline constexpr HRESULT DDERR_NOZBUFFERHW = MakeDdHresult(340);
inline constexpr HRESULT DDERR_NOZOVERLAYHW = MakeDdHresult(350);
inline constexpr HRESULT DDERR_OUTOFCAPS = MakeDdHresult(360);
inline constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDdHresult(380);
inline constexpr HRESULT DDERR_OVERLAYCANTCLIP = MakeDdHresult(382);
inline constexpr HRESULT DDERR_OVERLAYCOLORKEYONLYONEACTIVE = MakeDdHresult(384);
inline constexpr HRESULT DDERR_PALETTEBUSY = MakeDdHresult(387);
inline constexpr HRESULT DDERR_COLORKEYNOTSET = MakeDdHresult(400);
inline constexpr HRESULT DDERR_SURFACEALREADYATTACHED = MakeDdHresult(410);
inline constexpr HRESULT DDERR_SURFACEALREADYDEPENDENT = MakeDdHresult(420);
inline constexpr HRESULT DDERR_SURFACEBUSY = MakeDdHresult(430);
inline constexpr HRESULT DDERR_CANTLOCKSURFACE = MakeDdHresult(435);
inline constexpr HRESULT DDERR_SURFACEISOBSCURED = MakeDdHresult(440);
inline constexpr HRESULT DDERR_SURFACELOST = MakeDdHresult(450);
inline constexpr HRESULT DDERR_SURFACENOTATTACHED = MakeDdHresult(460);
inline constexpr HRESULT DDERR_TOOBIGHEIGHT = MakeDdHresult(470);
inline constexpr HRESULT DDERR_TOOBIGSIZE = MakeDdHresult(480);
inline constexpr HRESULT DDERR_TOOBIGWIDTH = MakeDdHresult(490);
inline constexpr HRESULT DDERR_UNSUPPORTEDFORMAT = MakeDdHresult(510);
inline constexpr HRESULT DDERR_UNSUPPORTEDMASK = MakeDdHresult(520);
inline constexpr HRESULT DDERR_VERTICALBLANKINPROGRESS = MakeDdHresult(537);
inline constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDdHresult(540);
inline constexpr HRESULT DDERR_XALIGN = MakeDdHresult(560);
inline constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = MakeDdHresult(561);
inline constexpr HRESULT DDERR_DIRECTDRAWALREADYCREATED = MakeDdHresult(562);
inline constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDdHresult(563);
inline constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDdHresult(564);
inline constexpr HRESULT DDERR_NOEMULATION = MakeDdHresult(565);
inline constexpr HRESULT DDERR_REGIONTOOSMALL = MakeDdHresult(566);
inline constexpr HRESULT DDERR_CLIPPERISUSINGHWND = MakeDdHresult(567);
inline constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeDdHresult(568);
inline constexpr HRESULT DDERR_NOHWND = MakeDdHresult(569);
inline constexpr HRESULT DDERR_HWNDSUBCLASSED = MakeDdHresult(570);
inline constexpr HRESULT DDERR_HWNDALREADYSET = MakeDdHresult(571);
inline constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeDdHresult(572);
inline constexpr HRESULT DDERR_NOPALETTEHW = MakeDdHresult(573);
inline constexpr HRESULT DDERR_BLTFASTCANTCLIP = MakeDdHresult(574);
inline constexpr HRESULT DDERR_NOBLTHW = MakeDdHresult(575);
inline constexpr HRESULT DDERR_NODDROPSHW = MakeDdHresult(576);
inline constexpr HRESULT DDERR_OVERLAYNOTVISIBLE = MakeDdHresult(577);
inline constexpr HRESULT DDERR_NOOVERLAYDEST = MakeDdHresult(578);
inline constexpr HRESULT DDERR_INVALIDPOSITION = MakeDdHresult(579);
inline constexpr HRESULT DDERR_NOTAOVERLAYSURFACE = MakeDdHresult(580);
inline constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = MakeDdHresult(581);
inline constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDdHresult(582);
inline constexpr HRESULT DDERR_CANTDUPLICATE = MakeDdHresult(583);
inline constexpr HRESULT DDERR_NOTLOCKED = MakeDdHresult(584);
inline constexpr HRESULT DDERR_CANTCREATEDC = MakeDdHresult(585);
inline constexpr HRESULT DDERR_NODC = MakeDdHresult(586);
inline constexpr HRESULT DDERR_WRONGMODE = MakeDdHresult(587);
inline constexpr HRESULT DDERR_IMPLICITLYCREATED = MakeDdHresult(588);
inline constexpr HRESULT DDERR_NOTPALETTIZED = MakeDdHresult(589);
inline constexpr HRESULT DDERR_UNSUPPORTEDMODE = MakeDdHresult(590);
inline constexpr HRESULT DDERR_NOMIPMAPHW = MakeDdHresult(591);
inline constexpr HRESULT DDERR_INVALIDSURFACETYPE = MakeDdHresult(592);
inline constexpr HRESULT DDERR_DCALREADYCREATED = MakeDdHresult(620);
inline constexpr HRESULT DDERR_NONONLOCALVIDMEM = MakeDdHresult(630);
inline constexpr HRESULT DDERR_CANTPAGELOCK = MakeDdHresult(640);
inline constexpr HRESULT DDERR_CANTPAGEUNLOCK = MakeDdHresult(660);
inline constexpr HRESULT DDERR_NOTPAGELOCKED = MakeDdHresult(680);
inline constexpr HRESULT DDERR_MOREDATA = MakeDdHresult(690);
inline constexpr HRESULT DDERR_VIDEONOTACTIVE = MakeDdHresult(695);

// Enumeration callback results.
inline constexpr HRESULT DDENUMRET_CANCEL = 0;
inline constexpr HRESULT DDENUMRET_OK = 1;

// Surface description flags (which fields of DDSURFACEDESC are valid).
inline constexpr DWORD DDSD_CAPS = 0x00000001;
inline constexpr DWORD DDSD_HEIGHT = 0x00000002;
inline constexpr DWORD DDSD_WIDTH = 0x00000004;
inline constexpr DWORD DDSD_PITCH = 0x00000008;
inline constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
inline constexpr DWORD DDSD_ZBUFFERBITDEPTH = 0x00000040;
inline constexpr DWORD DDSD_ALPHABITDEPTH = 0x00000080;
inline constexpr DWORD DDSD_LPSURFACE = 0x00000800;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
inline constexpr DWORD DDSD_CKDESTOVERLAY = 0x00002000;
inline constexpr DWORD DDSD_CKDESTBLT = 0x00004000;
inline constexpr DWORD DDSD_CKSRCOVERLAY = 0x00008000;
inline constexpr DWORD DDSD_CKSRCBLT = 0x00010000;
inline constexpr DWORD DDSD_MIPMAPCOUNT = 0x00020000;
inline constexpr DWORD DDSD_REFRESHRATE = 0x00040000;

// Surface capabilities.
inline constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
inline constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
inline constexpr DWORD DDSCAPS_FLIP = 0x00000010;
inline constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
inline constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
inline constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
inline constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
inline constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
inline constexpr DWORD DDSCAPS_VISIBLE = 0x00008000;
inline constexpr DWORD DDSCAPS_ZBUFFER = 0x00020000;
inline constexpr DWORD DDSCAPS_MIPMAP = 0x00400000;
inline constexpr DWORD DDSCAPS_ALLOCONLOAD = 0x04000000;
inline constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;

// Pixel format flags.
inline constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
inline constexpr DWORD DDPF_ALPHA = 0x00000002;
inline constexpr DWORD DDPF_FOURCC = 0x00000004;
inline constexpr DWORD DDPF_PALETTEINDEXED4 = 0x00000008;
inline constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
inline constexpr DWORD DDPF_RGB = 0x00000040;
inline constexpr DWORD DDPF_ZBUFFER = 0x00000400;
inline constexpr DWORD DDPF_PALETTEINDEXED1 = 0x00000800;
inline constexpr DWORD DDPF_PALETTEINDEXED2 = 0x00001000;

// Bit-depth flags of device and mode descriptions.
inline constexpr DWORD DDBD_1 = 0x00004000;
inline constexpr DWORD DDBD_2 = 0x00002000;
inline constexpr DWORD DDBD_4 = 0x00001000;
inline constexpr DWORD DDBD_8 = 0x00000800;
inline constexpr DWORD DDBD_16 = 0x00000400;
inline constexpr DWORD DDBD_24 = 0x00000200;
inline constexpr DWORD DDBD_32 = 0x00000100;

// Cooperative levels.
inline constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
inline constexpr DWORD DDSCL_NORMAL = 0x00000008;
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// SetDisplayMode flags.
inline constexpr DWORD DDSDM_STANDARDVGAMODE = 0x00000001;

// Lock flags.
inline constexpr DWORD DDLOCK_WAIT = 0x00000001;
inline constexpr DWORD DDLOCK_READONLY = 0x00000010;
inline constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;

// Blt flags.
inline constexpr DWORD DDBLT_COLORFILL = 0x00000400;
inline constexpr DWORD DDBLT_WAIT = 0x01000000;

// Flip flags.
inline constexpr DWORD DDFLIP_WAIT = 0x00000001;

// Colour key kinds (SetColorKey, GetColorKey).
inline constexpr DWORD DDCKEY_DESTBLT = 0x00000002;
inline constexpr DWORD DDCKEY_SRCBLT = 0x00000008;

// Palette capabilities.
inline constexpr DWORD DDPCAPS_4BIT = 0x00000001;
inline constexpr DWORD DDPCAPS_8BIT = 0x00000004;
inline constexpr DWORD DDPCAPS_ALLOW256 = 0x00000040;
inline constexpr DWORD DDPCAPS_1BIT = 0x00000100;
inline constexpr DWORD DDPCAPS_2BIT = 0x00000200;

// Driver capabilities reported by GetCaps.
inline constexpr DWORD DDCAPS_3D = 0x00000001;
inline constexpr DWORD DDCAPS_BLT = 0x00000040;
inline constexpr DWORD DDCAPS_BLTCOLORFILL = 0x04000000;
inline constexpr DWORD DDCAPS_BLTSTRETCH = 0x00000200;
inline constexpr DWORD DDCAPS_COLORKEY = 0x00400000;

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    union {
        DWORD dwRGBBitCount;
        DWORD dwZBufferBitDepth;
    };
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32);

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

// Callers set dwSize to sizeof(DDSURFACEDESC); calls refuse any other size.
// The record holds a host pointer (lpSurface), so it is larger than on the
// 32-bit platform.
struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    union {
        DWORD dwMipMapCount;
        DWORD dwZBufferBitDepth;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    void* lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};

struct DDCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCKeyCaps;
    DWORD dwPalCaps;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
    DDSCAPS ddsCaps;
};

struct DDBLTFX {
    DWORD dwSize;
    DWORD dwFillColor;  // raw pixel value of DDBLT_COLORFILL
};

class IDirectDraw;
class IDirectDraw2;
class IDirectDrawSurface;
class IDirectDrawPalette;
class IDirect3D2;

namespace host {
struct SurfaceState;
struct DirectDrawState;
}  // namespace host

// Interface identifiers for QueryInterface.
extern const GUID IID_IDirectDraw;
extern const GUID IID_IDirectDraw2;
extern const GUID IID_IDirectDrawSurface;
extern const GUID IID_IDirectDrawSurface2;
extern const GUID IID_IDirectDrawSurface3;

using LPDDENUMCALLBACK = BOOL (*)(GUID* guid, char* description, char* name, void* context);
using LPDDENUMMODESCALLBACK = HRESULT (*)(DDSURFACEDESC* desc, void* context);

// The OpenGL display driver, whose Direct3D device draws through OpenGL.
extern const GUID GUID_OpenGlDriver;

// Enumerates the display drivers: the primary display driver, reported with
// a null GUID, then the OpenGL driver where OpenGL is offered
// (host/gl_device.h).
HRESULT DirectDrawEnumerate(LPDDENUMCALLBACK callback, void* context);

// Creates the DirectDraw object of a driver (null GUID: the primary driver).
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out);

class IDirectDrawPalette {
public:
    HRESULT QueryInterface(REFIID iid, void** out);
    ULONG AddRef();
    ULONG Release();
    HRESULT GetCaps(DWORD* caps);
    HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries);
    HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries);

private:
    friend class IDirectDraw;
    IDirectDrawPalette(DWORD caps, DWORD size, const PALETTEENTRY* entries);
    ~IDirectDrawPalette() = default;
    ULONG refs_ = 1;
    DWORD caps_;
    DWORD size_;
    PALETTEENTRY entries_[256] = {};
};

class IDirectDrawSurface {
public:
    HRESULT QueryInterface(REFIID iid, void** out);
    ULONG AddRef();
    ULONG Release();

    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc);
    HRESULT GetCaps(DDSCAPS* caps);
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out);
    HRESULT AddAttachedSurface(IDirectDrawSurface* surface);
    HRESULT DeleteAttachedSurface(DWORD flags, IDirectDrawSurface* surface);

    // `rect` null locks the whole surface. The description receives the
    // surface's description with lpSurface and lPitch for the locked area.
    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event);
    HRESULT Unlock(void* pointer);

    // Copies (stretching by nearest pixel when the rectangles differ in size)
    // between surfaces of one pixel format, or fills with DDBLT_COLORFILL.
    HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx);

    // Called on the primary surface: exchanges it with its back buffer and
    // presents the new front buffer. `target` is null or the back buffer.
    HRESULT Flip(IDirectDrawSurface* target, DWORD flags);

    HRESULT IsLost();
    HRESULT Restore();
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key);
    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key);
    HRESULT SetPalette(IDirectDrawPalette* palette);
    HRESULT GetPalette(IDirectDrawPalette** out);

    // There is no GDI on this host: both fail with DDERR_CANTCREATEDC.
    HRESULT GetDC(HDC* out);
    HRESULT ReleaseDC(HDC dc);

    // Host side: the surface behind the interface.
    host::SurfaceState& State() { return *state_; }

protected:
    explicit IDirectDrawSurface(host::SurfaceState* state) : state_(state) {}
    ~IDirectDrawSurface() = default;
    host::SurfaceState* state_;
};

class IDirectDrawSurface2 : public IDirectDrawSurface {
public:
    // Gives the DirectDraw object (as IDirectDraw*) with a reference added.
    HRESULT GetDDInterface(void** out);

protected:
    explicit IDirectDrawSurface2(host::SurfaceState* state) : IDirectDrawSurface(state) {}
    ~IDirectDrawSurface2() = default;
};

class IDirectDrawSurface3 : public IDirectDrawSurface2 {
protected:
    friend struct host::SurfaceState;
    explicit IDirectDrawSurface3(host::SurfaceState* state) : IDirectDrawSurface2(state) {}
    ~IDirectDrawSurface3() = default;
};

class IDirectDraw {
public:
    HRESULT QueryInterface(REFIID iid, void** out);
    ULONG AddRef();
    ULONG Release();

    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps);
    // Flags and template are accepted and ignored: every mode is listed.
    HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC* filter, void* context,
                             LPDDENUMMODESCALLBACK callback);
    HRESULT RestoreDisplayMode();
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out);
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out);
    HRESULT FlipToGDISurface();

    // Host side: the DirectDraw object behind the interface.
    host::DirectDrawState& State() { return *state_; }

protected:
    explicit IDirectDraw(host::DirectDrawState* state) : state_(state) {}
    ~IDirectDraw() = default;
    host::DirectDrawState* state_;
};

class IDirectDraw2 : public IDirectDraw {
public:
    // Needs the exclusive full-screen level; only listed modes are accepted
    // (the refresh rate is not looked at); refused while a primary surface
    // lives, as the primary takes the mode's size when it is made.
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate, DWORD flags);

protected:
    friend struct host::DirectDrawState;
    explicit IDirectDraw2(host::DirectDrawState* state) : IDirectDraw(state) {}
    ~IDirectDraw2() = default;
};

namespace host {

// Adds a 16-bit display mode (the size the command line asks for) to the
// modes every driver lists; a size already listed is not added twice.
void AddDisplayMode(DWORD width, DWORD height);

// Calls whose failure tests can force.
enum class FaultPoint {
    SetDisplayMode,
    CreateSurface,
    Lock,
    Blt,
    Flip,
    CreateDevice,
    BeginScene,
    EndScene,
    DrawPrimitive,
    Count
};

// After `skip` calls of `point` that go through, the next `count` fail with
// `code` before doing anything.
void InjectFailure(FaultPoint point, HRESULT code, int count = 1, int skip = 0);
void ClearInjectedFailures();

// Marks every live surface outside system memory lost, as a display taken
// away would; IsLost then reports DDERR_SURFACELOST and Restore brings the
// surface back with cleared contents.
void MarkSurfacesLost();

// Number of live DirectDraw surfaces (tests check that nothing leaks).
int LiveSurfaceCount();

}  // namespace host
