/*
 * Turns each presented front buffer into a shown, counted and optionally saved frame.
 * PresenterConfigFromEnvironment reads the settings; ThePresenter builds the one process-wide
 * Presenter from them and registers ShutdownAtExit. Present keeps only a pointer to the pixels,
 * and Capture copies them when LastFrame is read or when Forget hears they are about to be freed.
 * WriteScreenshot turns that copy into 8-bit RGB for the PNG writer. Shutdown guards itself with
 * shutDown_, so the destructor and the exit handler can both call it.
 */
#include "host/presenter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/env_setting.h"
#include "host/millisecond_clock.h"
#include "host/png_writer.h"
#include "host/text_boxes.h"

namespace host {
namespace {

// The most frames a run may be told to last or to keep, as QUARNEL_TEST_PIXELS_FROM
// takes: a billion frames are more than a year of play.
constexpr long kMostFrames = 1000000000;

// Show discards every frame and Pump never reports a close; Pace returns early for a headless
// kind, so such a run never sleeps.
class HeadlessVideo : public VideoBackend {
public:
    void Show(const uint16_t*, int, int, int) override {}
    bool Pump() override { return false; }
};

// A variable that is set but empty counts as unset: both give null.
const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Each 5-6-5 channel is scaled to 0-255 with rounding: a 5-bit 16 gives (16*255+15)/31 = 132, and
// 31 gives 255.
std::vector<uint8_t> ToRgb(const std::vector<uint16_t>& frame)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(frame.size() * 3);
    for (uint16_t p : frame) {
        uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        rgb.push_back(static_cast<uint8_t>((r * 255 + 15) / 31));
        rgb.push_back(static_cast<uint8_t>((g * 255 + 31) / 63));
        rgb.push_back(static_cast<uint8_t>((b * 255 + 15) / 31));
    }
    return rgb;
}

// Set only by ThePresenter, so ForgetPresentedPixels does nothing before a presenter exists rather
// than creating one.
Presenter* g_presenter = nullptr;
bool g_fullScreenWanted = false;

void ShutdownAtExit()
{
    ThePresenter().Shutdown();
}

}  // namespace

void SetFullScreenWanted(bool wanted)
{
    g_fullScreenWanted = wanted;
}

bool FullScreenWanted()
{
    return g_fullScreenWanted;
}

const char* const kHeadlessNotice =
    "quarnel: running headless: nothing is shown. Ctrl+C stops the game; to end by itself "
    "after N frames and keep the last one as a picture, run it with QUARNEL_FRAMES=N "
    "QUARNEL_SCREENSHOT=shot.png.\n";

PresenterConfig PresenterConfigFromEnvironment()
{
    PresenterConfig config;
    bool display = Env("DISPLAY") || Env("WAYLAND_DISPLAY");
    config.backend = display ? VideoBackendKind::Sdl : VideoBackendKind::Headless;
    config.tellHeadless = true;
    if (const char* video = Env("QUARNEL_VIDEO")) {
        if (std::strcmp(video, "sdl") == 0) {
            config.backend = VideoBackendKind::Sdl;
        } else if (std::strcmp(video, "headless") == 0) {
            config.backend = VideoBackendKind::Headless;
            // A headless run that was asked for prints no notice.
            config.tellHeadless = false;
        } else {
            // An unknown value keeps the choice made from the display variables.
            std::fprintf(stderr, "QUARNEL_VIDEO=%s is neither \"sdl\" nor \"headless\"; ignored\n", video);
        }
    }
    if (const char* path = Env("QUARNEL_SCREENSHOT")) {
        config.screenshotPath = path;
    }
    if (const char* frames = Env("QUARNEL_FRAMES")) {
        long n = 0;
        // mended: a count past the long's range was taken as its largest.
        if (!SettingNumber(frames, 1, kMostFrames, &n)) {
            std::fprintf(stderr, "QUARNEL_FRAMES=%s is not a frame count from 1 to %ld; ignored\n", frames,
                         kMostFrames);
        } else {
            config.frameLimit = n;
        }
    }
    if (const char* frames = Env("QUARNEL_SCREENSHOT_FRAME")) {
        std::vector<long> list;
        const char* at = frames;
        for (;;) {
            long n = 0;
            const char* end = LeadingSettingNumber(at, 1, kMostFrames, &n);
            // Any entry that does not parse, or is followed by something other than a comma or the
            // end, empties the whole list.
            if (!end || (*end != ',' && *end != '\0')) {
                list.clear();
                break;
            }
            list.push_back(n);
            if (*end == '\0')
                break;
            at = end + 1;
        }
        if (list.empty())
            std::fprintf(
                stderr,
                "QUARNEL_SCREENSHOT_FRAME=%s is not a frame from 1 to %ld or a list of them; ignored\n",
                frames, kMostFrames);
        // A rejected list is stored empty, so Shutdown falls back to writing the last frame.
        config.screenshotFrames = std::move(list);
    }
    config.frameLog = SwitchSetting("QUARNEL_FRAME_LOG");
    config.windowOnly = SwitchSetting("QUARNEL_WINDOW");
    return config;
}

