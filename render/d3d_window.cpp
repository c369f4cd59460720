/*
 * Builds the main window's DirectDraw and Direct3D objects layer by layer and tears them down in
 * reverse. Create picks driver, mode and device records, then runs DirectDraw, cooperative level,
 * display mode, primary surface with its palette, and render (back buffer, optional Z-buffer,
 * device, viewport) in that order, calling Fini at the first failure after DirectDraw. Each Init
 * sets one `state` bit and its release clears it, releasing only what exists. DrawFrame draws only
 * when all bits are set, retrying busy flips and restoring lost surfaces. ChangeDriver, ChangeMode
 * and ChangeDevice rebuild only the layers a change touches and fall back to the previous records
 * when the rebuild fails.
 */
#include "render/d3d_window.h"
#include "console/debug_print.h"
#include "host/d3d.h"
#include "host/ddraw.h"
#include "host/win32_user.h"
#include "render/d3d_device.h"
#include "render/d3d_scene.h"
#include "render/display_globals.h"
#include "render/driver_list.h"
#include "render/frame_depth_image.h"
#include "render/scene_lists.h"
#include "render/texture_cache.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// mended: a display that stays lost, or a flip that stays busy, gives up the
// frame after this many tries instead of spinning for ever.
constexpr int kMaxFrameRetries = 64;

// Releases one reference when there is one and nulls the pointer through the reference in every
// case, so a second call or a later Fini finds nothing left to release; all teardown here leans on
// this.
template <typename Interface> void ReleaseInterface(Interface*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// 320x200 at 8 bits is the one mode InitDisplayMode sets with DDSDM_STANDARDVGAMODE; any other
// mode is set with no flags.
bool IsVgaMode(DWORD width, DWORD height, DWORD depth)
{
    return width == 320 && height == 200 && depth == 8;
}

// Entries of an indexed palette by its pixel format, 0 for none.
DWORD IndexedEntries(const DDPIXELFORMAT& format)
{
    // The checks go from the 1-bit flag upward, so a format carrying several index flags reports
    // the smallest palette.
    if (format.dwFlags & DDPF_PALETTEINDEXED1)
        return 2;
    if (format.dwFlags & DDPF_PALETTEINDEXED2)
        return 4;
    if (format.dwFlags & DDPF_PALETTEINDEXED4)
        return 16;
    if (format.dwFlags & DDPF_PALETTEINDEXED8)
        return 256;
    return 0;
}

// Marks which entries the game may change and gives the palette's caps.
DWORD MarkPaletteEntries(PALETTEENTRY* entries, DWORD indexed)
{
    // Sets peFlags on entries first through last inclusive; every bound used below is smaller than
    // `indexed`, and InitPalette makes the array at least that long.
    auto mark = [&](DWORD first, DWORD last, BYTE flag) {
        for (DWORD i = first; i <= last; ++i)
            entries[i].peFlags = flag;
    };
    // For 16 and 256 entries the end entries (0 and 15, or 0-9 and 246-255) are marked read-only
    // and the rest reserved; 2- and 4-entry palettes are wholly reserved. Any count other than 2,
    // 4 or 16 takes the 8-bit case, which writes indices up to 255.
    switch (indexed) {
    case 2:
        mark(0, 1, PC_RESERVED);
        return DDPCAPS_1BIT;
    case 4:
        mark(0, 3, PC_RESERVED);
        return DDPCAPS_2BIT;
    case 16:
        mark(0, 0, D3DPAL_READONLY);
        mark(15, 15, D3DPAL_READONLY);
        mark(1, 14, PC_RESERVED);
        return DDPCAPS_4BIT;
    default:
        mark(0, 9, D3DPAL_READONLY);
        mark(246, 255, D3DPAL_READONLY);
        mark(10, 245, PC_RESERVED);
        return DDPCAPS_8BIT;
    }
}

// All four outputs are zeroed first, so a null mode yields 0 for width, height, depth and refresh,
// and callers pass those zeros on to ChooseModeDevice.
void ModeValues(const ModeRecord* mode, DWORD& width, DWORD& height, DWORD& depth, DWORD& refresh)
{
    width = height = depth = refresh = 0;
    if (mode)
        mode->GetMode(&width, &height, &depth, &refresh);
}

}  // namespace

