// Classes, windows, show state, position and activation of the window
// stand-in.
#include "host/direct_input.h"
#include "host/win32_user_internal.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace host {
namespace {

// The desktop is a window of its own that the program can name but not
// destroy; a window whose parent is the desktop is a top-level window.
const HWND kDesktop = reinterpret_cast<HWND>(uintptr_t{1});
// The instance GetModuleHandleA(nullptr) returns, and the one a window created without an instance
// records.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(uintptr_t{0x400000});
// The single thread id reported for every window.
constexpr DWORD kThreadId = 1;

// Handle numbers come from nextHandle, which starts at 0x100 and only grows until ResetWindowing,
// so no window handle equals the desktop's 1.
HWND HandleOf(uintptr_t number)
{
    return reinterpret_cast<HWND>(number);
}

// Only windows for which this holds are activated by ShowWindow, found by FindWindowA or accepted
// by SetForegroundWindow.
bool TopLevel(const WindowRecord& record)
{
    return record.parent == nullptr || record.parent == kDesktop;
}

// Width goes in the low word and height in the high word, each cut to 16 bits: 640 x 480 gives
// 0x01E00280.
void SendSize(HWND window, WPARAM kind)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return;
    LPARAM size =
        static_cast<LPARAM>(MAKEWPARAM(static_cast<WORD>(record->width), static_cast<WORD>(record->height)));
    SendMessageA(window, WM_SIZE, kind, size);
}

// With no live previous window, the new one gets WM_ACTIVATEAPP(1) first, as the application's
// first activation. Otherwise the previous one gets WM_ACTIVATE inactive, naming the new window.
// The new one then gets WM_ACTIVATE active, with high word 1 when minimised.
void Activate(HWND window)
{
    WindowingState& state = Windowing();
    if (!state.foreground) {
        // In the background a window is only remembered; it becomes active
        // when the application comes back.
        state.lastActive = window;
        return;
    }
    // Activating the active window again sends nothing.
    if (state.active == window)
        return;
    HWND previous = state.active;
    if (previous && FindWindowRecord(previous))
        SendMessageA(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
    else
        SendMessageA(window, WM_ACTIVATEAPP, 1, 0);
    // Set before WM_ACTIVATE is sent, so the procedure already sees itself as the active and
    // foreground window.
    state.active = state.lastActive = window;
    // Looked up again because a WM_ACTIVATEAPP handler may have destroyed the window.
    WindowRecord* record = FindWindowRecord(window);
    if (record)
        SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, record->minimised ? 1 : 0),
                     reinterpret_cast<LPARAM>(previous));
}

}  // namespace

WindowingState& Windowing()
{
    // Shared by every source that includes the internal header; created on first use.
    static WindowingState state;
    return state;
}

WindowRecord* FindWindowRecord(HWND window)
{
    auto& windows = Windowing().windows;
    // Null and the desktop handle have no record, so both give null.
    auto it = windows.find(reinterpret_cast<uintptr_t>(window));
    return it == windows.end() ? nullptr : &it->second;
}

std::string LowerCase(const char* text)
{
    // Null gives an empty string; characters pass through unsigned char so bytes above 127 are not
    // handed to tolower as negatives.
    std::string lower = text ? text : "";
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// A call that does not change the state does nothing. Going back clears active and foreground
// before the messages, so a window shown while they run is only remembered. Coming back, the input
// gets its devices before lastActive is activated, which then starts with WM_ACTIVATEAPP(1).
void SetAppFocus(bool foreground)
{
    WindowingState& state = Windowing();
    if (state.foreground == foreground)
        return;
    if (!foreground) {
        HWND window = state.active;
        state.active = nullptr;
        state.foreground = false;
        // lastActive keeps this window, so it is the one reactivated on return.
        if (window && FindWindowRecord(window)) {
            SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
            SendMessageA(window, WM_ACTIVATEAPP, 0, 0);
        }
        DirectInputLoseFocus();
        return;
    }
    state.foreground = true;
    DirectInputGainFocus();
    // If that window was destroyed meanwhile, DestroyWindow cleared lastActive and the application
    // returns with no active window.
    if (state.lastActive && FindWindowRecord(state.lastActive))
        Activate(state.lastActive);
}

HCURSOR CurrentCursor()
{
    return Windowing().cursor;
}

int WindowCount()
{
    return static_cast<int>(Windowing().windows.size());
}

// The resource table survives because it belongs to the module; handle numbering restarts at
// 0x100, and the input is not told of the focus reset.
void ResetWindowing()
{
    WindowingState& state = Windowing();
    const ModuleResources* resources = state.resources;
    state = WindowingState{};
    state.resources = resources;
}

void SetModuleResources(const ModuleResources* resources)
{
    Windowing().resources = resources;
}

}  // namespace host

using host::FindWindowRecord;
using host::Windowing;
using host::WindowRecord;

