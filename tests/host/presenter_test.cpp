// The presenter: settings from the environment, the frame limit and the
// screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/millisecond_clock.h"
#include "host/presenter.h"
#include "tests/host/png_read.h"

namespace {

// Sets or clears one environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is saved before Set runs, so the destructor can put it back. A variable that
    // was unset leaves old_ empty and is unset again.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Set(value);
    }
    // Several ScopedEnv for one name unwind in reverse order, so the value from before the
    // innermost one returns. At the end of EnvironmentChoosesTheBackend, badFrames gives way to
    // frames.
    ~ScopedEnv() { Set(old_); }

private:
    // setenv's last argument 1 overwrites an existing value, and an empty optional removes the
    // variable.
    void Set(const std::optional<std::string>& value)
    {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // Keeps the caller's pointer rather than a copy; the string literals passed here outlive every
    // object.
    const char* name_;
    std::optional<std::string> old_;
};

// WAYLAND_DISPLAY is cleared for the whole test, so the session the tests run in cannot sway the
// choice. QUARNEL_VIDEO decides when set, even to an unknown value like "bogus", which gives
// Headless. Unset, it falls back on DISPLAY.
TEST(Presenter, EnvironmentChoosesTheBackend)
{
    using Kind = host::VideoBackendKind;
    struct Case {
        std::optional<std::string> video;
        std::optional<std::string> display;
        Kind want;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, Kind::Headless}, {std::nullopt, ":0", Kind::Sdl},
        {"headless", ":0", Kind::Headless},           {"sdl", std::nullopt, Kind::Sdl},
        {"bogus", std::nullopt, Kind::Headless},
    };
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    for (const Case& c : cases) {
        // Scoped to one iteration, so each case starts from the variables restored by the one
        // before.
        ScopedEnv video("QUARNEL_VIDEO", c.video);
        ScopedEnv display("DISPLAY", c.display);
        EXPECT_EQ(host::PresenterConfigFromEnvironment().backend, c.want) << c.video.value_or("-");
    }
    ScopedEnv frames("QUARNEL_FRAMES", "25");
    ScopedEnv shot("QUARNEL_SCREENSHOT", "/tmp/x.png");
    host::PresenterConfig config = host::PresenterConfigFromEnvironment();
    EXPECT_EQ(config.frameLimit, 25);
    EXPECT_EQ(config.screenshotPath, "/tmp/x.png");
    // A value that is not a number gives a frame limit of 0.
    ScopedEnv badFrames("QUARNEL_FRAMES", "ten");
    EXPECT_EQ(host::PresenterConfigFromEnvironment().frameLimit, 0);
}

// Comparing the whole captured log with kHeadlessNotice shows that two Presents write the notice
// exactly once.
TEST(Presenter, AnUnaskedHeadlessRunSaysSoOnce)
{
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv display("DISPLAY", std::nullopt);
    {
        ScopedEnv video("QUARNEL_VIDEO", std::nullopt);
        testing::internal::CaptureStderr();
        host::Presenter p(host::PresenterConfigFromEnvironment());
        p.Present(nullptr, 0, 0, 0);
        p.Present(nullptr, 0, 0, 0);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, host::kHeadlessNotice);
        EXPECT_NE(log.find("QUARNEL_SCREENSHOT"), std::string::npos);
    }
    // The inner block has already restored QUARNEL_VIDEO to unset, so this one sets it from a
    // known state.
    ScopedEnv video("QUARNEL_VIDEO", "headless");  // asked for: nothing to say
    testing::internal::CaptureStderr();
    host::Presenter p(host::PresenterConfigFromEnvironment());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

#ifdef QUARNEL_HAVE_SDL2
TEST(Presenter, ADisplayThatPointsNowhereGivesNoInvisibleWindow)
{
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    // SDL_VIDEODRIVER is cleared so SDL chooses its driver from the display variables;
    // MakeSdlVideo must then return null.
    ScopedEnv display("DISPLAY", ":4093");  // no server there
    ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
    EXPECT_EQ(host::MakeSdlVideo(false), nullptr);
}
#endif

