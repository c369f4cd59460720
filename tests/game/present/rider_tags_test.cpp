// The name tags over the other human riders.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "common/float_matrix.h"
#include "data/view_layouts.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/start_sequence.h"
#include "race/viewports.h"
#include "render/gbi_builders.h"
#include "tests/game/present/text_fixture.h"

namespace {

class RiderTagsTest : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        Arrange();
    }

    // Two humans ahead of the camera, which follows the first, a computer
    // rider behind them and a human who has finished, its bike now driven by
    // the computer, further on.
    void Arrange()
    {
        g_GameMode = 0;
        g_GameData.raceOption = 1;
        g_PlacedStartMode = 0;
        g_ScreenLayout = 0;
        SetViewLayout();
        g_NumBikes = kRiders;
        for (int32_t i = 0; i < kRiders; ++i) {
            g_Bikes[i] = BikeRecord{};
            g_Bikes[i].playerIndex = i;
            g_Bikes[i].raceState = kRaceStateHuman;
            g_Bikes[i].up[1] = 1.0f;
            g_Bikes[i].position[2] = 600.0f + 200.0f * static_cast<float>(i);
            profiles_[i] = ProfileRecord{};
            std::snprintf(profiles_[i].name, sizeof profiles_[i].name, "Rider%d", i);
            g_RacerProfiles[i] = &profiles_[i];
        }
        g_Bikes[2].raceState = kRaceStateComputer;
        g_Bikes[3].computerDriven = 1;
        ViewCamera& cam = g_ViewCameras[0];
        cam = ViewCamera{};
        cam.followedBike = &g_Bikes[0];
        cam.target[2] = 1.0f;
        cam.up[1] = 1.0f;
        Mtx look, perspective;
        uint16_t norm = 0;
        MatLookAt(&look, 0, 0, 0, 0, 0, 1, 0, 1, 0);
        MatPerspective(&perspective, &norm, 60.0f, 4.0f / 3.0f, 40.0f, 6000.0f, 0.2f);
        MatCatL(&look, &perspective, &cam.viewProjection[g_FrameParity]);
        for (uint8_t& fade : cam.markerFade)
            fade = 192;
    }

    // The depths the tags were printed at (one per tag).
    std::vector<uint32_t> TagDepths() const
    {
        std::vector<uint32_t> depths;
        for (const GbiCommand& c : WrittenAtFramePointer())
            if (c.w0 >> 24 == G_SETPRIMDEPTH)
                depths.push_back(c.w1 >> 16);
        return depths;
    }

    static constexpr int32_t kRiders = 4;
    ProfileRecord profiles_[kRiders];
};

TEST_F(RiderTagsTest, OnlyTheOtherRidersInSightGetATagAndTheCameraLearnsHowNearTheyAre)
{
    DrawRiderTags(0);
    const ViewCamera& cam = g_ViewCameras[0];
    // The camera's own rider and the finished human, whose bike the computer
    // drives, are never marked; the other human and the computer rider, near,
    // have the near byte alone (the one a tag starts by).
    for (int32_t i : {0, 3})
        EXPECT_EQ(cam.markerFlagA[i] | cam.markerFlagB[i], 0) << i;
    for (int32_t i : {1, 2}) {
        EXPECT_EQ(cam.markerFlagA[i], 0) << i;
        EXPECT_EQ(cam.markerFlagB[i], 1) << i;
    }
    std::vector<uint32_t> depths = TagDepths();
    ASSERT_EQ(depths.size(), 2u);
    for (uint32_t depth : depths) {
        EXPECT_GT(depth, 0u);
        EXPECT_LT(depth, 32767u);
    }

    struct {
        const char* what;
        void (*change)();
        uint8_t far, near;
        size_t tags;
    } cases[] = {
        {"behind the eye", [] { g_Bikes[1].position[2] = -500.0f; }, 0, 0, 0},
        {"far off to the side", [] { g_Bikes[1].position[0] = 5000.0f; }, 0, 0, 0},
        {"seen but not yet faded in", [] { g_ViewCameras[0].markerFade[1] = 0; }, 0, 1, 0},
        {"hidden by its own fade", [] { g_Bikes[1].fadeLevel = 255; }, 0, 1, 0},
        {"seen far off", [] { g_Bikes[1].position[2] = 3000.0f; }, 1, 0, 1},
        {"beyond the far depth", [] { g_Bikes[1].position[2] = 5990.0f; }, 0, 0, 1},
        {"in the challenge", [] { g_GameMode = 2; }, 1, 1, 0},
    };
    for (const auto& c : cases) {
        Arrange();
        g_NumBikes = 2;
        g_ViewCameras[0].markerFlagA[1] = g_ViewCameras[0].markerFlagB[1] = 1;
        c.change();
        Rewind();
        DrawRiderTags(0);
        EXPECT_EQ(g_ViewCameras[0].markerFlagA[1], c.far) << c.what;
        EXPECT_EQ(g_ViewCameras[0].markerFlagB[1], c.near) << c.what;
        EXPECT_EQ(TagDepths().size(), c.tags) << c.what;
    }
}

// The race option decides whether a near rider may start a tag and what the
// tag says: none at 0, the name at 1, the player number at 2.
TEST_F(RiderTagsTest, TheRaceOptionStartsTheTagsAndChoosesNameOrNumber)
{
    struct {
        int32_t option;
        uint8_t far, near;
        size_t glyphs;  // "Rider1", or "2" for the second player
    } cases[] = {{0, 1, 0, 6}, {1, 0, 1, 6}, {2, 0, 1, 1}};
    for (const auto& c : cases) {
        Arrange();
        g_NumBikes = 2;
        g_GameData.raceOption = c.option;
        Rewind();
        DrawRiderTags(0);
        EXPECT_EQ(g_ViewCameras[0].markerFlagA[1], c.far) << c.option;
        EXPECT_EQ(g_ViewCameras[0].markerFlagB[1], c.near) << c.option;
        EXPECT_EQ(CountOpcode(WrittenAtFramePointer(), G_TEXRECT), c.glyphs) << c.option;
    }
}

// A rider comes into sight near after being out of it for the 300 ticks that
// reset its tag: the camera's marker ageing starts the tag and fades it in.
// Had the tag pass set both bytes for a near rider, as it does for one seen
// far off, the camera would count it unseen and no tag would ever start.
TEST_F(RiderTagsTest, ARiderSeenNearAfterAnAbsenceFadesItsTagIn)
{
    g_NumBikes = 2;
    g_StartSequenceState = 0;
    ViewCamera& cam = g_ViewCameras[0];
    cam.markerShownTicks[1] = 0xFFFF;  // as placement leaves it
    cam.markerHiddenTicks[1] = 0;
    cam.markerFade[1] = 0;
    g_Bikes[1].position[2] = -500.0f;  // behind the eye
    for (int32_t tick = 0; tick < 300; ++tick) {
        Rewind();
        DrawRiderTags(0);
        UpdateRiderMarkers(&cam);
    }
    EXPECT_EQ(cam.markerFade[1], 0);
    g_Bikes[1].position[2] = 800.0f;
    for (int32_t tick = 0; tick < 12; ++tick) {
        Rewind();
        DrawRiderTags(0);
        UpdateRiderMarkers(&cam);
    }
    EXPECT_EQ(cam.markerFade[1], 192);
    Rewind();
    DrawRiderTags(0);
    EXPECT_EQ(TagDepths().size(), 1u);
}

}  // namespace