// Only the program's own module, asked for by null, is known; any named module gives null.
HINSTANCE GetModuleHandleA(const char* moduleName)
{
    return moduleName ? nullptr : host::kModule;
}

// Fails on a missing struct, name or procedure, and on a name already registered in any case. The
// atom is 0xC000 plus the class count after insertion, so the first class gets 0xC001, and after
// an unregistration a later class can repeat an earlier atom.
ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return 0;
    std::string key = host::LowerCase(windowClass->lpszClassName);
    auto& classes = Windowing().classes;
    if (classes.count(key))
        return 0;
    host::ClassRecord record{*windowClass, windowClass->lpszClassName, {}};
    if (windowClass->lpszMenuName) {
        // A numbered menu is kept as text: MAKEINTRESOURCEA(101) becomes "#101".
        record.menuName = IS_INTRESOURCE(windowClass->lpszMenuName)
                              ? std::string(1, '#').append(
                                    std::to_string(reinterpret_cast<uintptr_t>(windowClass->lpszMenuName)))
                              : windowClass->lpszMenuName;
    }
    // The caller's strings are not kept; the copies in name and menuName are used instead.
    record.info.lpszClassName = nullptr;
    record.info.lpszMenuName = nullptr;
    classes.emplace(key, std::move(record));
    return static_cast<ATOM>(0xC000 + classes.size());
}

// Refuses while any live window has the class, compared without regard to case; the instance is
// ignored.
BOOL UnregisterClassA(const char* className, HINSTANCE)
{
    std::string key = host::LowerCase(className);
    auto& state = Windowing();
    for (const auto& [handle, record] : state.windows) {
        if (host::LowerCase(record.className.c_str()) == key)
            return 0;  // a class with live windows stays
    }
    return state.classes.erase(key) ? 1 : 0;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE instance, void* param)
{
    auto& state = Windowing();
    auto found = state.classes.find(host::LowerCase(className));
    if (found == state.classes.end())
        return nullptr;
    // A null parent makes a top-level window; any other parent must be the desktop or a live
    // window.
    if (parent && !FindWindowRecord(parent) && parent != host::kDesktop)
        return nullptr;
    // The number is used up even when creation then fails.
    HWND window = host::HandleOf(state.nextHandle++);
    WindowRecord record;
    record.className = found->second.name;
    record.title = title ? title : "";
    record.procedure = found->second.info.lpfnWndProc;
    record.instance = instance ? instance : host::kModule;
    record.parent = parent;
    record.style = style;
    record.exStyle = exStyle;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    // The record exists before WM_CREATE, so the procedure can use window calls on its own handle;
    // lParam carries param itself.
    state.windows.emplace(reinterpret_cast<uintptr_t>(window), std::move(record));
    // A procedure answering -1 aborts creation; the window still gets WM_DESTROY before null is
    // returned.
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

BOOL DestroyWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    auto& state = Windowing();
    // Children first, as the system does, then the window itself.
    std::vector<HWND> children;
    for (const auto& [handle, child] : state.windows) {
        if (child.parent == window)
            children.push_back(host::HandleOf(handle));
    }
    for (HWND child : children)
        DestroyWindow(child);
    // Sent while the record still exists, so the procedure can still read its words.
    SendMessageA(window, WM_DESTROY, 0, 0);
    state.windows.erase(reinterpret_cast<uintptr_t>(window));
    // Active is cleared without a deactivation message, so the next activation starts with
    // WM_ACTIVATEAPP.
    if (state.active == window)
        state.active = nullptr;
    if (state.lastActive == window)
        state.lastActive = nullptr;
    return 1;
}

BOOL IsWindow(HWND window)
{
    // The desktop counts as a window though it has no record.
    return window == host::kDesktop || FindWindowRecord(window) ? 1 : 0;
}

HWND GetDesktopWindow()
{
    return host::kDesktop;
}

// A null class or title matches any; the map is ordered by handle number, so the earliest-created
// match wins.
HWND FindWindowA(const char* className, const char* title)
{
    std::string key = host::LowerCase(className);
    for (const auto& [handle, record] : Windowing().windows) {
        if (!host::TopLevel(record))
            continue;
        if (className && host::LowerCase(record.className.c_str()) != key)
            continue;
        if (title && record.title != title)
            continue;
        return host::HandleOf(handle);
    }
    return nullptr;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    switch (index) {
    case GWLP_USERDATA:
        return record->userData;
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(record->instance);
    case DWLP_USER:
        // The dialog user word exists only for dialogs; other windows and unknown indexes give 0.
        return record->dialogProcedure ? record->dialogUser : 0;
    default:
        return 0;
    }
}