TEST(Presenter, FrameLimitIsReachedAfterThatManyFrames)
{
    // The fields are backend, screenshot path and frame limit. The limit is reached only once the
    // third frame is presented, and reaching it is not a close request.
    host::Presenter p({host::VideoBackendKind::Headless, "", 3});
    // The last Present argument behaves as a row pitch in bytes: 4 bytes is 2 pixels, so these
    // rows are packed.
    uint16_t frame[4] = {};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(p.FrameLimitReached()) << i;
        p.Present(frame, 2, 2, 4);
    }
    EXPECT_TRUE(p.FrameLimitReached());
    EXPECT_FALSE(p.CloseRequested());
}

TEST(Presenter, ScreenshotHoldsTheLastFrame)
{
    std::string path = testing::TempDir() + "quarnel_presenter_shot.png";
    // Removing the file first keeps one left by an earlier run from satisfying the checks below.
    std::remove(path.c_str());
    {
        host::Presenter p({host::VideoBackendKind::Headless, path, 0});
        // With nothing presented, Shutdown still returns true and writes no file.
        ASSERT_TRUE(p.Shutdown());  // nothing presented: no file
    }
    EXPECT_FALSE(std::ifstream(path).good());
    {
        host::Presenter p({host::VideoBackendKind::Headless, path, 0});
        // Rows 3 pixels apart in memory; the last frame is white then red.
        uint16_t first[6] = {1, 2, 0, 3, 4, 0};
        // With a pitch of 6 bytes each row holds 3 pixels, so the 0xDEAD at the end of each row
        // lies outside width 2. LastFrame skips both of them. In 5-6-5, 0xFFFF is white, 0xF800
        // red, 0x07E0 green and 0x001F blue.
        uint16_t last[6] = {0xFFFF, 0xF800, 0xDEAD, 0x07E0, 0x001F, 0xDEAD};
        p.Present(first, 2, 2, 6);
        p.Present(last, 2, 2, 6);
        EXPECT_EQ(p.LastFrame(), (std::vector<uint16_t>{0xFFFF, 0xF800, 0x07E0, 0x001F}));
    }  // the destructor shuts down and writes
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedPng picture = DecodePng(png);
    EXPECT_EQ(picture.width, 2u);
    EXPECT_EQ(picture.height, 2u);
    // Full 5-6-5 channels expand to 255, so 0x07E0 becomes 0,255,0 and 0x001F becomes 0,0,255.
    EXPECT_EQ(picture.rgb, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
    std::remove(path.c_str());
}

}  // namespace

TEST(Presenter, AScreenshotFrameIsWrittenAsItIsShownAndNotReplacedByTheLast)
{
    ScopedEnv frame("QUARNEL_SCREENSHOT_FRAME", "2");
    EXPECT_EQ(host::PresenterConfigFromEnvironment().screenshotFrames, std::vector<long>{2});
    std::string path = testing::TempDir() + "quarnel_presenter_frame_shot.png";
    std::remove(path.c_str());
    // Frames count from 1. The red frame is the second Present, the file exists as soon as it is
    // shown, and the later blue frame does not replace it.
    host::PresenterConfig config{host::VideoBackendKind::Headless, path, 0};
    config.screenshotFrames = {2};
    uint16_t red[4] = {0xF800, 0xF800, 0xF800, 0xF800};
    uint16_t blue[4] = {0x001F, 0x001F, 0x001F, 0x001F};
    {
        host::Presenter p(config);
        p.Present(blue, 2, 2, 4);
        p.Present(red, 2, 2, 4);
        EXPECT_TRUE(std::ifstream(path).good()) << "written as frame 2 is shown";
        p.Present(blue, 2, 2, 4);
        EXPECT_TRUE(p.Shutdown());
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(DecodePng(png).rgb, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}));
    std::remove(path.c_str());

    // A run that ends before the frame leaves no picture and says so.
    config.screenshotFrames = {5};
    testing::internal::CaptureStderr();
    {
        host::Presenter p(config);
        p.Present(red, 2, 2, 4);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("frame 5 was never shown"), std::string::npos);
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST(Presenter, LastFrameOutlivesThePixelsItCameFrom)
{
    host::Presenter p({host::VideoBackendKind::Headless, "", 0});
    std::vector<uint16_t> front = {1, 2, 3, 4};
    p.Present(front.data(), 2, 2, 4);
    // Forget lets go of the surface memory. LastFrame keeps its own copy, so overwriting front
    // afterwards does not reach it.
    p.Forget(front.data());
    std::fill(front.begin(), front.end(), 0xDEAD);  // the surface's memory reused
    EXPECT_EQ(p.LastFrame(), (std::vector<uint16_t>{1, 2, 3, 4}));
    p.Forget(front.data());  // already let go: changes nothing
    EXPECT_EQ(p.LastFrame(), (std::vector<uint16_t>{1, 2, 3, 4}));
}

