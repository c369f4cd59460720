/*
 * Handles the main window's messages and keeps the display object in step with the window's state.
 * The D3DWindow is bound to the window through GWLP_USERDATA when kMsgObjectCreated arrives and
 * unbound on WM_DESTROY; until it is bound, only a few messages are answered and the rest go to
 * DefWindowProc. Surface, palette and texture restores, pausing and display changes go through a
 * WindowServices table that SetWindowServices can replace. Both window procedures here write the
 * three globals that record whether the application is inactive, minimised or maximised.
 */
#include "pc/window_procedure.h"
#include "console/debug_print.h"
#include "pc/display_dialogs.h"
#include "render/d3d_window.h"
#include "render/texture_cache.h"

#include <algorithm>

// 1 while the window is not active or while a menu or size/move loop runs.
uint32_t g_AppInactive;
uint32_t g_WindowMinimised;
uint32_t g_WindowMaximised;

namespace {

constexpr LONG kMinimumWidth = 320;
constexpr LONG kMinimumHeight = 200;

// These wrappers turn member calls into plain functions so the default services table can hold
// them as function pointers.
HRESULT RestoreSurfacesOf(D3DWindow* object)
{
    return object->RestoreSurfaces();
}
HRESULT RestorePaletteOf(D3DWindow* object)
{
    return object->RestorePalette();
}
HRESULT PauseOf(D3DWindow* object, BOOL on)
{
    return object->Pause(on);
}
HRESULT ChangeDriverOf(D3DWindow* object, const GUID* driverGuid, DeviceRecord* device, ModeRecord* mode)
{
    return object->ChangeDriver(driverGuid, device, mode);
}
HRESULT ChangeDeviceOf(D3DWindow* object, const GUID* deviceGuid, ModeRecord* mode)
{
    return object->ChangeDevice(deviceGuid, mode);
}
HRESULT ChangeModeOf(D3DWindow* object, DWORD width, DWORD height, DWORD depth)
{
    return object->ChangeMode(width, height, depth);
}

const WindowServices kDefaultServices = {
    .restoreSurfaces = RestoreSurfacesOf,
    .restorePalette = RestorePaletteOf,
    .pause = PauseOf,
    .restoreAllTextures = RestoreAllTextures,
    .changeDriver = ChangeDriverOf,
    .changeDevice = ChangeDeviceOf,
    .changeMode = ChangeModeOf,
};

// The table in use; never null, since SetWindowServices falls back to the default.
const WindowServices* g_services = &kDefaultServices;

// The object stored by kMsgObjectCreated, or null before that and after WM_DESTROY.
D3DWindow* ObjectOf(HWND window)
{
    return reinterpret_cast<D3DWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Active means the kWindowActive flag is set and pauseCount is 0.
bool Active(const D3DWindow* object)
{
    return (object->flags & kWindowActive) && object->pauseCount == 0;
}

// Set up, active and not paused: the game is drawing.
bool Ready(const D3DWindow* object)
{
    return object->IsReady() && Active(object);
}

bool HasDisplayMode(const D3DWindow* object)
{
    return object->state & kStateDisplayMode;
}

LONG SurfaceWidth(const D3DWindow* object)
{
    return object->surfaceRect.right - object->surfaceRect.left;
}

LONG SurfaceHeight(const D3DWindow* object)
{
    return object->surfaceRect.bottom - object->surfaceRect.top;
}

HCURSOR ArrowCursor()
{
    return LoadCursorA(nullptr, IDC_ARROW);
}

// Returning 1 from WM_INITDIALOG lets the system give focus to the default control; only OK ends
// the dialog.
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return 1;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 1);
        return 1;
    }
    return 0;
}

// The object stays paused for the modal dialog's whole life, since DialogBoxParamA runs its own
// message loop until EndDialog, and resumes after it closes.
void ShowAbout(HWND window, D3DWindow* object)
{
    const WindowServices& services = CurrentWindowServices();
    services.pause(object, 1);
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    DialogBoxParamA(instance, MAKEINTRESOURCEA(kDialogAbout), window, AboutDialogProc, 0);
    services.pause(object, 0);
}

// Coming back from minimised restores surfaces and every texture. The restore case returns 0
// without default handling; the others record their state and fall through to DefWindowProc.
LRESULT OnSize(HWND window, D3DWindow* object, WPARAM kind, LPARAM lParam)
{
    const WindowServices& services = CurrentWindowServices();
    switch (kind) {
    case SIZE_RESTORED:
        if (g_WindowMinimised) {
            services.restoreSurfaces(object);
            services.restoreAllTextures();
        }
        g_WindowMinimised = 0;
        g_WindowMaximised = 0;
        return 0;
    case SIZE_MINIMIZED:
        g_WindowMinimised = 1;
        g_WindowMaximised = 0;
        break;
    case SIZE_MAXIMIZED:
        g_WindowMaximised = 1;
        g_WindowMinimised = 0;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, WM_SIZE, kind, lParam);
}

