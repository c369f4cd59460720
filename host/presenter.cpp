#include "host/presenter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/png_writer.h"

namespace host {
namespace {

class HeadlessVideo : public VideoBackend {
public:
    void Show(const uint16_t*, int, int, int) override {}
    bool Pump() override { return false; }
};

const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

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

Presenter* g_presenter = nullptr;

void ShutdownAtExit()
{
    ThePresenter().Shutdown();
}

}  // namespace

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
            config.tellHeadless = false;
        } else {
            std::fprintf(stderr, "QUARNEL_VIDEO=%s is neither \"sdl\" nor \"headless\"; ignored\n", video);
        }
    }
    if (const char* path = Env("QUARNEL_SCREENSHOT")) {
        config.screenshotPath = path;
    }
    if (const char* frames = Env("QUARNEL_FRAMES")) {
        char* end = nullptr;
        long n = std::strtol(frames, &end, 10);
        if (*end != '\0' || n <= 0) {
            std::fprintf(stderr, "QUARNEL_FRAMES=%s is not a positive number; ignored\n", frames);
        } else {
            config.frameLimit = n;
        }
    }
    if (const char* frame = Env("QUARNEL_SCREENSHOT_FRAME")) {
        char* end = nullptr;
        long n = std::strtol(frame, &end, 10);
        if (*end != '\0' || n <= 0)
            std::fprintf(stderr, "QUARNEL_SCREENSHOT_FRAME=%s is not a positive number; ignored\n", frame);
        else
            config.screenshotFrame = n;
    }
    return config;
}

Presenter::Presenter(PresenterConfig config) : config_(std::move(config)), kind_(config_.backend)
{
    if (kind_ == VideoBackendKind::Sdl) {
        video_ = MakeSdlVideo();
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
    shown_ = pixels;
    shownPitch_ = pitchBytes;
    lastWidth_ = width;
    lastHeight_ = height;
    video_->Show(pixels, width, height, pitchBytes);
    ++frames_;
    if (config_.screenshotFrame > 0 && frames_ == config_.screenshotFrame)
        shotWritten_ = WriteScreenshot();
    PumpEvents();
    Pace();
}

void Presenter::Capture() const
{
    if (!shown_) {
        return;
    }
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
    if (config_.screenshotFrame <= 0) {
        ok = WriteScreenshot();
    } else if (!config_.screenshotPath.empty() && frames_ < config_.screenshotFrame) {
        std::fprintf(stderr, "no screenshot: frame %ld was never shown (%ld were)\n", config_.screenshotFrame,
                     frames_);
    } else {
        ok = shotWritten_;
    }
    video_.reset();
    return ok;
}

bool Presenter::WriteScreenshot() const
{
    if (config_.screenshotPath.empty() || LastFrame().empty())
        return true;
    std::vector<uint8_t> rgb = ToRgb(lastFrame_);
    if (WritePngFile(config_.screenshotPath, rgb.data(), lastWidth_, lastHeight_))
        return true;
    std::fprintf(stderr, "could not write the screenshot %s\n", config_.screenshotPath.c_str());
    return false;
}

Presenter& ThePresenter()
{
    // Never destroyed: Flip may present during the destruction of other
    // statics; the exit handler writes the screenshot and closes the window.
    static Presenter* presenter = [] {
        auto* p = new Presenter(PresenterConfigFromEnvironment());
        g_presenter = p;
        std::atexit(ShutdownAtExit);
        return p;
    }();
    return *presenter;
}

void ForgetPresentedPixels(const void* pixels)
{
    if (g_presenter) {
        g_presenter->Forget(pixels);
    }
}

}  // namespace host