D3DWindow::D3DWindow() = default;

// Fini releases the layers; the driver, mode and device records, the window and the scene are only
// cleared here, not freed.
D3DWindow::~D3DWindow()
{
    Fini();
    driver = nullptr;
    mode = nullptr;
    device = nullptr;
    window = nullptr;
    scene = nullptr;
}

// The window is checked and the Z-buffer wish stored in `flags` before any layer reads it. A
// failing InitDirectDraw returns without Fini because it releases its own interfaces; a failure in
// any later step calls Fini. kMsgObjectCreated, carrying this object, goes out only after every
// layer succeeded.
HRESULT D3DWindow::Create(HWND hwnd, const GUID* driverGuid, DWORD width, DWORD height, DWORD depth,
                          DWORD refresh, const GUID* deviceGuid, bool wantZBuffer)
{
    if (!hwnd || !IsWindow(hwnd))
        return APPERR_INVALIDPARAMS;
    window = hwnd;
    if (wantZBuffer)
        flags |= kWindowWantsZBuffer;
    else
        flags &= ~kWindowWantsZBuffer;
    HRESULT hr = ChooseDriverModeDevice(driverGuid, width, height, depth, refresh, deviceGuid, true, &driver,
                                        &mode, &device);
    if (FAILED(hr))
        return hr;
    hr = InitDirectDraw();
    if (FAILED(hr))
        return hr;
    // The steps run in dependency order: the display mode is set after the cooperative level, and
    // render needs the primary surface and its back buffer.
    for (HRESULT (D3DWindow::*step)() : {&D3DWindow::InitCooperativeLevel, &D3DWindow::InitDisplayMode,
                                         &D3DWindow::INITPRIMARY, &D3DWindow::initrender}) {
        hr = (this->*step)();
        if (FAILED(hr)) {
            Fini();
            return hr;
        }
    }
    AppDebugPrintf("about to sendmessage.");
    SendMessageA(window, kMsgObjectCreated, 0, reinterpret_cast<LPARAM>(this));
    AppDebugPrintf("::create OK!");
    return S_OK;
}

// kMsgObjectFini is sent while the layers still exist, then render, primary, display mode and
// DirectDraw go in reverse build order. The result is S_OK whatever the releases did.
HRESULT D3DWindow::Fini()
{
    SendMessageA(window, kMsgObjectFini, 0, reinterpret_cast<LPARAM>(this));
    FiniRender();
    FiniPrimary();
    FiniDisplayMode();
    FiniDirectDraw();
    return S_OK;
}

// Rebuilds the whole object after Fini, DirectDraw included, using the stored window. The stored
// records are first matched again against the driver list, so the mode and device handed to the
// layers belong to the driver.
HRESULT D3DWindow::Recreate()
{
    if (!IsWindow(window))
        return APPERR_NOT_INITIALIZED;
    HRESULT hr = RechooseModeDevice();
    if (FAILED(hr))
        return hr;
    // InitDirectDraw is part of this loop, unlike in Create, because Fini released the DirectDraw
    // interfaces too.
    for (HRESULT (D3DWindow::*step)() :
         {&D3DWindow::InitDirectDraw, &D3DWindow::InitCooperativeLevel, &D3DWindow::InitDisplayMode,
          &D3DWindow::INITPRIMARY, &D3DWindow::initrender}) {
        hr = (this->*step)();
        if (FAILED(hr)) {
            Fini();
            return hr;
        }
    }
    SendMessageA(window, kMsgObjectCreated, 0, reinterpret_cast<LPARAM>(this));
    return S_OK;
}

// Enumerates drivers on first use, finds the stored driver by its GUID (a null GUID when there is
// no driver), then asks for a mode and device matching the current mode's values and device GUID.
// The stored records change only when all of these succeed.
HRESULT D3DWindow::RechooseModeDevice()
{
    if (!(g_DriverList.flags & kDriversEnumerated)) {
        HRESULT hr = EnumerateDrivers();
        if (FAILED(hr))
            return hr;
    }
    DriverRecord* found = FindDriverByGuid(driver ? driver->GetGuid() : nullptr);
    if (!found)
        return APPERR_INVALIDPARAMS;
    DWORD width, height, depth, refresh;
    ModeValues(mode, width, height, depth, refresh);
    ModeRecord* newMode = nullptr;
    DeviceRecord* newDevice = nullptr;
    if (!ChooseModeDevice(found, device ? &device->guid : nullptr, width, height, depth, refresh, &newMode,
                          &newDevice))
        return APPERR_GENERIC;
    driver = found;
    mode = newMode;
    device = newDevice;
    return S_OK;
}

