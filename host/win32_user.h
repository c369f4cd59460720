// Stand-in for the window, message and dialog services of the operating
// system, as far as the game's start-up, window procedure and display
// dialogs use them.
//
// Everything lives in this process and runs on its one thread:
// - window classes by name, and windows with their procedure, position,
//   size, show state (hidden, shown, minimised, maximised) and user-data
//   word; handles are numbers that are never reused, so a stale handle is
//   simply not a window any more;
// - one thread message queue: posted messages in order, WM_QUIT, and WM_PAINT
//   made up for an invalid window when nothing else waits; sent messages
//   call the procedure at once;
// - activation: the last window shown becomes the active and foreground
//   window (WM_ACTIVATEAPP, then WM_ACTIVATE); host::SetAppFocus moves the
//   application to the background and back as a desktop switch would, and
//   tells the input stand-in;
// - resources: the program hands its resource table (icons, menus,
//   accelerator tables, dialog templates) to host::SetModuleResources, as
//   the linker would have bound it into the module;
// - a modal dialog makes its controls from its template, runs its procedure
//   against them (combo boxes keep their items in memory) and then asks the
//   dialog driver, a function that tests set, to act on it like a user; with
//   no driver the dialog is cancelled at once, since there is no desktop to
//   show it on;
// - the message box writes caption and text to standard error and, when a
//   display exists and SDL video is not turned off, shows a desktop box;
// - the desktop's screen for GDI is 640 x 480 at 16 bits without palette.
#pragma once

#include "host/win32_types.h"

#include <functional>
#include <string>
#include <vector>

// Window messages.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_USER = 0x0400;

// WM_SIZE kinds, WM_ACTIVATE states and WM_SYSCOMMAND commands (the low four
// bits of a system command are the system's own and are masked off).
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// Class and window styles.
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// PeekMessage, SetWindowPos and RedrawWindow flags.
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_FRAME = 0x0400;

// Message box styles and dialog results.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Window words.
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int DWLP_USER = 16;

// Combo box messages and notifications.
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr WORD CBN_SELENDOK = 9;

// Accelerator flags and the virtual keys the game's table names.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;
inline constexpr WORD VK_F1 = 0x70;
inline constexpr WORD VK_F2 = 0x71;
inline constexpr WORD VK_F3 = 0x72;
inline constexpr WORD VK_F4 = 0x73;

// GDI.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int SIZEPALETTE = 104;

// Resource names are numbers passed where a name would go.
inline const char* MAKEINTRESOURCEA(WORD id)
{
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(id));
}
inline bool IS_INTRESOURCE(const char* name)
{
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}
inline const char* const IDC_ARROW = MAKEINTRESOURCEA(32512);

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

// Module.
HINSTANCE GetModuleHandleA(const char* moduleName);

// Classes and windows.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetDesktopWindow();
HWND FindWindowA(const char* className, const char* title);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Show state, position and activation.
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);
BOOL BringWindowToTop(HWND window);
HWND GetLastActivePopup(HWND window);
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// Messages.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
HACCEL LoadAcceleratorsA(HINSTANCE instance, const char* name);
int TranslateAcceleratorA(HWND window, HACCEL table, MSG* msg);

// Painting, cursor and GDI.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags);
BOOL DrawMenuBar(HWND window);
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
HICON LoadIconA(HINSTANCE instance, const char* name);
HCURSOR SetCursor(HCURSOR cursor);
HGDIOBJ GetStockObject(int object);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);

// Message box.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Dialogs.
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure,
                        LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

namespace host {

// The program's resources, bound to the module.
enum class ControlKind { Button, ComboBox };

struct DialogControl {
    int id;
    ControlKind kind;
    const char* text;
};

struct DialogTemplate {
    WORD id;
    const char* title;
    std::vector<DialogControl> controls;
};

struct MenuItem {
    WORD command;
    const char* text;
};

struct MenuResource {
    WORD id;
    std::vector<MenuItem> items;
};

struct AcceleratorTable {
    WORD id;
    std::vector<ACCEL> entries;
};

struct ModuleResources {
    std::vector<WORD> icons;
    std::vector<MenuResource> menus;
    std::vector<AcceleratorTable> accelerators;
    std::vector<DialogTemplate> dialogs;
};

// The table stays the caller's and must outlive its use.
void SetModuleResources(const ModuleResources* resources);

// The application goes to the background (false) or comes back (true), as a
// desktop switch would do it: the active window gets WM_ACTIVATEAPP and
// WM_ACTIVATE, and the input stand-in loses or regains its devices.
void SetAppFocus(bool foreground);

// The user of a modal dialog: called once the dialog has handled
// WM_INITDIALOG; it may select combo box items and press buttons through
// host::ChooseComboItem and host::PressButton. Null: the dialog is worked
// with the keys when the input answers dialogs (RunDialogByKeys), else it is
// cancelled.
using DialogDriver = std::function<void(HWND dialog)>;
void SetDialogDriver(DialogDriver driver);

// Posts the key messages of the function keys F1 to F4 (with Alt held, the
// system key messages) to a window when their state changed since the last
// call; the main loop calls it once a pass.
void PostKeyMessages(HWND window);
// Works a modal dialog with the keys until it ends: Up and Down move the
// selection of the list in focus, Left, Right and Tab the focus, Return
// presses OK, Escape Cancel; on the desktop the dialog is drawn over the last
// picture. Each step is a pass of the input (a script's pass). False, with
// nothing done, when the input does not answer dialogs (no window and no
// script, or a script with no events left).
bool RunDialogByKeys(HWND dialog);

// A user's actions in a dialog: select an item of a combo box (CB_SETCURSEL,
// then CBN_SELENDOK to the dialog), press a button (WM_COMMAND with its id).
void ChooseComboItem(HWND dialog, int comboId, int index);
void PressButton(HWND dialog, int buttonId);

// The texts of a combo box's items, in order.
std::vector<std::string> ComboItems(HWND combo);

// The cursor now shown; null while hidden.
HCURSOR CurrentCursor();

// Number of windows alive and of messages waiting in the queue.
int WindowCount();
int QueuedMessageCount();

// Forgets every class, window, message, driver and focus state (tests).
void ResetWindowing();

}  // namespace host
