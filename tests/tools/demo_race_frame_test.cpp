// The race-frame benchmark's picture is the program's: one frame of the
// attract race drawn on the benchmark's device and by the scene render on
// the program's own window object gives the same pixels, fogged, filtered
// and colour-keyed as the game draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

#include "host/raster.h"
#include "render/scene_lists.h"
#include "tests/data/data_dir.h"
#include "tests/render/driver_fixture.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/demo_race_frame.h"

namespace {

class DemoRaceFrameTest : public WindowedDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartRaceThreadForTest());
        ASSERT_TRUE(rig::StartDemoRace(600));
    }

    void TearDown() override
    {
        ReleaseAllTextures();
        WindowedDeviceTest::TearDown();
        console::RamInit();
    }

    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_F(DemoRaceFrameTest, TheBenchmarksFrameIsTheScenesFrame)
{
    std::vector<uint16_t> bench;
    GbiCommand* list = nullptr;
    host::raster::TakePixelCounts();
    {
        rig::DemoRaceDevice device;
        ASSERT_EQ(device.Open(640, 480), nullptr);
        device.Build();
        device.DrawInScene();
        bench = rig::Device::Read<uint16_t>(device.device().back);
        list = device.list();
    }
    const host::raster::PixelCounts counts = host::raster::TakePixelCounts();
    // Filtered keyed texels are drawn: the frame was drawn with the scene's
    // filtering and keying.
    EXPECT_GT(counts.keyedFiltered, 0);
    EXPECT_GT(counts.spans, 640 * 480);

    // The same list through the program's window object and scene.
    OpenWindow("DemoRaceFrame", DefWindowProcA);
    ASSERT_EQ(object_->Create(window_, nullptr, 0, 0, 0, 0, nullptr, true), S_OK);
    scene_ = std::make_unique<D3DScene>();
    ASSERT_EQ(object_->AttachScene(scene_.get()), S_OK);
    g_FrameDisplayList = list;
    ASSERT_EQ(scene_->Render(), S_OK);
    const std::vector<uint16_t> program = rig::Device::Read<uint16_t>(object_->backBuffer);
    g_FrameDisplayList = nullptr;

    ASSERT_EQ(bench.size(), program.size());
    const auto differing = std::mismatch(bench.begin(), bench.end(), program.begin());
    EXPECT_TRUE(differing.first == bench.end())
        << "first differing pixel at " << (differing.first - bench.begin());
    // A picture, not an empty screen: many colours (the sky is still dark
    // this early in the race).
    std::vector<uint16_t> colours = bench;
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 100);
}

// The least of `runs` timings of `draw`, in milliseconds.
template <class Draw> double LeastMs(int runs, Draw&& draw)
{
    double least = 1e30;
    for (int i = 0; i < runs; ++i) {
        // The calling thread's own processor time: one drawing thread does
        // all the work, and time spent waiting for a busy machine's cores
        // does not count.
        timespec start{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        draw();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        const double took = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) * 1e-6;
        least = std::min(least, took);
    }
    return least;
}

// What the benchmark times is what the program spends: one list drawn and
// presented on the benchmark's device and by the program's own frame step
// (the scene render and the flip) costs the same within 10%. Timed on one
// thread, blocks of each in turn, the least of each kept, so a busy
// machine slows both alike; a round outside the margin is measured again.
TEST_F(DemoRaceFrameTest, TheBenchmarksFrameCostsWhatTheProgramsFrameCosts)
{
    host::raster::SetThreadCount(1);
    constexpr int kRounds = 3, kRuns = 4;
    GbiCommand* list = nullptr;
    OpenWindow("DemoRaceFrameCost", DefWindowProcA);
    ASSERT_EQ(object_->Create(window_, nullptr, 0, 0, 0, 0, nullptr, true), S_OK);
    scene_ = std::make_unique<D3DScene>();
    ASSERT_EQ(object_->AttachScene(scene_.get()), S_OK);
    auto programFrame = [&] {
        g_FrameDisplayList = list;
        ASSERT_EQ(object_->DrawFrame(), S_OK);
    };
    double ratio = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        double bench = 1e30, program = 1e30;
        for (int round = 0; round < kRounds; ++round) {
            {
                rig::DemoRaceDevice device;
                ASSERT_EQ(device.Open(640, 480), nullptr);
                if (list == nullptr) {
                    device.Build();
                    list = device.list();
                }
                device.Draw();  // its textures converted first
                bench = std::min(bench, LeastMs(kRuns, [&device] { device.Draw(); }));
            }
            programFrame();
            program = std::min(program, LeastMs(kRuns, programFrame));
        }
        ratio = bench / program;
        if (ratio > 0.9 && ratio < 1.1)
            break;
    }
    EXPECT_GT(ratio, 0.9);
    EXPECT_LT(ratio, 1.1);
}

}  // namespace
