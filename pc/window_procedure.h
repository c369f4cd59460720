// The main window's procedure: it keeps the window and device object in step
// with the desktop (activation, minimising, menu and size-move loops),
// restores lost surfaces and textures when the application comes back, hides
// the cursor while the game draws, pins the window to the display surface
// and refuses close, maximise, move and size. Its menu offers an About box
// and the three display dialogs (platform/display_dialogs.h).
#pragma once

#include "host/win32_types.h"
#include "host/win32_user.h"

#include <cstdint>

class D3DWindow;
struct DeviceRecord;
struct ModeRecord;

// Private messages of the window.
inline constexpr UINT kMsgSyncAcquire = WM_USER;  // take the input devices again
inline constexpr UINT kMsgIsObjectReady = 2024;
inline constexpr UINT kMsgGetObject = 2025;
inline constexpr UINT kMsgGetBackBuffer = 2026;

// Resources of the window.
inline constexpr WORD kIconMain = 101;
inline constexpr WORD kMenuMain = 102;
inline constexpr WORD kAcceleratorTable = 113;
inline constexpr WORD kDialogAbout = 114;
inline constexpr WORD kDialogDriver = 115;
inline constexpr WORD kDialogDevice = 116;
inline constexpr WORD kDialogMode = 117;

// Menu and accelerator commands.
inline constexpr WORD kCmdClose = 40001;
inline constexpr WORD kCmdAbout = 40002;
inline constexpr WORD kCmdChangeDriver = 40004;
inline constexpr WORD kCmdChangeDevice = 40005;
inline constexpr WORD kCmdChangeMode = 40009;

// 1 while the application is inactive, minimised or in a menu or size-move
// loop.
extern uint32_t g_AppInactive;
// Set by minimise and maximise requests; nothing is drawn while minimised.
extern uint32_t g_WindowMinimised;
extern uint32_t g_WindowMaximised;

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A plainer procedure for a window without a window object: it keeps
// g_AppInactive and the input re-synchronisation as the main one does and
// leaves everything else to the default. No class uses it.
LRESULT SimpleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The input re-synchronisation point: the read routines re-acquire lost
// devices themselves, so this only logs.
void ex_syncacquire(HWND window);

// What the procedure and the dialogs ask of the window object and the
// texture cache; tests swap in recording fakes.
struct WindowServices {
    HRESULT (*restoreSurfaces)(D3DWindow* object);
    HRESULT (*restorePalette)(D3DWindow* object);
    HRESULT (*pause)(D3DWindow* object, BOOL on);
    void (*restoreAllTextures)();
    HRESULT (*changeDriver)(D3DWindow* object, const GUID* guid, DeviceRecord* device, ModeRecord* mode);
    HRESULT (*changeDevice)(D3DWindow* object, const GUID* deviceGuid, ModeRecord* mode);
    HRESULT (*changeMode)(D3DWindow* object, DWORD width, DWORD height, DWORD depth);
};

const WindowServices& DefaultWindowServices();
// Null: the defaults again.
void SetWindowServices(const WindowServices* services);
const WindowServices& CurrentWindowServices();