// With no stored driver it falls back to the record that FindDriverByGuid returns for a null GUID.
// DirectDraw comes from the driver's GUID, IDirectDraw2 from it and IDirect3D2 from that; any
// failure goes through FiniDirectDraw, so kStateDirectDraw is set only when all three interfaces
// exist.
HRESULT D3DWindow::InitDirectDraw()
{
    if (!driver)
        driver = FindDriverByGuid(nullptr);
    if (!driver)
        return APPERR_NOT_INITIALIZED;
    HRESULT hr = DirectDrawCreate(const_cast<GUID*>(driver->GetGuid()), &directDraw);
    if (SUCCEEDED(hr)) {
        hr = directDraw->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&directDraw2));
        if (FAILED(hr))
            MessageBoxA(window, "This app requires DirectX 5.0", "Error", MB_OK);
    }
    if (SUCCEEDED(hr))
        hr = directDraw2->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&direct3D));
    if (FAILED(hr)) {
        FiniDirectDraw();
        return hr;
    }
    state |= kStateDirectDraw;
    return S_OK;
}

HRESULT D3DWindow::FiniDirectDraw()
{
    state &= ~kStateDirectDraw;
    ReleaseInterface(direct3D);
    ReleaseInterface(directDraw2);
    // Released in the reverse of the order they were obtained.
    ReleaseInterface(directDraw);
    return S_OK;
}

// Runs in both build sequences before InitDisplayMode; fails without a live window or
// IDirectDraw2.
HRESULT D3DWindow::InitCooperativeLevel()
{
    if (!IsWindow(window) || !directDraw2)
        return APPERR_NOT_INITIALIZED;
    return directDraw2->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
}

// Refresh is passed as 0, so the mode record's refresh rate is not used when the mode is set.
HRESULT D3DWindow::TrySetDisplayMode(DWORD width, DWORD height, DWORD depth, DWORD flagsForMode)
{
    return directDraw2->SetDisplayMode(width, height, depth, 0, flagsForMode);
}

// Tries the record's mode, then 640x480 at the same depth (skipped when the record is already
// 640x480), then 640x480 at 16 bits. Each fallback runs only after a failure and only if the
// driver has that mode, and `mode` becomes that lookup's record, null when none exists. Example:
// 800x600x32 refused, then 640x480x32 refused or missing, then 640x480x16 is set.
HRESULT D3DWindow::InitDisplayMode()
{
    if (!mode || !directDraw2)
        return APPERR_NOT_INITIALIZED;
    DWORD width = mode->Width();
    DWORD height = mode->Height();
    DWORD depth = mode->BitDepth();
    HRESULT hr =
        TrySetDisplayMode(width, height, depth, IsVgaMode(width, height, depth) ? DDSDM_STANDARDVGAMODE : 0);
    if (FAILED(hr) && !(width == 640 && height == 480)) {
        width = 640;
        height = 480;
        mode = FindDriverMode(driver, width, height, depth, 0, device);
        if (mode)
            hr = TrySetDisplayMode(width, height, depth, 0);
    }
    if (FAILED(hr) && depth != 16) {
        depth = 16;
        mode = FindDriverMode(driver, 640, 480, depth, 0, device);
        if (mode)
            hr = TrySetDisplayMode(640, 480, depth, 0);
    }
    if (FAILED(hr))
        return hr;
    // The rectangle follows the mode actually set, so SetupViewport sizes the viewport to a
    // fallback mode when one was used.
    surfaceRect = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    state |= kStateDisplayMode;
    // mended: the renderer scales the console picture by the display size, so
    // the size follows the mode actually set (a fallback, an alternative mode
    // or a mode change), not only what the command line asked for.
    g_DisplayWidth = static_cast<int32_t>(width);
    g_DisplayHeight = static_cast<int32_t>(height);
    return S_OK;
}

