// Presentation of finished frames.
//
// Flip hands every new front buffer (16-bit 5-6-5 pixels) to the process's
// presenter. The presenter shows it through a video back end, counts it,
// keeps it for the screenshot (copied only when read or freed), and in SDL
// mode paces presentation to the display's refresh where SDL offers it
// (else to about 60 frames a second); the headless back end shows nothing
// and never sleeps.
//
// Settings, read once when the process's presenter is first used:
//   QUARNEL_VIDEO       "sdl" or "headless"; by default SDL when a display
//                       exists (DISPLAY or WAYLAND_DISPLAY is set) and SDL's
//                       video starts on it, else headless. A wanted SDL back
//                       end that cannot start, or that would only reach a
//                       driver that shows nothing, falls back to headless.
//   QUARNEL_SCREENSHOT  path: the last presented frame is written there as a
//                       PNG file when the presenter shuts down (at process
//                       exit at the latest).
//   QUARNEL_FRAMES      N > 0: once N frames have been presented,
//                       FrameLimitReached() answers true and the main loop
//                       should end the program.
//   QUARNEL_SCREENSHOT_FRAME  N, or a list "N,M,...": those presented frames
//                       are written as they are shown instead of the last
//                       one; with a list each goes to the screenshot path
//                       with "-N" before its extension (shot-160.png).
//   QUARNEL_FRAME_LOG   "1": each presented frame says on standard error
//                       "frame N luma L", L the picture's mean brightness
//                       (0-255), among the game's own log lines.
//   QUARNEL_TEST_TEXT_BOXES  "1": each screenshot frame also says where its
//                       text lies, "frame N text boxes: x0 y0 x1 y1; ..."
//                       in display pixels, a box a line, and "frame N
//                       glyph boxes: ...", a box a glyph to a tenth of a
//                       pixel (host/text_boxes.h).
//
//   QUARNEL_WINDOW      "1": the picture stays in a window even where the
//                       display asks for full screen.
//
// Every presentation also pumps the desktop's events (PumpEvents): a close
// request of the window raises CloseRequested(); focus changes and pointer
// moves wait in TakeDesktopChanges() for the main loop. Other host parts
// read the keyboard and joystick state from SDL after the pump.
//
// The display's cooperative level decides how the SDL back end shows the
// picture (SetFullScreenWanted): the exclusive full-screen level fills the
// screen, in a display mode of the picture's size where the screen offers
// one, else on the desktop's full screen, scaled to fit with black bars;
// the normal level keeps a window.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

enum class VideoBackendKind { Sdl, Headless };

// What the desktop reported since last asked, besides a close request.
struct DesktopChanges {
    int focus = -1;  // 1: the window gained the keyboard focus; 0: lost it; -1: no change
    bool pointerMoved = false;
};

// Set by the display's cooperative level (host/ddraw.h).
void SetFullScreenWanted(bool wanted);
bool FullScreenWanted();

// The desktop side of presentation: a window, or nothing.
class VideoBackend {
public:
    virtual ~VideoBackend() = default;
    // Shows a frame of 5-6-5 pixels (rows `pitchBytes` apart).
    virtual void Show(const uint16_t* pixels, int width, int height, int pitchBytes) = 0;
    // Takes the pending desktop events; returns true when a close was asked.
    virtual bool Pump() = 0;
    // True when Show waits for the display's refresh, so no other pacing is
    // needed.
    virtual bool PacedByDisplay() const { return false; }
    // The changes pumped since the last call.
    virtual DesktopChanges TakeChanges() { return {}; }
};

// The SDL window back end, or null when SDL's video cannot start, would
// start only on a driver that shows nothing (unless SDL_VIDEODRIVER asks for
// it), or the build has no SDL. A window-only one never goes full screen.
std::unique_ptr<VideoBackend> MakeSdlVideo(bool windowOnly);

