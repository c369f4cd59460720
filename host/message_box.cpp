// The message box of the window stand-in: the text always goes to standard
// error, so a headless run still says why it stopped; on a desktop the user
// also sees it in a box.
#include "host/win32_user.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if QUARNEL_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

std::string WithoutCarriageReturns(const char* text)
{
    std::string clean;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c != '\r')
            clean += *c;
    }
    return clean;
}

bool DesktopAvailable()
{
    const char* video = std::getenv("QUARNEL_VIDEO");
    if (video && std::strcmp(video, "headless") == 0)
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

void ShowDesktopBox(const std::string& caption, const std::string& text, UINT type)
{
#if QUARNEL_HAVE_SDL2
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0) == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0) == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr);
#else
    (void)caption;
    (void)text;
    (void)type;
#endif
}

}  // namespace

int MessageBoxA(HWND, const char* text, const char* caption, UINT type)
{
    std::string body = WithoutCarriageReturns(text);
    std::string title = WithoutCarriageReturns(caption ? caption : "Error");
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    std::fflush(stderr);
    if (DesktopAvailable())
        ShowDesktopBox(title, body, type);
    return IDOK;
}