// Losing activation clears the active flag and invalidates the window; gaining it sets the flag
// and restores surfaces, palette and textures in that order.
void OnActivateApp(HWND window, D3DWindow* object, bool activated)
{
    const WindowServices& services = CurrentWindowServices();
    if (!activated) {
        object->flags &= ~kWindowActive;
        InvalidateRect(window, nullptr, 0);
        return;
    }
    object->flags |= kWindowActive;
    services.restoreSurfaces(object);
    services.restorePalette(object);
    services.restoreAllTextures();
}

// The window keeps the size of the display surface.
void OnWindowPosChanging(HWND window, const D3DWindow* object, WINDOWPOS* position)
{
    // A minimised window is only recorded. Otherwise the target is the surface size, at least 320
    // by 200: a window already that size keeps its size and position, and any other is moved to
    // the surface rectangle's corner and resized. Example: a 640 by 480 surface at 0,0 and an 800
    // by 600 window give 0,0 and 640 by 480; a 256 by 192 surface gives 320 by 200.
    if (IsIconic(window)) {
        g_WindowMinimised = 1;
        return;
    }
    RECT rect;
    GetWindowRect(window, &rect);
    LONG width = std::max(SurfaceWidth(object), kMinimumWidth);
    LONG height = std::max(SurfaceHeight(object), kMinimumHeight);
    if (rect.right - rect.left == width && rect.bottom - rect.top == height) {
        position->flags |= SWP_NOSIZE | SWP_NOMOVE;
        return;
    }
    position->x = object->surfaceRect.left;
    position->y = object->surfaceRect.top;
    position->cx = width;
    position->cy = height;
    position->flags &= ~(SWP_NOSIZE | SWP_NOMOVE);
}

void OnCommand(HWND window, D3DWindow* object, WPARAM wParam)
{
    if (HIWORD(wParam) > 1)
        return;  // a control's notification, not a menu or accelerator command
    switch (LOWORD(wParam)) {
    case kCmdClose:
        SendMessageA(window, WM_CLOSE, 0, 0);
        break;
    case kCmdAbout:
        ShowAbout(window, object);
        break;
    case kCmdChangeDriver:
        ChangeDisplayDialog(window, kDialogDriver);
        break;
    case kCmdChangeDevice:
        ChangeDisplayDialog(window, kDialogDevice);
        break;
    case kCmdChangeMode:
        ChangeDisplayDialog(window, kDialogMode);
        break;
    default:
        break;
    }
}