// Runs even when no mode was set; it only needs IDirectDraw2 to hand the desktop mode back.
HRESULT D3DWindow::FiniDisplayMode()
{
    state &= ~kStateDisplayMode;
    if (directDraw2)
        directDraw2->RestoreDisplayMode();
    return S_OK;
}

// Makes a flipping primary with one back buffer that can serve as a 3D target; initrender fetches
// that back buffer later. When the palette fails the primary stays in place for FiniPrimary to
// release.
HRESULT D3DWindow::INITPRIMARY()
{
    if (!mode || !directDraw2)
        return APPERR_NOT_INITIALIZED;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    desc.dwBackBufferCount = 1;
    HRESULT hr = directDraw2->CreateSurface(&desc, &primary);
    if (FAILED(hr))
        return hr;
    AppDebugPrintf("created primary surf.");
    hr = InitPalette();
    if (FAILED(hr))
        return hr;
    AppDebugPrintf("attached palette.");
    state |= kStatePrimary;
    AppDebugPrintf("INITPRIMARY SUCCESSFUL.");
    return S_OK;
}

HRESULT D3DWindow::FiniPrimary()
{
    state &= ~kStatePrimary;
    FiniPalette();
    ReleaseInterface(primary);
    return S_OK;
}

// Only an indexed primary gets a palette; any other format returns S_OK with none. The game
// palette starts as a copy of the system palette with its flags marked, while savedPalette keeps
// the unmarked copy for Pause to put back. Example: an 8-bit primary on a screen reporting 256
// entries gives two 256-entry arrays and DDPCAPS_8BIT.
HRESULT D3DWindow::InitPalette()
{
    // Drops any earlier palette and arrays, so a repeated call starts from nothing.
    FiniPalette();
    if (!directDraw2 || !primary)
        return APPERR_NOT_INITIALIZED;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    HRESULT hr = primary->GetSurfaceDesc(&desc);
    if (FAILED(hr))
        return hr;
    DWORD indexed = IndexedEntries(desc.ddpfPixelFormat);
    if (indexed == 0)
        return S_OK;

    HDC dc = GetDC(nullptr);
    // A negative SIZEPALETTE counts as 0. Example: 0 reported on a 4-bit primary still gives 16
    // entries.
    auto reported = static_cast<DWORD>(std::max(GetDeviceCaps(dc, SIZEPALETTE), 0));
    // A screen reporting fewer entries than the indexed width still gets
    // arrays of that width, so that every entry marked below exists.
    paletteCount = std::max(std::min<DWORD>(reported, 256), indexed);
    // Both arrays are zero-filled, and nothrow makes a failed allocation return APPERR_OUTOFMEMORY
    // instead of throwing.
    savedPalette = new (std::nothrow) PALETTEENTRY[paletteCount]();
    gamePalette = new (std::nothrow) PALETTEENTRY[paletteCount]();
    if (!savedPalette || !gamePalette) {
        ReleaseDC(nullptr, dc);
        FiniPalette();
        return APPERR_OUTOFMEMORY;
    }
    GetSystemPaletteEntries(dc, 0, paletteCount, savedPalette);
    std::copy(savedPalette, savedPalette + paletteCount, gamePalette);
    ReleaseDC(nullptr, dc);

    DWORD caps = MarkPaletteEntries(gamePalette, indexed);
    hr = directDraw2->CreatePalette(caps, gamePalette, &palette);
    if (SUCCEEDED(hr))
        hr = primary->SetPalette(palette);
    if (FAILED(hr))
        FiniPalette();
    return hr;
}

// Leaves paletteCount at 0 and every pointer null, so it can run again, as InitPalette does first.
HRESULT D3DWindow::FiniPalette()
{
    ReleaseInterface(palette);
    delete[] savedPalette;
    delete[] gamePalette;
    savedPalette = gamePalette = nullptr;
    paletteCount = 0;
    return S_OK;
}

