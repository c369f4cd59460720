// Painting, cursor, icons and the screen device context of the window
// stand-in.
#include "host/win32_user_internal.h"

#if QUARNEL_HAVE_SDL2
#include <SDL.h>
#endif

namespace host {
namespace {

// These handles are constants that the functions below hand out and check. 32512 is the numeric
// value of IDC_ARROW in Windows.
const HCURSOR kArrowCursor = reinterpret_cast<HCURSOR>(uintptr_t{32512});
const HDC kScreenDc = reinterpret_cast<HDC>(uintptr_t{1});
const HGDIOBJ kWhiteBrush = reinterpret_cast<HGDIOBJ>(uintptr_t{0x10});

// The program is always told of a 640 by 480 screen with 16 bits per pixel, whatever the real
// desktop is.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kScreenBits = 16;

// While SDL shows the picture its cursor follows the program's.
void ShowDesktopCursor(bool shown)
{
#if QUARNEL_HAVE_SDL2
    // Without SDL video initialised, there is no desktop cursor to change.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
#else
    (void)shown;
#endif
}

}  // namespace
}  // namespace host

using host::FindWindowRecord;

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    host::WindowRecord* record = FindWindowRecord(window);
    if (!record || !paint)
        return nullptr;
    // Clearing the flag stops PeekMessageA from producing WM_PAINT for this window again.
    record->invalid = false;
    *paint = {host::kScreenDc, 0, {0, 0, record->width, record->height}};
    return host::kScreenDc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*)
{
    return FindWindowRecord(window) ? 1 : 0;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    host::WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    record->invalid = true;
    return 1;
}

BOOL RedrawWindow(HWND window, const RECT* rect, void*, UINT flags)
{
    if (!FindWindowRecord(window))
        return 0;
    // Only invalidation has an effect; the erase flag is passed on and other flags are ignored.
    if (flags & RDW_INVALIDATE)
        InvalidateRect(window, rect, (flags & RDW_ERASE) ? 1 : 0);
    return 1;
}

BOOL DrawMenuBar(HWND window)
{
    return FindWindowRecord(window) ? 1 : 0;
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name)
{
    // Only the system arrow is known, asked for with a null instance.
    return !instance && name == IDC_ARROW ? host::kArrowCursor : nullptr;
}

HICON LoadIconA(HINSTANCE, const char* name)
{
    const host::ModuleResources* resources = host::Windowing().resources;
    if (!resources || !IS_INTRESOURCE(name))
        return nullptr;
    auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    for (WORD icon : resources->icons) {
        if (icon == id)
            return reinterpret_cast<HICON>(uintptr_t{0x20000} + id);
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = host::Windowing().cursor;
    host::Windowing().cursor = cursor;
    // The desktop cursor changes only when the cursor switches between none and some.
    // SetCursor(nullptr) hides it, and any cursor after that shows it again.
    if ((previous == nullptr) != (cursor == nullptr))
        host::ShowDesktopCursor(cursor != nullptr);
    return previous;
}

HGDIOBJ GetStockObject(int object)
{
    return object == WHITE_BRUSH ? host::kWhiteBrush : nullptr;
}

HDC GetDC(HWND window)
{
    // A null window means the whole screen. A window that no longer exists gets no device context.
    return !window || IsWindow(window) ? host::kScreenDc : nullptr;
}

int ReleaseDC(HWND, HDC dc)
{
    return dc == host::kScreenDc ? 1 : 0;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (dc != host::kScreenDc)
        return 0;
    switch (index) {
    case HORZRES:
        return host::kScreenWidth;
    case VERTRES:
        return host::kScreenHeight;
    case BITSPIXEL:
        return host::kScreenBits;
    case PLANES:
        return 1;
    default:  // SIZEPALETTE among them: a screen without palette
        return 0;
    }
}

// Reports no palette entries, in keeping with a 16-bit screen.
UINT GetSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*)
{
    return 0;
}
