#include <string>
#include <utility>
#include <vector>

#include "data/arena.h"
#include "present/frame/race_frame.h"
#include "present/hud/hud_captions.h"
#include "present/hud/hud_elements.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "tests/game/present/hud/hud_fixture.h"

namespace {

using HudCaptionsTest = HudFixture;

std::u16string Entry(int32_t i)
{
    return reinterpret_cast<const char16_t*>(g_CaptionLines[i]);
}

TEST_F(HudCaptionsTest, CaptionTextSplitsIntoPairsAndBlocks)
{
    InitArenas();
    const std::u16string text = u"One+a\nTwo\n\nThree\nFour\nFive\n\nLonely";
    SplitCaptionLines(reinterpret_cast<const uint16_t*>(text.c_str()));
    ASSERT_NE(g_CaptionLines, nullptr);
    // A two-line caption is a pair; three lines or more a block of four with
    // the last line on its own; a one-line caption pairs with an empty line.
    const std::u16string expected[] = {u"One a", u"Two", u"Three\nFour", u"", u"", u"Five", u"Lonely", u""};
    ASSERT_EQ(g_CaptionLineCount, 7);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(Entry(i), expected[i]) << i;
}

TEST_F(HudCaptionsTest, FinishCaptionKeepsClearOfTheScreenEdges)
{
    struct Case {
        int32_t x, y, w, h, cx, cy;
    };
    const Case cases[] = {
        {0, 0, 320, 240, 160, 120},
        {0, 0, 160, 120, 88, 66},
        {160, 120, 160, 120, 232, 174},
    };
    for (const Case& c : cases) {
        int32_t cx = 0, cy = 0;
        FinishCaptionCentre(c.x, c.y, c.w, c.h, &cx, &cy);
        EXPECT_EQ(cx, c.cx) << c.x << " " << c.y;
        EXPECT_EQ(cy, c.cy) << c.x << " " << c.y;
    }
}

TEST_F(HudCaptionsTest, WrongWayFadesInOverElevenFramesAndOutOverSixteen)
{
    int32_t fade = 0, frames = 0;
    for (; fade < 255; ++frames)
        fade = StepWrongWayFade(fade, true);
    EXPECT_EQ(frames, 11);
    for (frames = 0; fade > 0; ++frames)
        fade = StepWrongWayFade(fade, false);
    EXPECT_EQ(frames, 16);

    // Before tick 780 the fade starts again from nothing.
    g_WrongWayFade[0] = 200;
    g_FrameCounter = 700;
    g_Bikes[0].tracker.node[0] = g_Bikes[0].tracker.node[1] = -1;
    DrawWrongWayWarning(&g_Bikes[0], 160, 88);
    EXPECT_EQ(g_WrongWayFade[0], 0);
}

// A bike ridden against the course is warned unless its camera is held in
// the placed view: the bike's own flag says so, whatever mode its camera is
// in at the moment.
TEST_F(HudCaptionsTest, WrongWayFollowsTheBikesHeldCameraFlagNotTheCamerasMode)
{
    const struct {
        const char* what;
        int32_t forcedCamera;
        uint32_t cameraMode;
        float facing;
        int32_t fade;
    } cases[] = {
        {"backwards, camera in mode 2 without the flag", 0, 2, -1.0f, 24},
        {"backwards, flag set, camera in mode 0", 1, 0, -1.0f, 0},
        {"forwards", 0, 0, 1.0f, 0},
    };
    for (const auto& c : cases) {
        BikeRecord& bike = g_Bikes[0];
        g_ViewCameras[0].mode = c.cameraMode;
        bike.camera = &g_ViewCameras[0];
        bike.forcedCamera = c.forcedCamera;
        bike.tracker.node[0] = 0;
        bike.tracker.node[1] = -1;
        bike.tracker.forward[0][2] = 1.0f;
        bike.forward[2] = c.facing;
        g_WrongWayFade[0] = 0;
        DrawWrongWayWarning(&bike, 160, 88);
        EXPECT_EQ(g_WrongWayFade[0], c.fade) << c.what;
    }
}

// The warning's glyph quads take their depth from the screen projection and
// are drawn depth-tested; the rider the view follows stands nearer, and cut
// letters out of the warning's middle. The warning is printed at a constant
// depth nearer than the view, and the depth is let go after it.
// The warning is printed between the premultiplied alpha's on and off, then
// the opaque preset, at the depth its glyphs are given: no depth of its own.
TEST_F(HudCaptionsTest, WrongWayIsPrintedBetweenItsPresetsAtItsGlyphsDepth)
{
    g_FrameCounter = 1000;
    g_WrongWayFade[0] = 255;
    BikeRecord& bike = g_Bikes[0];
    bike.camera = nullptr;
    bike.tracker.node[0] = 0;
    bike.tracker.node[1] = -1;
    bike.tracker.forward[0][2] = 1.0f;
    bike.forward[2] = -1.0f;
    DrawWrongWayWarning(&bike, 160, 88);
    std::vector<std::pair<uint32_t, uint32_t>> presets;  // preset, argument, in order
    for (const GbiCommand& c : Written())
        if (GbiCommandOpcode(c) == G_RENDERPRESET)
            presets.emplace_back(c.w1, c.w0 & 0xFF);
    ASSERT_GE(presets.size(), 3u);
    EXPECT_EQ(presets.front(), std::make_pair(uint32_t{kPresetPremultiply}, 1u));
    EXPECT_EQ(presets[presets.size() - 2], std::make_pair(uint32_t{kPresetPremultiply}, 0u));
    EXPECT_EQ(presets.back(), std::make_pair(uint32_t{kPresetOpaque}, 1u));
    for (const auto& [preset, argument] : presets)
        EXPECT_NE(preset, uint32_t{kPresetConstantDepth}) << "a depth of the warning's own";
}

TEST_F(HudCaptionsTest, PauseOptionColourBrightensWithItsLight)
{
    EXPECT_EQ(PauseOptionColour(0), 170u | 169u << 8 | 169u << 16);
    EXPECT_EQ(PauseOptionColour(255), 0u | 254u << 8 | 254u << 16);
    EXPECT_EQ(PauseOptionColour(128), 85u | 211u << 8 | 211u << 16);
}

// The pause disc flies in from the eye as the overlay rises and comes to
// rest on the screen plane at full level, where its texts have their own
// size; with the level itself as the flight the paused menu sat 18 times too
// large and off the screen.
TEST_F(HudCaptionsTest, ThePauseDiscRestsOnTheScreenPlaneAtFullLevel)
{
    AllocMatrixPool();
    g_RacePaused = 0;
    const struct {
        int32_t level;
        float z;
    } cases[] = {{255, 0.0f}, {0, -384.0f}};
    for (const auto& c : cases) {
        g_ScreenOverlayLevel = c.level;
        g_MatrixCount = 0;
        Rewind();
        DrawScreenOverlay();
        ASSERT_EQ(g_MatrixCount, 1) << c.level;
        EXPECT_NEAR(g_MatrixPool[0].parity[g_FrameParity].m[14], c.z, 1e-3) << c.level;
    }
    g_ScreenOverlayLevel = 0;
}

}  // namespace