// Needs every earlier layer. Takes the back buffer made with the primary, attaches a Z-buffer the
// size of the primary when one is wanted, creates the Direct3D device on the back buffer, has the
// device record enumerate its texture formats, sets up the viewport and finally attaches the
// scene.
HRESULT D3DWindow::initrender()
{
    if (!IsWindow(window) || !device || !mode || !directDraw2 || !direct3D || !primary)
        return APPERR_NOT_INITIALIZED;
    // mended: a step that fails takes down what the earlier steps made, so a
    // rebuild after it starts from nothing instead of leaking the back buffer.
    auto fail = [this](HRESULT hr) {
        FiniRender();
        return hr;
    };
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    HRESULT hr = primary->GetAttachedSurface(&caps, &backBuffer);
    if (FAILED(hr))
        return fail(hr);
    AppDebugPrintf("initrender:a");

    // A device that reports no Z-buffer depths gets none even when `flags` asks for one.
    DWORD zMask = device->hardware.dwDeviceZBufferBitDepth;
    if ((flags & kWindowWantsZBuffer) && zMask) {
        DDSURFACEDESC primaryDesc{};
        primaryDesc.dwSize = sizeof(primaryDesc);
        hr = primary->GetSurfaceDesc(&primaryDesc);
        if (FAILED(hr))
            return fail(hr);
        AppDebugPrintf("initrender:b");
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_ZBUFFERBITDEPTH;
        desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
        desc.dwWidth = primaryDesc.dwWidth;
        desc.dwHeight = primaryDesc.dwHeight;
        desc.dwZBufferBitDepth = FlagToBitDepth(SmallestDepthFlag(zMask));
        // Without a Z-buffer the game still draws, so neither failure stops the step.
        if (SUCCEEDED(directDraw2->CreateSurface(&desc, &zBuffer))) {
            AppDebugPrintf("initrender:c");
            if (FAILED(backBuffer->AddAttachedSurface(zBuffer)))
                ReleaseInterface(zBuffer);
        }
    }
    AppDebugPrintf("initrender:d");
    hr = direct3D->CreateDevice(device->guid, backBuffer, &device3D);
    if (FAILED(hr))
        return fail(hr);
    AppDebugPrintf("initrender:e");
    // Each rebuild creates a new device3D, so its texture formats are enumerated again here.
    device->EnumTextureFormats(device3D);
    state |= kStateDevice;
    hr = initviewport();
    if (FAILED(hr))
        return fail(hr);
    AppDebugPrintf("initrender:f");
    if (scene)
        scene->Attach();
    AppDebugPrintf("initrender:OK");
    return S_OK;
}

// Detaches the scene and removes the viewport before the device is released. The globals
// g_D3DDevice and g_D3DViewport are cleared only while they still point at this object's
// interfaces. The Z-buffer is detached from the back buffer before both are released, and each
// release tolerates null, so it also undoes a partial initrender.
HRESULT D3DWindow::FiniRender()
{
    if (scene)
        scene->Detach();
    FiniViewport();
    state &= ~kStateDevice;
    if (g_D3DDevice == device3D)
        g_D3DDevice = nullptr;
    if (g_D3DViewport == viewport)
        g_D3DViewport = nullptr;
    ReleaseInterface(device3D);
    SettleFrameDepthImage(false);
    if (zBuffer && backBuffer)
        backBuffer->DeleteAttachedSurface(0, zBuffer);
    ReleaseInterface(zBuffer);
    ReleaseInterface(backBuffer);
    return S_OK;
}

// Creates the viewport, adds it to the device and makes it current; each failure undoes the steps
// before it, so neither the viewport nor kStateViewport remains.
HRESULT D3DWindow::initviewport()
{
    AppDebugPrintf("initviewport");
    if (!direct3D || !device3D)
        return APPERR_NOT_INITIALIZED;
    HRESULT hr = direct3D->CreateViewport(&viewport);
    if (FAILED(hr))
        return hr;
    hr = device3D->AddViewport(viewport);
    if (FAILED(hr)) {
        ReleaseInterface(viewport);
        return hr;
    }
    hr = SetupViewport();
    if (FAILED(hr)) {
        device3D->DeleteViewport(viewport);
        ReleaseInterface(viewport);
        return hr;
    }
    state |= kStateViewport;
    return S_OK;
}

HRESULT D3DWindow::FiniViewport()
{
    state &= ~kStateViewport;
    if (viewport) {
        if (device3D)
            device3D->DeleteViewport(viewport);
        ReleaseInterface(viewport);
    }
    return S_OK;
}