TEST(Presenter, AListOfScreenshotFramesWritesEachBesideThePathAndTheFrameLogGivesTheirBrightness)
{
    {
        ScopedEnv frames("QUARNEL_SCREENSHOT_FRAME", "1,3");
        ScopedEnv log("QUARNEL_FRAME_LOG", "1");
        host::PresenterConfig config = host::PresenterConfigFromEnvironment();
        EXPECT_EQ(config.screenshotFrames, (std::vector<long>{1, 3}));
        EXPECT_TRUE(config.frameLog);
        // An empty item between the commas discards the whole list, not only that item, and prints
        // a message containing "ignored".
        ScopedEnv bad("QUARNEL_SCREENSHOT_FRAME", "1,,3");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(host::PresenterConfigFromEnvironment().screenshotFrames.empty());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("ignored"), std::string::npos);
    }
    // "-N" goes in before the extension of the file name. The dot in the directory "/a.b" is not
    // taken as an extension.
    EXPECT_EQ(host::ScreenshotPathFor("/a.b/shot.png", 160), "/a.b/shot-160.png");
    EXPECT_EQ(host::ScreenshotPathFor("/a.b/shot", 7), "/a.b/shot-7") << "no extension";

    std::string path = testing::TempDir() + "quarnel_presenter_list.png";
    host::PresenterConfig config{host::VideoBackendKind::Headless, path, 0};
    config.screenshotFrames = {1, 3};
    config.frameLog = true;
    uint16_t white[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t black[4] = {0, 0, 0, 0};
    // The mode in use is saved and restored afterwards. Fixed mode counts from 0 in 15 ms steps,
    // which gives the log's ms values 0, 15 and 30.
    const host::ClockMode mode = host::CurrentClockMode();
    host::SetClockMode(host::ClockMode::Fixed);
    testing::internal::CaptureStderr();
    {
        host::Presenter p(config);
        p.Present(white, 2, 2, 4);
        host::ClockPass();
        p.Present(black, 2, 2, 4);
        host::ClockPass();
        p.Present(black, 2, 2, 4);
        EXPECT_TRUE(p.Shutdown());
    }
    std::string said = testing::internal::GetCapturedStderr();
    host::SetClockMode(mode);
    // An all-white frame logs luma 255.00 and an all-black one 0.00, each with two decimals.
    EXPECT_NE(said.find("frame 1 luma 255.00 ms 0\nframe 2 luma 0.00 ms 15\nframe 3 luma 0.00 ms 30\n"),
              std::string::npos)
        << said;
    for (long frame : {1L, 3L}) {
        std::ifstream in(host::ScreenshotPathFor(path, frame), std::ios::binary);
        std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(DecodePng(png).rgb[0], frame == 1 ? 255 : 0) << frame;
        std::remove(host::ScreenshotPathFor(path, frame).c_str());
    }
    // With a list, only the suffixed files such as ...-1.png and ...-3.png are written.
    EXPECT_FALSE(std::ifstream(path).good()) << "a list writes no picture at the path itself";
}
