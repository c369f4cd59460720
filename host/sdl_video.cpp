// The SDL2 window of the presenter: the front buffer scaled to the window or
// the screen, keeping its proportions (black bars fill the rest).
#include "host/presenter.h"

#ifdef QUARNEL_HAVE_SDL2

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

class SdlVideo : public VideoBackend {
public:
    explicit SdlVideo(bool windowOnly) : windowOnly_(windowOnly) {}

    ~SdlVideo() override
    {
        if (texture_) {
            SDL_DestroyTexture(texture_);
        }
        if (renderer_) {
            SDL_DestroyRenderer(renderer_);
        }
        if (window_) {
            SDL_DestroyWindow(window_);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Show(const uint16_t* pixels, int width, int height, int pitchBytes) override
    {
        if (failed_ || !Prepare(width, height)) {
            return;
        }
        bool fullScreen = FullScreenWanted() && !windowOnly_;
        if (fullScreen != fullScreen_)
            ApplyFullScreen(fullScreen, width, height);
        SDL_UpdateTexture(texture_, nullptr, pixels, pitchBytes);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    bool PacedByDisplay() const override { return vsync_; }

    bool Pump() override
    {
        bool close = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                close = true;
            }
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                changes_.focus = 1;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                changes_.focus = 0;
            if (event.type == SDL_MOUSEMOTION ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_ENTER))
                changes_.pointerMoved = true;
        }
        return close;
    }

    DesktopChanges TakeChanges() override
    {
        DesktopChanges taken = changes_;
        changes_ = {};
        return taken;
    }

private:
    // Makes the window, renderer and texture for frames of this size.
    bool Prepare(int width, int height)
    {
        if (!window_ && !OpenWindow(width, height)) {
            return Fail("window");
        }
        if (texture_ && width == textureWidth_ && height == textureHeight_) {
            return true;
        }
        if (texture_) {
            SDL_DestroyTexture(texture_);
            if (fullScreen_)
                ApplyFullScreen(true, width, height);
            else
                SDL_SetWindowSize(window_, width, height);
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture_) {
            return Fail("texture");
        }
        SDL_RenderSetLogicalSize(renderer_, width, height);
        textureWidth_ = width;
        textureHeight_ = height;
        return true;
    }

    // Full screen in a display mode of the picture's size where the screen
    // has one, else on the desktop's full screen; or back to a window.
    void ApplyFullScreen(bool fullScreen, int width, int height)
    {
        fullScreen_ = fullScreen;
        if (!fullScreen) {
            SDL_SetWindowFullscreen(window_, 0);
            SDL_SetWindowSize(window_, width, height);
            return;
        }
        SDL_DisplayMode mode{};
        if (FindMode(width, height, &mode) && SDL_SetWindowDisplayMode(window_, &mode) == 0 &&
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0)
            return;
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    bool FindMode(int width, int height, SDL_DisplayMode* found) const
    {
        int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
        for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w == width && mode.h == height) {
                *found = mode;
                return true;
            }
        }
        return false;
    }

    bool OpenWindow(int width, int height)
    {
        // A frame larger than the desktop opens a smaller window of the same
        // proportions.
        SDL_Rect usable{0, 0, width, height};
        SDL_GetDisplayUsableBounds(0, &usable);
        double scale = std::min({1.0, usable.w / double(width), usable.h / double(height)});
        int w = std::max(1, int(width * scale));
        int h = std::max(1, int(height * scale));
        // Full screen from the start: the window then covers the screen even
        // where no window manager would resize it later.
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        SDL_DisplayMode mode{};
        fullScreen_ = FullScreenWanted() && !windowOnly_;
        bool ownMode = fullScreen_ && FindMode(width, height, &mode);
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (fullScreen_) {
            // Placed over the whole screen as well, for an X server without
            // a window manager to do it.
            SDL_Rect bounds{0, 0, width, height};
            SDL_GetDisplayBounds(0, &bounds);
            flags |=
                SDL_WINDOW_BORDERLESS | (ownMode ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP);
            x = bounds.x;
            y = bounds.y;
            w = ownMode ? width : bounds.w;
            h = ownMode ? height : bounds.h;
        }
        window_ = SDL_CreateWindow("Quarnel PC", x, y, w, h, flags);
        if (!window_) {
            return false;
        }
        if (ownMode)
            SDL_SetWindowDisplayMode(window_, &mode);
        // Presenting on the display's refresh, where the driver offers it,
        // waits instead of spinning.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
        SDL_RendererInfo info{};
        vsync_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                 (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        return renderer_ != nullptr;
    }

    bool Fail(const char* what)
    {
        std::fprintf(stderr, "SDL could not make the %s: %s; frames are not shown\n", what, SDL_GetError());
        failed_ = true;
        return false;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    bool failed_ = false;
    bool vsync_ = false;
    bool fullScreen_ = false;
    const bool windowOnly_;  // never full screen (development and tests)
    DesktopChanges changes_;
};

}  // namespace

std::unique_ptr<VideoBackend> MakeSdlVideo(bool windowOnly)
{
    // Only the desktop the environment names is tried: SDL would otherwise
    // try each in turn, printing their complaints, and fall back in silence
    // to a driver that shows nothing. SDL_VIDEODRIVER still decides.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool hasX11 = x11 && *x11;
    bool hasWayland = wayland && *wayland;
    if (hasX11 != hasWayland) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, hasX11 ? "x11" : "wayland", SDL_HINT_DEFAULT);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlVideo>(windowOnly);
}

}  // namespace host

#else

namespace host {

std::unique_ptr<VideoBackend> MakeSdlVideo(bool)
{
    return nullptr;
}

}  // namespace host

#endif
