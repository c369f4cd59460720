// The window and device object: everything that ties the main window to
// DirectDraw and Direct3D.
//
// It brings its layers up in a fixed order, one bit of `state` each:
// DirectDraw interfaces, display mode, primary surface with its palette,
// Direct3D device (back buffer, Z-buffer, device) and viewport; it is fully
// set up when all five bits are set, and only then draws. Each layer has its
// release, and releasing tolerates missing pieces, so `Fini` is safe at any
// stage. The driver, mode and device are borrowed records of the driver list
// (render/driver_list.h).
//
// The object reports its life to its window with private messages: 3024
// when it is set up (lParam = the object), 3025 when it is being torn down,
// 3026 to 3028 after a driver, mode or device change.
#pragma once

#include "host/win32_types.h"

#include <cstdint>

class IDirectDraw;
class IDirectDraw2;
class IDirect3D2;
class IDirectDrawSurface;
class IDirectDrawPalette;
class IDirect3DDevice2;
class IDirect3DViewport2;
class D3DScene;
struct DriverRecord;
struct DeviceRecord;
struct ModeRecord;

// The layer's own result codes.
inline constexpr HRESULT APPERR_GENERIC = MakeHresult(0x88762711);
inline constexpr HRESULT APPERR_INVALIDPARAMS = MakeHresult(0x88762712);
inline constexpr HRESULT APPERR_NOT_INITIALIZED = MakeHresult(0x88762713);
inline constexpr HRESULT APPERR_OUTOFMEMORY = MakeHresult(0x88762714);

// `flags` bits.
inline constexpr uint32_t kWindowWantsZBuffer = 1u << 2;
inline constexpr uint32_t kWindowActive = 1u << 3;

// `state` bits.
inline constexpr uint32_t kStateDirectDraw = 1u << 0;
inline constexpr uint32_t kStateDisplayMode = 1u << 1;
inline constexpr uint32_t kStatePrimary = 1u << 2;
inline constexpr uint32_t kStateDevice = 1u << 3;
inline constexpr uint32_t kStateViewport = 1u << 4;
inline constexpr uint32_t kStateAll = 31;

// The private messages the object sends to its window.
inline constexpr UINT kMsgObjectCreated = 3024;
inline constexpr UINT kMsgObjectFini = 3025;
inline constexpr UINT kMsgDriverChanged = 3026;
inline constexpr UINT kMsgModeChanged = 3027;
inline constexpr UINT kMsgDeviceChanged = 3028;

class D3DWindow {
public:
    D3DWindow();
    ~D3DWindow();
    D3DWindow(const D3DWindow&) = delete;
    D3DWindow& operator=(const D3DWindow&) = delete;

    HRESULT Create(HWND hwnd, const GUID* driverGuid, DWORD width, DWORD height, DWORD depth, DWORD refresh,
                   const GUID* deviceGuid, bool wantZBuffer);
    HRESULT Fini();

    HRESULT DrawFrame();
    HRESULT RestoreSurfaces();
    HRESULT RestorePalette();
    HRESULT Pause(BOOL on);
    HRESULT AttachScene(D3DScene* newScene);
    HRESULT DetachScene();
    HRESULT GetSurfaceRect(RECT* out) const;
    HRESULT OnDisplayChange();

    HRESULT ChangeDriver(const GUID* driverGuid, DeviceRecord* newDevice, ModeRecord* newMode);
    HRESULT ChangeMode(DWORD width, DWORD height, DWORD depth);
    HRESULT ChangeDevice(const GUID* deviceGuid, ModeRecord* newMode);

    bool IsReady() const { return (state & kStateAll) == kStateAll; }

    // The layers, in set-up order, each with its release.
    HRESULT InitDirectDraw();
    HRESULT FiniDirectDraw();
    HRESULT InitCooperativeLevel();
    HRESULT InitDisplayMode();
    HRESULT FiniDisplayMode();
    HRESULT INITPRIMARY();
    HRESULT FiniPrimary();
    HRESULT InitPalette();
    HRESULT FiniPalette();
    HRESULT initrender();
    HRESULT FiniRender();
    HRESULT initviewport();
    HRESULT FiniViewport();
    HRESULT SetupViewport();
    HRESULT Recreate();
    HRESULT RechooseModeDevice();

    // Read directly by the window procedure and the main loop.
    uint32_t size = sizeof(D3DWindow);
    uint32_t flags = kWindowWantsZBuffer;
    uint32_t state = 0;
    HWND window = nullptr;
    uint32_t pauseCount = 0;

    DriverRecord* driver = nullptr;
    ModeRecord* mode = nullptr;
    DeviceRecord* device = nullptr;

    IDirectDraw* directDraw = nullptr;
    IDirectDraw2* directDraw2 = nullptr;
    IDirect3D2* direct3D = nullptr;
    IDirectDrawSurface* primary = nullptr;
    IDirectDrawPalette* palette = nullptr;
    uint32_t paletteCount = 0;
    PALETTEENTRY* savedPalette = nullptr;
    PALETTEENTRY* gamePalette = nullptr;
    IDirectDrawSurface* backBuffer = nullptr;
    IDirectDrawSurface* zBuffer = nullptr;
    IDirect3DDevice2* device3D = nullptr;
    IDirect3DViewport2* viewport = nullptr;
    RECT surfaceRect = {0, 0, 0, 0};
    D3DScene* scene = nullptr;

private:
    HRESULT TrySetDisplayMode(DWORD width, DWORD height, DWORD depth, DWORD flagsForMode);
    HRESULT RebuildAfterFailure(ModeRecord* oldMode, DeviceRecord* oldDevice, HRESULT failure);
};
