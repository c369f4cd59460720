#include "pc/command_line.h"
#include "pc/main_globals.h"
#include "pc/main_loop.h"
#include "pc/win_main.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

TEST(CommandLine, OptionsAreReadTokenByToken)
{
    const struct {
        const char* line;
        int32_t device;
        int32_t width;
        int32_t height;
        bool complaint;
    } cases[] = {
        {"-d1 -w800 -h600", 1, 800, 600, false},
        {"d1 w800 h600", 1, 800, 600, false},
        {"-d1-w800-h600", 1, 800, 600, false},  // a hyphen cuts as a space does
        {"w800h600", 0, 800, 480, false},       // reading stops after the first number
        {"", 0, 640, 480, false},
        {nullptr, 0, 640, 480, false},
        {"-h600 -h720 -x3", 0, 640, 720, false},  // the last wins; an unknown option is ignored
        {"-w+1024", 0, 1024, 480, false},
        {"-w100 -h600", 0, 640, 600, true},             // below 320 wide
        {"-w800 -h5000", 0, 800, 480, true},            // above 4320 high
        {"-w", 0, 640, 480, true},                      // no number
        {"-wide", 0, 640, 480, true},                   // no number
        {"-w99999999999999999999", 0, 640, 480, true},  // beyond any int
        {"-d99999999999999999999 -w320 -h240", 0, 320, 240, true},
        {"-w7680 -h4320", 0, 7680, 4320, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(null)");
        g_DeviceIndex = 0;
        testing::internal::CaptureStderr();
        ParseCommandLine(c.line);
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_DeviceIndex, c.device);
        EXPECT_EQ(g_DisplayWidth, c.width);
        EXPECT_EQ(g_DisplayHeight, c.height);
        EXPECT_EQ(!errors.empty(), c.complaint) << errors;
    }
}

TEST(FirstRunMarker, AMarkerSetsTheFlagAndIsDeleted)
{
    std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("quarnel-firstrun-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    setenv("QUARNEL_USER_DATA", (dir / "user").c_str(), 1);

    std::ofstream(kFirstRunMarker) << "x";
    CheckFirstRunMarker();
    EXPECT_EQ(g_FirstRun, 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / kFirstRunMarker));

    CheckFirstRunMarker();
    EXPECT_EQ(g_FirstRun, 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "user"));  // nothing to note
    std::filesystem::remove_all(dir);
}

TEST(FirstRunMarker, AMarkerThatCannotBeDeletedMakesOneFirstRunOnly)
{
    std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("quarnel-firstrun-kept-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    setenv("QUARNEL_USER_DATA", (dir / "user").c_str(), 1);

    // A marker that stays (a folder with something in it: even the superuser,
    // who may delete files from a read-only folder, cannot remove it).
    std::filesystem::create_directories(std::filesystem::path(kFirstRunMarker) / "x");
    CheckFirstRunMarker();
    EXPECT_EQ(g_FirstRun, 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "user" / kFirstRunOverNote));
    CheckFirstRunMarker();
    EXPECT_EQ(g_FirstRun, 0u);
    std::filesystem::remove_all(dir);
}

TEST(FrameTime, StepsFollowTheTimeBetweenPasses)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float frameTime;
        uint32_t inputMode;
        float expectedTime;
        int32_t step;
        int32_t centre;
    } cases[] = {
        {MeasureFrameTime(5000, 5000), 0, 1.0f, 4, 11},   // the same reading twice
        {MeasureFrameTime(5012, 5000), 1, 2.0f, 16, 22},  // 12 ms in a menu
        {MeasureFrameTime(5003, 5000), 0, 0.5f, 2, 5},    // a short pass
        {MeasureFrameTime(5001, 5000), 0, 1.0f / 6.0f, 0, 1},
        {kNaN, 0, 1.0f, 4, 11},
        {-3.0f, 1, 1.0f, 8, 11},
        {MeasureFrameTime(5000, 4000) * 1e30f, 0, 1e30f * 1000.0f / 6.0f, std::numeric_limits<int32_t>::max(),
         std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameTime);
        FrameSteps steps = ComputeFrameSteps(c.frameTime, c.inputMode);
        EXPECT_FLOAT_EQ(steps.frameTime, c.expectedTime);
        EXPECT_EQ(steps.stickStep, c.step);
        EXPECT_EQ(steps.centreStep, c.centre);
    }
}

TEST(FrameTime, ALongUptimeAndAWrappedClockKeepWholeMilliseconds)
{
    // A float clock past 2^24 ms (4.7 hours) can no longer tell 6 ms from 8.
    EXPECT_FLOAT_EQ(MeasureFrameTime(100'000'006u, 100'000'000u), 1.0f);
    EXPECT_FLOAT_EQ(MeasureFrameTime(4'000'000'006u, 4'000'000'000u), 1.0f);
    EXPECT_FLOAT_EQ(MeasureFrameTime(2u, 0xFFFFFFFCu), 1.0f);  // 49.7 days: the clock wraps
}

}  // namespace