// The low four bits of wParam are masked off before matching the SC_ codes, as those values
// require. Size and move are swallowed, so the window cannot be dragged or resized. Maximise only
// records the state and is also swallowed. Minimise and restore record it and go on to default
// handling; restore first brings back surfaces if the window was minimised.
LRESULT OnSysCommand(HWND window, D3DWindow* object, WPARAM wParam, LPARAM lParam)
{
    if (IsWindow(window))
        ex_syncacquire(window);
    switch (wParam & 0xFFF0) {
    case SC_SIZE:
    case SC_MOVE:
        return 0;
    case SC_MINIMIZE:
        g_WindowMinimised = 1;
        g_WindowMaximised = 0;
        break;
    case SC_MAXIMIZE:
        g_WindowMaximised = 1;
        g_WindowMinimised = 0;
        return 0;
    case SC_RESTORE:
        if (g_WindowMinimised)
            CurrentWindowServices().restoreSurfaces(object);
        g_WindowMinimised = 0;
        g_WindowMaximised = 0;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
}

// Entered for menus and size/move loops: the application counts as inactive and, when the object
// is ready, drawing is paused and the arrow cursor shown until OnExitLoop.
void OnEnterLoop(HWND window, D3DWindow* object)
{
    g_AppInactive = 1;
    ex_syncacquire(window);
    if (object->IsReady()) {
        CurrentWindowServices().pause(object, 1);
        SetCursor(ArrowCursor());
    }
}

// Inactive stays set unless this window is active and not minimised; the cursor is hidden again
// before drawing resumes, matching the pause taken in OnEnterLoop.
void OnExitLoop(HWND window, D3DWindow* object)
{
    g_AppInactive = GetActiveWindow() != window || IsIconic(window) ? 1 : 0;
    PostMessageA(window, kMsgSyncAcquire, 0, 0);
    if (object->IsReady()) {
        SetCursor(nullptr);
        CurrentWindowServices().pause(object, 0);
    }
}

// The messages handled whether or not the object exists yet.
bool HandleWithoutObject(HWND window, UINT message, LPARAM lParam, LRESULT& result)
{
    // result defaults to 0, so the query messages answer 0 while no object is bound.
    result = 0;
    switch (message) {
    case WM_CREATE:
        return true;
    case WM_DESTROY:
        // Clearing the pointer first sends every later message for this window to DefWindowProc.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        PostQuitMessage(0);
        return true;
    case kMsgObjectCreated: {
        // The object is bound only if it reports ready; its active flag then follows whether this
        // window is the active one.
        auto* object = reinterpret_cast<D3DWindow*>(lParam);
        if (object && object->IsReady()) {
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
            if (GetActiveWindow() == window)
                object->flags |= kWindowActive;
            else
                object->flags &= ~kWindowActive;
        }
        return true;
    }
    case kMsgIsObjectReady:
    case kMsgGetObject:
    case kMsgGetBackBuffer: {
        D3DWindow* object = ObjectOf(window);
        if (object && message == kMsgIsObjectReady)
            result = object->IsReady() ? 1 : 0;
        else if (object && message == kMsgGetObject)
            result = reinterpret_cast<LRESULT>(object);
        else if (object)
            result = reinterpret_cast<LRESULT>(object->backBuffer);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

const WindowServices& DefaultWindowServices()
{
    return kDefaultServices;
}

// The three service functions share g_services; passing null restores the defaults.
void SetWindowServices(const WindowServices* services)
{
    g_services = services ? services : &kDefaultServices;
}

const WindowServices& CurrentWindowServices()
{
    return *g_services;
}

// Only writes a debug line; it takes no other action on the window.
void ex_syncacquire(HWND)
{
    AppDebugPrintf("ex_syncacquire:acquiring...\n");
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages handled without an object come first, so WM_DESTROY and kMsgObjectCreated work
    // before the object is bound.
    LRESULT result = 0;
    if (HandleWithoutObject(window, message, lParam, result))
        return result;
    D3DWindow* object = ObjectOf(window);
    if (!object)
        return DefWindowProcA(window, message, wParam, lParam);

    switch (message) {
    case WM_SIZE:
        return OnSize(window, object, wParam, lParam);
    case WM_ACTIVATE:
        // wParam 0 is WA_INACTIVE; the message then goes on to DefWindowProc.
        g_AppInactive = wParam == 0 ? 1 : 0;
        ex_syncacquire(window);
        break;
    case WM_PAINT: {
        // Only validated: every picture comes from the device.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_CLOSE:
        // The game ends only through its own quit choice.
        return 0;
    case WM_ERASEBKGND:
        // Claiming the erase while the game draws stops the system painting the background over
        // the device's picture.
        if (Ready(object))
            return 1;
        break;
    case WM_ACTIVATEAPP:
        OnActivateApp(window, object, wParam != 0);
        break;
    case WM_SETCURSOR:
        if (!HasDisplayMode(object))
            break;
        // With a display mode, the cursor is hidden while the game is active and an arrow
        // otherwise; returning 1 stops the default handler from setting it again.
        SetCursor(Active(object) ? nullptr : ArrowCursor());
        return 1;
    case WM_GETMINMAXINFO:
        if (!HasDisplayMode(object) || g_WindowMinimised)
            break;
        // Equal minimum and maximum track sizes pin the window to the surface size.
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
            info->ptMinTrackSize = {SurfaceWidth(object), SurfaceHeight(object)};
            info->ptMaxTrackSize = info->ptMinTrackSize;
        }
        return 0;
    case WM_WINDOWPOSCHANGING:
        if (HasDisplayMode(object) && !g_WindowMinimised && lParam)
            OnWindowPosChanging(window, object, reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_DISPLAYCHANGE:
        object->OnDisplayChange();
        return 0;
    case WM_NCPAINT:
        // The frame is not painted while the game draws and the window is not minimised.
        if (Ready(object) && !g_WindowMinimised)
            return 0;
        break;
    case WM_COMMAND:
        OnCommand(window, object, wParam);
        break;
    case WM_SYSCOMMAND:
        return OnSysCommand(window, object, wParam, lParam);
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        OnEnterLoop(window, object);
        break;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
        OnExitLoop(window, object);
        break;
    case kMsgSyncAcquire:
        ex_syncacquire(window);
        // The message posted by initmainwindow and OnExitLoop reaches the default handler as
        // WM_ACTIVATE with its own parameters, which are 0 as posted in the shown code.
        return DefWindowProcA(window, WM_ACTIVATE, wParam, lParam);
    case kMsgObjectFini:
    case kMsgDriverChanged:
    case kMsgDeviceChanged:
        // These notices need no action here and are consumed.
        return 0;
    case kMsgModeChanged:
        AppDebugPrintf("ond3dchangemode............\n");
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A procedure for a window without a display object: it keeps only the activity flag and the
// sync-acquire log. Every message still reaches DefWindowProc; for WM_SYSCOMMAND the default
// handling runs first and the log follows it.
LRESULT SimpleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
        g_AppInactive = wParam == 0 ? 1 : 0;
        ex_syncacquire(window);
        break;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        g_AppInactive = 1;
        ex_syncacquire(window);
        break;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
        // Inactive unless this window is active and not minimised, as in OnExitLoop.
        g_AppInactive = GetActiveWindow() != window || IsIconic(window) ? 1 : 0;
        ex_syncacquire(window);
        PostMessageA(window, kMsgSyncAcquire, 0, 0);
        break;
    case WM_SYSCOMMAND: {
        LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        ex_syncacquire(window);
        return result;
    }
    case kMsgSyncAcquire:
        ex_syncacquire(window);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
