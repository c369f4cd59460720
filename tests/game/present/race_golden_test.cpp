// Golden frames of a race: the synthetic course set up and run through the
// race thread's own messages, each picture built by the race frame and drawn
// by the display-list interpreter and rasteriser.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/random.h"
#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "data/view_layouts.h"
#include "frontend/game_data.h"
#include "present/frame/race_frame.h"
#include "race/bike_record.h"
#include "race/boot.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/race.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/viewports.h"
#include "render/display_globals.h"
#include "tests/data/data_dir.h"
#include "tests/golden/golden_frame.h"
#include "tests/render/gbi_rig.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"

namespace {

void Send(int32_t code)
{
    SendRaceMessage(code);
}

struct Shot {
    const char* name;
    int width, height;
    int32_t layout;
    int32_t humans;
    int32_t ticks;  // logic ticks run before the picture
    float boost;    // the followed rider's boost when the picture is taken
};

class RaceGoldenTest : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override
    {
        const Shot& shot = GetParam();
        rig_ = std::make_unique<gbi::Rig>(shot.width, shot.height);
        ASSERT_TRUE(StartRaceThreadForTest());
        AllocMatrixPool();
        g_SecondMatrixPool = nullptr;
        task_ = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "golden race frame"));
    }

    void TearDown() override
    {
        // The large screens' buffers leave console memory as the next test
        // expects to find it.
        rig_.reset();
        console::RamInit();
    }

    // Sets up a race on track 0 with the shot's layout and runs it.
    void RunTo(const Shot& shot)
    {
        g_GameMode = 0;
        g_SelectedTrack = 0;
        g_TrackVariant = 0;
        g_GameData.bikeCount = 6;
        g_HumanCount = shot.humans;
        g_RaceLaps = 1;
        g_RaceCheatFlags = 0;
        Send(kMsgSetUp);
        g_RandomState = RandomState{0x1234, 0x5678};
        ASSERT_EQ(g_RaceSetupFailed, 0);
        // The console screen mode, as boot sets it; the renderer scales it
        // to the display.
        SetViewportScale(320, 240);
        if (shot.layout != g_ScreenLayout) {
            // The set-up shows one view; the split layouts look through the
            // cameras of the first riders.
            g_ScreenLayout = shot.layout;
            SetViewLayout();
            g_NumViews = g_NumCameras = 2;
            for (int v = 0; v < 2; ++v) {
                g_ViewCameras[v] = g_ViewCameras[0];
                g_ViewCameras[v].followedBike = &g_Bikes[v];
            }
        }
        for (int32_t tick = 0; tick < shot.ticks; ++tick)
            Send(kMsgLogicTick);
    }

    golden::Picture Draw()
    {
        const Shot& shot = GetParam();
        rig_->Fill(0);
        rig_->FillDepth(1.0f);
        BeginGameFrame(task_);
        Send(kMsgRender);
        AppendGbi({0xB8000000, 0});
        rig_->Run(task_->list);
        golden::Picture picture{shot.width, shot.height, {}};
        for (uint16_t p : rig_->Pixels()) {
            const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            picture.rgb.push_back(static_cast<uint8_t>((r * 255 + 15) / 31));
            picture.rgb.push_back(static_cast<uint8_t>((g * 255 + 31) / 63));
            picture.rgb.push_back(static_cast<uint8_t>((b * 255 + 15) / 31));
        }
        return picture;
    }

    std::unique_ptr<gbi::Rig> rig_;
    FrameTask* task_ = nullptr;
    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_P(RaceGoldenTest, TheRaceLooksAsItDid)
{
    const Shot& shot = GetParam();
    RunTo(shot);
    if (shot.boost != 0.0f && g_ViewCameras[0].followedBike != nullptr)
        g_ViewCameras[0].followedBike->boostLevel = shot.boost;
    golden::ExpectMatchesReference(Draw(), shot.name);
}

INSTANTIATE_TEST_SUITE_P(Shots, RaceGoldenTest,
                         ::testing::Values(Shot{"race_start_640", 640, 480, 0, 0, 240, 0},
                                           Shot{"race_mid_640", 640, 480, 0, 0, 1500, 0},
                                           Shot{"race_two_views_640", 640, 480, 1, 0, 900, 0},
                                           Shot{"race_mid_1920", 1920, 1080, 0, 0, 1500, 0},
                                           Shot{"race_boost_640", 640, 480, 0, 0, 1500, 1.2f}),
                         [](const ::testing::TestParamInfo<Shot>& shot) {
                             return std::string(shot.param.name);
                         });

}  // namespace