struct PresenterConfig {
    VideoBackendKind backend = VideoBackendKind::Headless;
    std::string screenshotPath;  // empty: none
    long frameLimit = 0;         // 0: none
    // Headless without being asked (no display, or one SDL cannot reach): the
    // presenter then says once that nothing is shown and how to end the run.
    bool tellHeadless = false;
    // The presented frames written as they are shown, rather than the last
    // one; one frame goes to screenshotPath itself, several each to
    // ScreenshotPathFor(frame).
    std::vector<long> screenshotFrames{};
    bool frameLog = false;
    bool windowOnly = false;  // QUARNEL_WINDOW
};

// Where frame `frame`'s picture goes when several frames are asked for:
// "shot.png" becomes "shot-160.png".
std::string ScreenshotPathFor(const std::string& path, long frame);

// The mean brightness (0-255) of a 5-6-5 picture.
double MeanLuma(const uint16_t* pixels, int width, int height, int pitchBytes);

// The notice of a run that is headless without being asked.
extern const char* const kHeadlessNotice;

// The settings as the environment gives them (backend not yet checked
// against SDL: Sdl means wanted).
PresenterConfig PresenterConfigFromEnvironment();

class Presenter {
public:
    explicit Presenter(PresenterConfig config);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    void Present(const uint16_t* pixels, int width, int height, int pitchBytes);
    void PumpEvents();
    DesktopChanges TakeDesktopChanges() { return shutDown_ ? DesktopChanges{} : video_->TakeChanges(); }

    // Writes the screenshot (when asked for and a frame was presented, or
    // says that the frame asked for never came) and
    // closes the back end; later calls do nothing. Returns false when the
    // file could not be written.
    bool Shutdown();

    VideoBackendKind Backend() const { return kind_; }
    long FramesPresented() const { return frames_; }
    bool FrameLimitReached() const { return config_.frameLimit > 0 && frames_ >= config_.frameLimit; }
    bool CloseRequested() const { return closeRequested_; }
    void ClearCloseRequest() { closeRequested_ = false; }

    // The last presented frame, 5-6-5, rows packed (empty before the first).
    // Read from the presented pixels when first asked for, so a frame on its
    // way to the screen is not copied for nothing.
    const std::vector<uint16_t>& LastFrame() const;

    // The presented pixels are about to go away: keeps a copy if they are the
    // last frame's.
    void Forget(const void* pixels);
    int LastWidth() const { return lastWidth_; }
    int LastHeight() const { return lastHeight_; }

private:
    void Pace();
    // Writes the last presented frame to `path`, when one is set.
    bool WriteScreenshot(const std::string& path) const;

    PresenterConfig config_;
    VideoBackendKind kind_;
    std::unique_ptr<VideoBackend> video_;
    long frames_ = 0;
    bool closeRequested_ = false;
    bool shutDown_ = false;
    bool shotsWritten_ = true;  // every frame asked for so far was written
    void Capture() const;

    const uint16_t* shown_ = nullptr;  // the last frame, not yet copied
    int shownPitch_ = 0;
    mutable std::vector<uint16_t> lastFrame_;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    std::chrono::steady_clock::time_point nextPresent_{};
};

// The process's presenter, made from the environment on first use; its
// Shutdown runs at process exit.
Presenter& ThePresenter();

// Tells the process's presenter, if there is one, that presented pixels are
// about to be freed.
void ForgetPresentedPixels(const void* pixels);

// Shortcuts to the process's presenter for the main loop and the window
// procedure.
inline void PumpEvents()
{
    ThePresenter().PumpEvents();
}
inline DesktopChanges TakeDesktopChanges()
{
    return ThePresenter().TakeDesktopChanges();
}
inline bool FrameLimitReached()
{
    return ThePresenter().FrameLimitReached();
}
inline bool CloseRequested()
{
    return ThePresenter().CloseRequested();
}
inline void ClearCloseRequest()
{
    ThePresenter().ClearCloseRequest();
}

}  // namespace host
