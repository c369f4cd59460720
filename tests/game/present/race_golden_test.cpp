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
#include "data/handle_heap.h"
#include "data/rom_image.h"
#include "data/view_layouts.h"
#include "frontend/game_data.h"
#include "frontend/quad_batch.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/hud/hud_captions.h"
#include "present/text/font.h"
#include "present/text/glyph_cache.h"
#include "race/bike_record.h"
#include "race/boot.h"
#include "race/cameras.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/viewports.h"
#include "render/display_globals.h"
#include "render/frame_depth_image.h"
#include "tests/data/data_dir.h"
#include "tests/golden/golden_frame.h"
#include "tests/host/opengl_or_skip.h"
#include "tests/render/gbi_rig.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"
#include "tools/testdata/track_file.h"
#include "weapons/bike_hits.h"
#include "weapons/shots.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "world/effects/rider_snapshot.h"
#include "world/objects/lens_flares.h"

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
    int32_t ticks;            // logic ticks run before the picture
    int32_t paused = 0;       // 1: the pause overlay fully up
    bool characters = false;  // every racer rides a rider character
    bool framed = false;      // every second tick precedes a frame, so the world objects move
    int32_t shotTicks = -1;  // when not -1: the followed bike fires a shot this many ticks before the picture
    float boost = 0.0f;      // the followed rider's boost when the picture is taken
    int32_t podium = 0;      // when not 0: the first rider finished in this place a second ago
    int32_t replaceTicks =
        -1;                // when not -1: the followed rider is put back this many ticks before the picture
    int32_t gameMode = 0;  // 1: a time trial against the course's ghost; 2: the challenge; 5: a placed start
    uint32_t cameraMode = 0;  // when not 0: the view films in this mode for the last 120 ticks
    int32_t track = 0;        // the odd tracks light their riders from a light tree
    // The computer rides the human riders' bikes, and the view follows the
    // second rider for the last 120 ticks, its race frames built (not
    // drawn), so the view learns whom it sees.
    bool cutToSecond = false;
    int32_t shownFrames = 0;  // when not 0: this many frames are drawn and shown before the picture, the
                              // lens flares tested against each one's depth image as the game does
    int32_t heldWeapon =
        -1;  // when not -1: each view's rider is handed this weapon 300 ticks before the picture
    int32_t emptyingHitTicks = -1;  // when not -1: the first rider takes a hit that empties its shield
                                    // this many ticks before the picture
};