std::string ScreenshotPathFor(const std::string& path, long frame)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory. For frame 7, "out.d/shot" becomes
    // "out.d/shot-7" and "shot.png" becomes "shot-7.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(frame) + path.substr(dot);
}

double MeanLuma(const uint16_t* pixels, int width, int height, int pitchBytes)
{
    if (width <= 0 || height <= 0)
        return 0.0;
    // Weights of 5-6-5 channels scaled to 0-255: 0.299, 0.587, 0.114.
    uint64_t sum = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                            size_t(pitchBytes) * y);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            // A white pixel sums 31*2459 + 63*2376 + 31*938 = 254995, which is 254.995 after the
            // division below. The 64-bit sum cannot overflow for any int-sized picture.
            sum += (p >> 11) * 2459u + ((p >> 5) & 63) * 2376u + (p & 31) * 938u;
        }
    }
    return double(sum) / 1000.0 / (double(width) * height);
}

Presenter::Presenter(PresenterConfig config) : config_(std::move(config)), kind_(config_.backend)
{
    if (kind_ == VideoBackendKind::Sdl) {
        video_ = MakeSdlVideo(config_.windowOnly);
        // If SDL cannot start, the presenter falls back to headless and forces the notice, because
        // the user did not ask for headless.
        if (!video_) {
            const char* display = Env("WAYLAND_DISPLAY") ? Env("WAYLAND_DISPLAY") : Env("DISPLAY");
            std::fprintf(stderr, "quarnel: SDL video could not start on the display \"%s\"\n",
                         display ? display : "");
            kind_ = VideoBackendKind::Headless;
            config_.tellHeadless = true;
        }
    }
    if (!video_) {
        video_ = std::make_unique<HeadlessVideo>();
        // mended: a run without a display said nothing and ran for ever; it
        // now says once that it is headless and how to end it.
        if (config_.tellHeadless)
            std::fprintf(stderr, "%s", kHeadlessNotice);
    }
}

Presenter::~Presenter()
{
    Shutdown();
}

void Presenter::Present(const uint16_t* pixels, int width, int height, int pitchBytes)
{
    if (shutDown_) {
        return;
    }
    // Only the pointer is kept. The caller must call Forget before freeing these pixels, or a
    // later Capture reads freed memory.
    shown_ = pixels;
    shownPitch_ = pitchBytes;
    lastWidth_ = width;
    lastHeight_ = height;
    video_->Show(pixels, width, height, pitchBytes);
    ++frames_;
    if (config_.frameLog)
        std::fprintf(stderr, "frame %ld luma %.2f ms %lu\n", frames_,
                     MeanLuma(pixels, width, height, pitchBytes), static_cast<unsigned long>(timeGetTime()));
    const std::vector<long>& shots = config_.screenshotFrames;
    for (long frame : shots) {
        if (frame != frames_)
            continue;
        // With a single requested frame, the configured path is used unchanged.
        const std::string& path =
            shots.size() == 1 ? config_.screenshotPath : ScreenshotPathFor(config_.screenshotPath, frame);
        // WriteScreenshot runs before the &&, so every requested frame is still attempted after an
        // earlier one failed.
        shotsWritten_ = WriteScreenshot(path) && shotsWritten_;
        if (TextBoxesWanted()) {
            std::fprintf(stderr, "frame %ld text boxes:", frames_);
            for (const TextBox& b : TakeTextBoxes())
                std::fprintf(stderr, " %.0f %.0f %.0f %.0f;", b.x0, b.y0, b.x1, b.y1);
            std::fprintf(stderr, "\nframe %ld glyph boxes:", frames_);
            for (const TextBox& b : TakeGlyphBoxes())
                std::fprintf(stderr, " %.1f %.1f %.1f %.1f;", b.x0, b.y0, b.x1, b.y1);
            std::fprintf(stderr, "\n");
        }
    }
    // The boxes are drained on every frame, so a screenshot frame reports only its own boxes.
    TakeTextBoxes();
    TakeGlyphBoxes();
    PumpEvents();
    Pace();
}