// The viewport covers the whole surface and keeps square units: the clip volume starts at x = -1
// and is 2 wide, starts at y = aspect and is 2 * aspect tall. Example: 640x480 gives aspect 0.75,
// so x runs -1 to 1 and y 0.75 to -0.75. A zero width uses aspect 1.
HRESULT D3DWindow::SetupViewport()
{
    if (!device3D || !viewport)
        return APPERR_NOT_INITIALIZED;
    auto width = static_cast<DWORD>(std::abs(surfaceRect.right - surfaceRect.left));
    auto height = static_cast<DWORD>(std::abs(surfaceRect.bottom - surfaceRect.top));
    float aspect = width ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
    D3DVIEWPORT2 data{};
    data.dwSize = sizeof(data);
    data.dwX = 0;
    data.dwY = 0;
    data.dwWidth = width;
    data.dwHeight = height;
    data.dvClipX = -1.0f;
    data.dvClipY = aspect;
    data.dvClipWidth = 2.0f;
    data.dvClipHeight = 2.0f * aspect;
    data.dvMinZ = 0.0f;
    data.dvMaxZ = 1.0f;
    HRESULT hr = viewport->SetViewport2(&data);
    if (FAILED(hr))
        return hr;
    return device3D->SetCurrentViewport(viewport);
}

// While paused it returns S_OK without drawing. Each attempt renders the scene and flips only when
// g_FrameDisplayList is set, clearing it after the flip. Busy or still-drawing results retry, a
// lost surface leads to restores followed by another attempt, and any other error returns at once;
// after kMaxFrameRetries attempts the last result is returned.
HRESULT D3DWindow::DrawFrame()
{
    if (!IsReady())
        return APPERR_NOT_INITIALIZED;
    if (pauseCount)
        return S_OK;
    HRESULT hr = S_OK;
    for (int attempt = 0; attempt < kMaxFrameRetries; ++attempt) {
        hr = scene ? scene->Render() : S_OK;
        if (SUCCEEDED(hr) && g_FrameDisplayList) {
            hr = primary->Flip(nullptr, 0);
            g_FrameDisplayList = nullptr;
        }
        if (SUCCEEDED(hr))
            return hr;
        if (hr == DDERR_SURFACEBUSY || hr == DDERR_WASSTILLDRAWING)
            continue;
        if (hr != DDERR_SURFACELOST)
            return hr;
        HRESULT restored = DDERR_SURFACELOST;
        // Restoring repeats while RestoreSurfaces reports DDERR_SURFACELOST; a success goes back
        // to rendering, and any other failure ends the frame with that error.
        for (int tries = 0; restored == DDERR_SURFACELOST && tries < kMaxFrameRetries; ++tries) {
            restored = RestoreSurfaces();
            RestoreAllTextures();
        }
        if (FAILED(restored))
            return restored;
    }
    return hr;
}

// The primary is restored first and RestoreAllTextures runs right after, even when that restore
// failed; then the Z-buffer and back buffer in that order, and last the scene's own Restore. The
// first failure returns without touching the surfaces after it.
HRESULT D3DWindow::RestoreSurfaces()
{
    if (!IsReady())
        return APPERR_NOT_INITIALIZED;
    if (primary && primary->IsLost() == DDERR_SURFACELOST) {
        HRESULT hr = primary->Restore();
        RestoreAllTextures();
        if (FAILED(hr))
            return hr;
    }
    // A depth image held on a lost surface has nothing left to read; the
    // restored surface comes back cleared, not with the frame's depth.
    if (zBuffer && zBuffer->IsLost() == DDERR_SURFACELOST)
        SettleFrameDepthImage(false);
    for (IDirectDrawSurface* surface : {zBuffer, backBuffer}) {
        if (surface && surface->IsLost() == DDERR_SURFACELOST) {
            HRESULT hr = surface->Restore();
            if (FAILED(hr))
                return hr;
        }
    }
    return scene ? scene->Restore() : S_OK;
}

HRESULT D3DWindow::RestorePalette()
{
    // Reattaches the existing palette to the primary; S_OK when either is missing.
    if (primary && palette)
        return primary->SetPalette(palette);
    return S_OK;
}