class RaceGoldenTest : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override
    {
        const Shot& shot = GetParam();
        rig_ = std::make_unique<gbi::Rig>(shot.width, shot.height, true, OpenGl());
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
        g_GameMode = shot.gameMode;
        g_RecordIsGhost = shot.gameMode == 1 ? 1 : 0;
        g_SelectedTrack = shot.track;
        g_TrackVariant = 0;
        g_GameData.bikeCount = shot.gameMode == 1 ? 1 : 6;
        g_HumanCount = shot.humans;
        g_RaceLaps = 1;
        g_RaceCheatFlags = 0;
        for (int32_t i = 0; i < kRacerSlots && shot.characters; ++i)
            g_RacerProfiles[i]->bikeChoice = 13 + i;
        g_PickupsEnabled = shot.shotTicks >= 0 ? 1 : 0;
        g_ComputerRidesPlayers = shot.cutToSecond ? 1 : 0;
        // The shot that looks at the second rider shows the first one's name
        // tag: the race option a single race copies from the options page,
        // with names (1) rather than numbers.
        g_GameData.raceOption = shot.cutToSecond ? 1 : 0;
        // The program preloads the bike models before its first pass; the
        // ghost rides the course's own ghost bike from among them.
        if (shot.gameMode == 1)
            PreloadBikeModels();
        Send(kMsgSetUp);
        g_RandomState = RandomState{0x1234, 0x5678};
        ASSERT_EQ(g_RaceSetupFailed, 0);
        if (shot.gameMode == 2) {
            // No one at the pad: the computer rides the player's bike into the waves.
            g_Bikes[0].raceState = kRaceStateComputer;
            g_Bikes[0].skillFactor = 1.0f;
        }
        // The texts of the HUD's captions and the pause overlay.
        HandleHeapInit();
        LoadFont();
        ASSERT_EQ(LoadTextBank(0), 1u);
        KeepRaceTexts();
        AllocGlyphCache();
        AllocQuadBatch();
        // The console screen mode, as boot sets it; the renderer scales it
        // to the display.
        SetViewportScale(320, 240);
        if (shot.layout != g_ScreenLayout) {
            // The set-up shows one view; the split layouts look through the
            // cameras of the first riders, each rider moving its own (a view
            // whose rider has no camera stands where the fly-in began).
            g_ScreenLayout = shot.layout;
            SetViewLayout();
            const int views = shot.layout == kLayoutFourQuarters ? 4 : 2;
            g_NumViews = g_NumCameras = views;
            for (int v = 0; v < views; ++v) {
                g_ViewCameras[v] = g_ViewCameras[0];
                g_ViewCameras[v].followedBike = &g_Bikes[v];
                g_Bikes[v].camera = &g_ViewCameras[v];
            }
        }
        for (int32_t tick = 0; tick < shot.ticks; ++tick) {
            if (tick == shot.ticks - shot.shotTicks)
                FireShot(&g_Bikes[0], nullptr, 3, 0);
            if (tick == shot.ticks - shot.emptyingHitTicks) {
                float push[3] = {1.0f, 0.0f, 0.0f};
                ApplyBikeHitImpulse(&g_Bikes[0], push, 200.0f);
            }
            BikeRecord* followed = g_ViewCameras[0].followedBike;
            if (tick == shot.ticks - shot.replaceTicks && followed != nullptr) {
                followed->snapshotFlag = followed->snapshotState = 1;
                CreateRiderSnapshot(followed);
            }
            // With weapons about, the objects move on a frame every second
            // tick, and a frame built (not shown) before the last one gives
            // them the views they are seen in.
            if (shot.cutToSecond && tick == shot.ticks - 120) {
                g_Bikes[1].camera = &g_ViewCameras[0];
                g_Bikes[0].camera = nullptr;
                g_ViewCameras[0].followedBike = &g_Bikes[1];
                g_ViewCameras[0].cut = 1;
                // A view that has not seen the riders before.
                for (int32_t r = 0; r < kMaxBikes; ++r)
                    g_ViewCameras[0].markerShownTicks[r] = g_ViewCameras[0].markerHiddenTicks[r] = 0;
            }
            if (shot.cameraMode != 0 && tick == shot.ticks - 120)
                for (int32_t v = 0; v < g_NumViews; ++v)
                    g_ViewCameras[v].mode = shot.cameraMode;
            if (shot.heldWeapon >= 0 && tick == shot.ticks - 300)
                for (int32_t v = 0; v < g_NumViews; ++v) {
                    PreloadResourceList(shot.heldWeapon);
                    RequestWeapon(g_ViewCameras[v].followedBike, shot.heldWeapon);
                }
            const bool frame = shot.shotTicks >= 0 ? tick % 2 == 1 : shot.framed && tick % 2 == 0;
            Send(frame ? kMsgTickBeforeFrame : kMsgLogicTick);
            if ((shot.shotTicks >= 0 && tick == shot.ticks - 3) ||
                (shot.cutToSecond && frame && tick > shot.ticks - 120)) {
                BeginGameFrame(task_);
                Send(kMsgRender);
                // Each built frame gives its matrices back, as the frame's end does.
                if (shot.cutToSecond)
                    g_MatrixCount = 0;
            }
        }
    }

    // Frames drawn and shown as the game shows them: two ticks, the frame,
    // then the flares tested against its depth image.
    void ShowFrames(int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i) {
            Send(kMsgLogicTick);
            Send(kMsgTickBeforeFrame);
            BeginGameFrame(task_);
            Send(kMsgRender);
            // Closed as the game manager closes it, which starts the next
            // frame's matrices afresh.
            EndGameFrame();
            SettleFrameDepthImage(g_FrameDepthImageWanted != 0);
            rig_->FillDepth(1.0f);
            rig_->Run(task_->list);
            CaptureFrameDepthImage(rig_->zbuffer());
            TestLensFlareOcclusion(LastFrameDepthImage());
        }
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
        return golden::FromRgb565(shot.width, shot.height, rig_->Pixels());
    }

    // The pause overlay, the boost and the podium place the shot asks for.
    void Pose(const Shot& shot)
    {
        if (shot.paused) {
            g_RacePaused = 1;
            g_PauseFade = 255;
            g_PauseSelShown = 255;  // the second option lit
            g_PauseConfirmShown = 0;
        }
        if (shot.boost != 0.0f && g_ViewCameras[0].followedBike != nullptr)
            g_ViewCameras[0].followedBike->boostLevel = shot.boost;
        if (shot.podium > 0) {
            g_FinishOrder.count = 0;
            for (int32_t place = 1; place <= shot.podium; ++place)
                g_FinishOrder.entry[g_FinishOrder.count++] = {place == shot.podium ? 0 : 5,
                                                              g_FrameCounter - 60};
            g_Bikes[0].computerDriven = 1;
            g_Bikes[0].finishTime = g_FrameCounter - 60;
        }
    }

    virtual bool OpenGl() const { return false; }

    std::unique_ptr<gbi::Rig> rig_;
    FrameTask* task_ = nullptr;
    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_P(RaceGoldenTest, TheRaceLooksAsItDid)
{
    const Shot& shot = GetParam();
    RunTo(shot);
    ShowFrames(shot.shownFrames);
    if (shot.shownFrames > 0) {
        // The depth images hid a flare (the lamp behind the barrier) and
        // left others shining in full.
        int32_t hidden = 0, shining = 0;
        for (int32_t f = 0; f < g_NumLensFlares; ++f) {
            const FlareViewState& view = g_LensFlares[f]->views[0];
            hidden += view.inView && view.occluded && view.alpha == 0;
            shining += view.inView && !view.occluded && view.alpha == 255;
        }
        EXPECT_GE(hidden, 1);
        EXPECT_GE(shining, 1);
    }
    Pose(shot);
    if (shot.emptyingHitTicks >= 0) {
        // Knocked out by the hit and blown up 255 ticks on: out of the race.
        EXPECT_EQ(g_Bikes[0].raceState, kRaceStateOut);
        EXPECT_EQ(g_Bikes[0].finishMarker, 255);
    }
    golden::ExpectMatchesReference(Draw(), shot.name);
}