void Presenter::Capture() const
{
    if (!shown_) {
        return;
    }
    // The copy is made row by row because the pitch may exceed width*2. shown_ stays set, so each
    // LastFrame call copies the frame again.
    lastFrame_.resize(static_cast<size_t>(lastWidth_) * static_cast<size_t>(lastHeight_));
    for (int y = 0; y < lastHeight_; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(shown_) + static_cast<size_t>(shownPitch_) * y;
        std::memcpy(&lastFrame_[static_cast<size_t>(lastWidth_) * y], row,
                    static_cast<size_t>(lastWidth_) * 2);
    }
}

const std::vector<uint16_t>& Presenter::LastFrame() const
{
    Capture();
    return lastFrame_;
}

void Presenter::Forget(const void* pixels)
{
    // Only the last shown buffer matters. Freeing any other buffer needs no copy.
    if (shown_ && shown_ == pixels) {
        Capture();
        shown_ = nullptr;
    }
}

void Presenter::PumpEvents()
{
    if (!shutDown_ && video_->Pump()) {
        closeRequested_ = true;
    }
}

// The pace is 60 Hz. A frame 5 ms early sleeps 5 ms, and the target advances one period. A frame
// 30 ms late resets the target to now plus one period.
void Presenter::Pace()
{
    if (kind_ != VideoBackendKind::Sdl || video_->PacedByDisplay()) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    constexpr auto kPeriod = std::chrono::microseconds(16667);
    Clock::time_point now = Clock::now();
    if (now < nextPresent_) {
        std::this_thread::sleep_until(nextPresent_);
        nextPresent_ += kPeriod;
    } else {
        // Late (or the first frame): start the rhythm again from now rather
        // than hurrying to catch up.
        nextPresent_ = now + kPeriod;
    }
}

bool Presenter::Shutdown()
{
    if (shutDown_) {
        return true;
    }
    shutDown_ = true;
    bool ok = true;
    // Without a frame list, the last frame is written now. With a list, the frames were written
    // during Present, and the result is the one they left.
    if (config_.screenshotFrames.empty()) {
        ok = WriteScreenshot(config_.screenshotPath);
    } else {
        ok = shotsWritten_;
        for (long frame : config_.screenshotFrames) {
            // A warning is printed only when a path was set, so a run with no screenshot asked for
            // stays quiet.
            if (!config_.screenshotPath.empty() && frames_ < frame)
                std::fprintf(stderr, "no screenshot: frame %ld was never shown (%ld were)\n", frame, frames_);
        }
    }
    // Later PumpEvents and TakeDesktopChanges calls check shutDown_ first, so they never touch the
    // released back end.
    video_.reset();
    return ok;
}

bool Presenter::WriteScreenshot(const std::string& path) const
{
    // No path, or no frame presented yet, counts as success.
    if (path.empty() || LastFrame().empty())
        return true;
    std::vector<uint8_t> rgb = ToRgb(lastFrame_);
    if (WritePngFile(path, rgb.data(), lastWidth_, lastHeight_, PngEffort::kQuick))
        return true;
    std::fprintf(stderr, "could not write the screenshot %s\n", path.c_str());
    return false;
}

Presenter& ThePresenter()
{
    // Never destroyed: Flip may present during the destruction of other
    // statics; the exit handler writes the screenshot and closes the window.
    static Presenter* presenter = [] {
        // The lambda runs once, guarded by static initialisation; g_presenter is set before the
        // exit handler is registered.
        auto* p = new Presenter(PresenterConfigFromEnvironment());
        g_presenter = p;
        std::atexit(ShutdownAtExit);
        return p;
    }();
    return *presenter;
}

void ForgetPresentedPixels(const void* pixels)
{
    // This is null until ThePresenter has run at least once.
    if (g_presenter) {
        g_presenter->Forget(pixels);
    }
}

}  // namespace host