// Pauses nest: only the first pause acts and only the last resume writes the game palette back.
// Pausing reads the live entries into gamePalette, writes the saved desktop entries, flips to the
// GDI surface and redraws the window's frame and menu. A resume with no pause outstanding gives
// APPERR_GENERIC. Example: pause, pause, resume, resume counts 1, 2, 1, 0, and the palette changes
// at the first and last step.
HRESULT D3DWindow::Pause(BOOL on)
{
    if (on) {
        if (++pauseCount != 1)
            return S_OK;
        // Hand the screen to the desktop with its own colours.
        if (palette) {
            HRESULT hr = palette->GetEntries(0, 0, paletteCount, gamePalette);
            if (SUCCEEDED(hr))
                hr = palette->SetEntries(0, 0, paletteCount, savedPalette);
            if (FAILED(hr))
                return hr;
        }
        if (directDraw2) {
            HRESULT hr = directDraw2->FlipToGDISurface();
            if (FAILED(hr))
                return hr;
        }
        if (IsWindow(window)) {
            DrawMenuBar(window);
            RedrawWindow(window, nullptr, nullptr, RDW_FRAME);
        }
        return S_OK;
    }
    if (pauseCount == 0)
        return APPERR_GENERIC;
    if (pauseCount == 1 && palette) {
        HRESULT hr = palette->SetEntries(0, 0, paletteCount, gamePalette);
        if (FAILED(hr))
            return hr;
    }
    --pauseCount;
    return S_OK;
}

// The scene's Init receives this object; Attach runs now only when every layer is up, otherwise
// initrender attaches it once the device exists.
HRESULT D3DWindow::AttachScene(D3DScene* newScene)
{
    if (!newScene)
        return E_INVALIDARG;
    scene = newScene;
    scene->Init(this);
    if (IsReady())
        scene->Attach();
    return S_OK;
}

// Detach comes before Fini, and the pointer is cleared even when no scene was attached.
HRESULT D3DWindow::DetachScene()
{
    if (scene) {
        scene->Detach();
        scene->Fini();
    }
    scene = nullptr;
    return S_OK;
}

// Gives the rectangle of the mode set last; a null `out` only checks that the object is ready.
HRESULT D3DWindow::GetSurfaceRect(RECT* out) const
{
    if (!IsReady())
        return APPERR_NOT_INITIALIZED;
    if (out)
        *out = surfaceRect;
    return S_OK;
}

// Does nothing and reports S_OK.
HRESULT D3DWindow::OnDisplayChange()
{
    return S_OK;
}

// Mode and device are chosen on the new driver before anything is torn down: the given device,
// else the current one; newMode's size and depth, else 640x480 at 16 bits, with refresh passed as
// 0. Then Fini, swap the records and Recreate. If that fails, the old records are put back and
// rebuilt, and the first error is returned whatever the rebuild gave.
HRESULT D3DWindow::ChangeDriver(const GUID* driverGuid, DeviceRecord* newDevice, ModeRecord* newMode)
{
    DriverRecord* newDriver = FindDriverByGuid(driverGuid);
    if (!newDriver)
        return APPERR_INVALIDPARAMS;
    const GUID* wantedDevice = newDevice ? &newDevice->guid : device ? &device->guid : nullptr;
    DWORD width = 640, height = 480, depth = 16, refresh = 0;
    if (newMode)
        ModeValues(newMode, width, height, depth, refresh);
    ModeRecord* chosenMode = nullptr;
    DeviceRecord* chosenDevice = nullptr;
    if (!ChooseModeDevice(newDriver, wantedDevice, width, height, depth, 0, &chosenMode, &chosenDevice))
        return APPERR_GENERIC;

    DriverRecord* oldDriver = driver;
    ModeRecord* oldMode = mode;
    DeviceRecord* oldDevice = device;
    Fini();
    driver = newDriver;
    mode = chosenMode;
    device = chosenDevice;
    HRESULT hr = Recreate();
    if (FAILED(hr)) {
        Fini();
        driver = oldDriver;
        mode = oldMode;
        device = oldDevice;
        Recreate();
        return hr;
    }
    SendMessageA(window, kMsgDriverChanged, 0, 0);
    return S_OK;
}