INSTANTIATE_TEST_SUITE_P(
    Shots, RaceGoldenTest,
    ::testing::Values(
        Shot{"race_start_640", 640, 480, 0, 0, 240}, Shot{"race_mid_640", 640, 480, 0, 0, 1500},
        Shot{"race_two_views_640", 640, 480, 1, 0, 900}, Shot{"race_mid_1920", 1920, 1080, 0, 0, 1500},
        Shot{"race_riders_start_640", 640, 480, 0, 0, 240, 0, true},
        Shot{"race_riders_mid_640", 640, 480, 0, 0, 1500, 0, true, true},
        Shot{"race_two_players_640", 640, 480, 1, 2, 1500}, Shot{"race_paused_640", 640, 480, 0, 0, 1500, 1},
        Shot{"race_track_objects_640", 640, 480, 0, 0, 1200, 0, false, true},
        Shot{"race_weapons_640", 640, 480, 0, 0, 900, 0, false, false, 8},
        Shot{"race_boost_640", 640, 480, 0, 0, 1500, 0, false, false, -1, 1.2f},
        Shot{"race_podium_badge_640", 640, 480, 1, 2, 1500, 0, false, false, -1, 0.0f, 1},
        Shot{"race_rider_put_back_640", 640, 480, 0, 0, 1200, 0, false, true, -1, 0.0f, 0, 3},
        Shot{"race_ghost_640", 640, 480, 0, 0, 796, 0, false, true, -1, 0.0f, 0, -1, 1},
        Shot{"race_challenge_640", 640, 480, 0, 0, 1100, 0, false, true, -1, 0.0f, 0, -1, 2},
        Shot{"race_trackside_640", 640, 480, 0, 0, 1500, 0, false, false, -1, 0.0f, 0, -1, 0, 4},
        Shot{"race_name_tags_640", 640, 480, 0, 2, 740, 0, false, true, -1, 0.0f, 0, -1, 0, 0, 1, true},
        Shot{"race_flare_behind_barrier_640", 640, 480, 0, 0, 880, 0, false, true, -1, 0.0f, 0, -1, 0, 0, 0,
             false, 20},
        Shot{"race_weapon_icon_640", 640, 480, 0, 0, 1200, 0, false, true, -1, 0.0f, 0, -1, 0, 1, 0, false, 0,
             30},
        Shot{"race_two_players_weapons_640", 640, 480, 1, 2, 1200, 0, false, true, -1, 0.0f, 0, -1, 0, 1, 0,
             false, 0, 25},
        Shot{"race_four_players_640", 640, 480, 3, 4, 1200, 0, false, true, -1, 0.0f, 0, -1, 0, 1, 0, false,
             0, 7},
        Shot{"race_bound_flame_640", 640, 480, 0, 0, 800, 0, false, true, -1, 0.0f, 0, -1, 0, 0, 2},
        Shot{"race_placed_scenery_640", 640, 480, 0, 0, 860, 0, false, true, -1, 0.0f, 0, -1, 0, 0, 5},
        // A placed start: the riders set off from where the course's start
        // records put them, each on the rider model of its bike choice, the
        // belts of their sides in the models' animated textures.
        Shot{"race_placed_start_640", 640, 480, 0, 0, 60, 0, false, true, -1, 0.0f, 0, -1, 5},
        // The start gantry through the countdown: the first lamp flickering
        // during the fly-in, then lamps 0 to 3 lit in turn, the grid's
        // markers in front of the riders.
        Shot{"race_gantry_100", 640, 480, 0, 0, 100}, Shot{"race_gantry_500", 640, 480, 0, 0, 500},
        Shot{"race_gantry_560", 640, 480, 0, 0, 560}, Shot{"race_gantry_620", 640, 480, 0, 0, 620},
        Shot{"race_gantry_700", 640, 480, 0, 0, 700},
        // The player's bike, left on the grid, blown up after a hit that
        // emptied its shield: the HUD gives way to the finish caption.
        Shot{"race_blown_up_640",
             640,
             480,
             0,
             1,
             1200,
             0,
             false,
             true,
             -1,
             0.0f,
             0,
             -1,
             0,
             0,
             0,
             false,
             0,
             -1,
             400},
        // The shaded course's flagged section past the line turns the fog
        // white.
        Shot{"race_shaded_640", 640, 480, 0, 0, 1200, 0, false, false, -1, 0.0f, 0, -1, 0, 0,
             testdata::kShadedTrack}),
    [](const ::testing::TestParamInfo<Shot>& shot) { return std::string(shot.param.name); });