// Returns the old value; an unsupported index stores nothing and also returns 0, which is
// indistinguishable from an old value of 0.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    LONG_PTR* word = nullptr;
    if (index == GWLP_USERDATA)
        word = &record->userData;
    else if (index == DWLP_USER && record->dialogProcedure)
        word = &record->dialogUser;
    if (!word)
        return 0;
    LONG_PTR previous = *word;
    *word = value;
    return previous;
}

// WM_CLOSE destroys the window. WM_ERASEBKGND reports the background as erased. WM_PAINT is
// validated through BeginPaint and EndPaint so it is not made up again. System commands drop their
// low four bits first, so 0xF012 acts as SC_MOVE.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        case SC_CLOSE:
            SendMessageA(window, WM_CLOSE, 0, 0);
            break;
        case SC_MOVE:
        case SC_SIZE:
            // The size-move loop ends at once: nobody drags on this desktop.
            SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
            SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

// Returns the previous visibility. WM_SIZE is sent only when the minimised or maximised state
// changes. Hiding and minimising return before activation; the other commands activate a top-level
// window.
BOOL ShowWindow(HWND window, int command)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    BOOL wasVisible = record->visible ? 1 : 0;
    switch (command) {
    case SW_HIDE:
        record->visible = false;
        return wasVisible;
    case SW_MINIMIZE:
        record->visible = true;
        if (!record->minimised) {
            record->minimised = true;
            record->maximised = false;
            host::SendSize(window, SIZE_MINIMIZED);
        }
        return wasVisible;
    case SW_MAXIMIZE:
        record->visible = true;
        if (!record->maximised) {
            record->maximised = true;
            record->minimised = false;
            host::SendSize(window, SIZE_MAXIMIZED);
        }
        break;
    case SW_SHOW:
        record->visible = true;
        break;
    default:  // normal, restore, default: shown in its normal state
        record->visible = true;
        if (record->minimised || record->maximised) {
            record->minimised = record->maximised = false;
            host::SendSize(window, SIZE_RESTORED);
        }
        break;
    }
    // Looked up again because a WM_SIZE handler may have destroyed the window.
    record = FindWindowRecord(window);
    if (record && host::TopLevel(*record))
        host::Activate(window);
    return wasVisible;
}

BOOL UpdateWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    // Paints only an invalid window, sending WM_PAINT at once rather than queueing it.
    if (record->invalid)
        SendMessageA(window, WM_PAINT, 0, 0);
    return 1;
}

BOOL IsIconic(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    return record && record->minimised ? 1 : 0;
}

BOOL IsZoomed(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    return record && record->maximised ? 1 : 0;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record || !rect)
        return 0;
    *rect = {record->x, record->y, record->x + record->width, record->y + record->height};
    return 1;
}

// The procedure may edit the WINDOWPOS during WM_WINDOWPOSCHANGING, and the edited values and
// flags are applied. A move or size equal to the current one sends no WM_MOVE or WM_SIZE.
// insertAfter and the z-order have no effect.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (!FindWindowRecord(window))
        return 0;
    WINDOWPOS position{window, insertAfter, x, y, width, height, flags};
    SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    // The record is looked up again because the procedure may have destroyed the window.
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    bool moved = !(position.flags & SWP_NOMOVE) && (position.x != record->x || position.y != record->y);
    bool sized =
        !(position.flags & SWP_NOSIZE) && (position.cx != record->width || position.cy != record->height);
    if (moved) {
        record->x = position.x;
        record->y = position.y;
    }
    if (sized) {
        record->width = position.cx;
        record->height = position.cy;
    }
    if (moved)
        SendMessageA(
            window, WM_MOVE, 0,
            static_cast<LPARAM>(MAKEWPARAM(static_cast<WORD>(position.x), static_cast<WORD>(position.y))));
    if (sized)
        host::SendSize(window, SIZE_RESTORED);
    return 1;
}

HWND GetActiveWindow()
{
    return Windowing().active;
}

HWND GetForegroundWindow()
{
    return Windowing().foreground ? Windowing().active : nullptr;
}

BOOL SetForegroundWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record || !host::TopLevel(*record))
        return 0;
    host::WindowingState& state = Windowing();
    // In the background, the application returns here without a WM_ACTIVATEAPP(0) first. Clearing
    // active makes Activate open with WM_ACTIVATEAPP(1).
    if (!state.foreground) {
        // The application itself comes to the front with its window.
        state.foreground = true;
        state.active = nullptr;
        host::DirectInputGainFocus();
    }
    host::Activate(window);
    return 1;
}

BOOL BringWindowToTop(HWND window)
{
    // No z-order is kept, so this only reports whether the window is alive.
    return FindWindowRecord(window) ? 1 : 0;
}

HWND GetLastActivePopup(HWND window)
{
    // No window of this program owns pop-ups, so the answer is the window.
    return FindWindowRecord(window) ? window : nullptr;
}

// The process id is this process's own; the thread id is the fixed one.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId)
{
    if (!FindWindowRecord(window))
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(getpid());
    return host::kThreadId;
}