// Puts the old mode and device back and rebuilds display mode, primary and render, ignoring their
// results, so the caller's original failure is what gets returned.
HRESULT D3DWindow::RebuildAfterFailure(ModeRecord* oldMode, DeviceRecord* oldDevice, HRESULT failure)
{
    FiniRender();
    FiniPrimary();
    mode = oldMode;
    device = oldDevice;
    InitDisplayMode();
    INITPRIMARY();
    initrender();
    return failure;
}

// Looks the mode up on the current driver; when the current device cannot use it, takes
// FindDeviceForMode's device or else its alternative. DirectDraw and the cooperative level stay as
// they are; render and primary are dropped and rebuilt after the new display mode is set.
HRESULT D3DWindow::ChangeMode(DWORD width, DWORD height, DWORD depth)
{
    if (!IsWindow(window))
        return APPERR_NOT_INITIALIZED;
    ModeRecord* oldMode = mode;
    DeviceRecord* oldDevice = device;
    ModeRecord* newMode = driver ? driver->FindMode(width, height, depth, 0, nullptr, nullptr) : nullptr;
    if (!newMode)
        return APPERR_INVALIDPARAMS;
    DeviceRecord* newDevice = nullptr;
    if (!newMode->IsUsableBy(device)) {
        DeviceRecord* alternative = nullptr;
        newDevice =
            driver->FindDeviceForMode(device ? &device->guid : nullptr, newMode, &alternative, nullptr);
        if (!newDevice)
            newDevice = alternative;
        if (!newDevice)
            return APPERR_GENERIC;
    }
    FiniRender();
    FiniPrimary();
    mode = newMode;
    if (newDevice)
        device = newDevice;
    HRESULT hr = InitDisplayMode();
    // mended: a mode the display refuses no longer leaves the object torn
    // down; the old mode and device are brought back as for the later steps.
    if (FAILED(hr))
        return RebuildAfterFailure(oldMode, oldDevice, hr);
    hr = INITPRIMARY();
    if (FAILED(hr))
        return RebuildAfterFailure(oldMode, oldDevice, hr);
    hr = initrender();
    if (FAILED(hr))
        return RebuildAfterFailure(oldMode, oldDevice, hr);
    SendMessageA(window, kMsgModeChanged, 0, 0);
    return S_OK;
}

// Needs a fully set-up object. The given mode, or else the current one, is kept when the new
// device can use it; otherwise a usable mode of the same size and depth is looked up, or the
// alternative offered. Only a mode change rebuilds the display mode and primary. A device-only
// change rebuilds just render, and when that fails it goes back to the old device with a single
// initrender.
HRESULT D3DWindow::ChangeDevice(const GUID* deviceGuid, ModeRecord* newMode)
{
    if (!deviceGuid)
        return APPERR_INVALIDPARAMS;
    if (!IsReady() || !backBuffer)
        return APPERR_NOT_INITIALIZED;
    ModeRecord* oldMode = mode;
    DeviceRecord* oldDevice = device;
    DeviceRecord* newDevice = driver->FindDeviceByGuid(deviceGuid, nullptr, nullptr);
    if (!newDevice)
        return APPERR_INVALIDPARAMS;
    ModeRecord* candidate = newMode ? newMode : mode;
    if (!candidate->IsUsableBy(newDevice)) {
        ModeRecord* alternative = nullptr;
        ModeRecord* usable =
            driver->FindModeForDevice(candidate->Width(), candidate->Height(), candidate->BitDepth(), 0,
                                      newDevice, &alternative, nullptr);
        candidate = usable ? usable : alternative;
        if (!candidate)
            return APPERR_GENERIC;
    }
    bool modeChange = candidate != mode;
    FiniRender();
    if (modeChange) {
        FiniPrimary();
        mode = candidate;
    }
    device = newDevice;
    HRESULT hr = S_OK;
    if (modeChange) {
        hr = InitDisplayMode();
        if (SUCCEEDED(hr))
            hr = INITPRIMARY();
    }
    if (SUCCEEDED(hr))
        hr = initrender();
    if (FAILED(hr)) {
        if (modeChange)
            return RebuildAfterFailure(oldMode, oldDevice, hr);
        device = oldDevice;
        initrender();
        return hr;
    }
    SendMessageA(window, kMsgDeviceChanged, 0, 0);
    return S_OK;
}