// The same shots drawn by the OpenGL device look as the software device
// drew them: the references within a wider tolerance, with a few pixels
// of edges and filtering allowed beyond it.
class RaceGoldenOnOpenGl : public RaceGoldenTest {
protected:
    void SetUp() override
    {
        QUARNEL_OPENGL_OR_SKIP();
        if (golden::UpdateRequested())
            GTEST_SKIP() << "the references are the software device's";
        RaceGoldenTest::SetUp();
    }
    bool OpenGl() const override { return true; }
};

TEST_P(RaceGoldenOnOpenGl, TheRaceLooksAsOnTheSoftwareDevice)
{
    const Shot& shot = GetParam();
    RunTo(shot);
    Pose(shot);
    const size_t pixels = static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height);
    golden::ExpectMatchesReference(Draw(), shot.name, 32, pixels / 100);
}

INSTANTIATE_TEST_SUITE_P(Shots, RaceGoldenOnOpenGl,
                         ::testing::Values(Shot{"race_start_640", 640, 480, 0, 0, 240},
                                           Shot{"race_riders_start_640", 640, 480, 0, 0, 240, 0, true},
                                           Shot{"race_paused_640", 640, 480, 0, 0, 1500, 1}),
                         [](const ::testing::TestParamInfo<Shot>& shot) {
                             return std::string(shot.param.name);
                         });

}  // namespace
