/*
 * Tests the sky backdrop and cloud grid. It checks the camera-to-texture mapping directly, then
 * reads the drawing routines' output back from the frame's display list. The fixture reserves a
 * frame task and a picture buffer in console memory, begins a frame and empties every overlay
 * slot. Each test then fills only the slots it needs. TearDown empties the slots again and resets
 * the player count and cheat flags, which are globals the draws read. Every case calls
 * BeginGameFrame anew so that FirstVertices sees only that case's commands.
 */
#include "present/frame/screen_overlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "render/display_list.h"
#include "render/display_list_internal.h"
#include "render/gbi_builders.h"
#include "render/gbi_command.h"

namespace {

class ScreenOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Console memory is set up before anything is reserved, since the frame task and picture
        // below come out of it.
        ConsoleMemorySetup(0x80000);
        task_ = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "overlay frame"));
        picture_ = static_cast<uint8_t*>(console::RamReserve(kBackdropBytes, 16, "overlay picture"));
        AllocMatrixPool();
        BeginGameFrame(task_);
        // Clearing both tables keeps a picture left by another test from making a draw happen.
        for (int i = 0; i < kOverlaySlots; ++i)
            g_OverlayGraphics[i] = g_OverlayGridTextures[i] = nullptr;
        g_NumPlayers = 1;
        g_RaceCheatFlags = 0;
        // Value-initialised, so the eye and the remaining components are zero: the camera looks
        // along +x with y up, the level view of the mapping test's first case.
        camera_ = ViewCamera{};
        camera_.target[0] = 1.0f;
        camera_.up[1] = 1.0f;
    }
    void TearDown() override
    {
        for (int i = 0; i < kOverlaySlots; ++i)
            g_OverlayGraphics[i] = g_OverlayGridTextures[i] = nullptr;
        g_NumPlayers = 1;
        g_RaceCheatFlags = 0;
    }

    // The vertices of the first vertex load appended since the frame began.
    const Vtx* FirstVertices() const
    {
        // The opcode is the top byte of w0, and w1 of a vertex load is a console address, turned
        // back into a host pointer here; a frame with no vertex load gives nullptr.
        for (const GbiCommand* c = g_FrameListStart; c < g_DisplayListPtr; ++c)
            if (c->w0 >> 24 == G_VTX)
                return console::ToHostAs<Vtx>(c->w1);
        return nullptr;
    }

    FrameTask* task_ = nullptr;
    uint8_t* picture_ = nullptr;
    ViewCamera camera_{};
    // The fog colour handed to every draw as an RGB triple.
    const uint8_t fog_[3] = {150, 190, 230};
};

// Across the cases the mapping stays centred on s 2048 and t 640 while its spread changes. In the
// level case s spans 2048 and t 1024; at fov 150 they span 5120 and 2560, and at fov 180 they span
// -6144 and -3072.
TEST(BackdropMapping, FollowsTheHeadingPitchAndFieldOfView)
{
    const float eye[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    struct Case {
        const char* what;
        float target[3];
        float fov;
        int16_t s[4], t[4];
        int32_t alpha;
    };
    const Case cases[] = {
        // Level along +x: the heading is 64, the picture's rows 4 to 36.
        {"level", {1, 0, 0}, 60, {1024, 3072, 3072, 1024}, {128, 128, 1152, 1152}, 255},
        {"straight up", {0.1f, 1, 0}, 60, {0, 0, 0, 0}, {0, 0, 0, 0}, 255},
        {"straight down", {0.1f, -1, 0}, 60, {0, 0, 0, 0}, {1024, 1024, 1024, 1024}, 255},
        // 30 of 64 of the alpha, and the mapping spread 2.5 times.
        {"fov 150", {1, 0, 0}, 150, {-512, 4608, 4608, -512}, {-640, -640, 1920, 1920}, 119},
        // From 180 on the spread turns negative: the mapping mirrors.
        {"fov 180", {1, 0, 0}, 180, {5120, -1024, -1024, 5120}, {2176, 2176, -896, -896}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The eye is the origin and the incoming alpha 255; at fov 150 the result 119 is 255 * 30
        // / 64 = 119.5 cut down.
        const BackdropMapping m = MapBackdrop(eye, c.target, up, c.fov, 255);
        EXPECT_EQ(m.alpha, c.alpha);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m.s[i], c.s[i]) << i;
            EXPECT_EQ(m.t[i], c.t[i]) << i;
        }
    }
}

// Only slot 0 holds a picture, so slot 1 is empty. The negative slot and alpha still draw, as slot
// 0 at full alpha does. Three players, cheat bit 0x4 or alpha 0 each stop the backdrop.
TEST_F(ScreenOverlaysTest, TheBackdropIsDrawnOnlyWhereThePictureAndTheSettingsAllowIt)
{
    g_OverlayGraphics[0] = picture_;
    struct Case {
        const char* what;
        int32_t slot, alpha, players;
        uint32_t cheats;
        int32_t drawn;
    };
    const Case cases[] = {
        {"slot 0", 0, 255, 1, 0, 1},        {"negative slot and alpha", -1, -1, 2, 0, 1},
        {"three players", 0, 255, 3, 0, 0}, {"flat cheat", 0, 255, 1, 0x4, 0},
        {"alpha 0", 0, 0, 1, 0, 0},         {"empty slot", 1, 255, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case restarts the frame so the vertex search does not find an earlier case's
        // backdrop.
        BeginGameFrame(task_);
        g_NumPlayers = c.players;
        g_RaceCheatFlags = c.cheats;
        DrawOverlaySlot(c.slot, c.alpha, camera_, 60.0f, fog_, 0, 1);
        EXPECT_EQ(g_BackdropDrawn, c.drawn);
        // The backdrop's four corners, or the fill's rectangle with no vertices.
        const Vtx* v = FirstVertices();
        // A vertex load appears exactly when g_BackdropDrawn is 1; the undrawn path leaves none.
        ASSERT_EQ(v != nullptr, c.drawn == 1);
        if (v != nullptr) {
            EXPECT_EQ(v[2].x, 320);
        }
    }
}

TEST_F(ScreenOverlaysTest, TheCloudGridFadesToBlackAtItsRimAndHangsLowerWithoutABackdrop)
{
    g_OverlayGridTextures[0] = picture_;
    for (int32_t backdrop : {1, 0}) {
        BeginGameFrame(task_);
        // The flag is set by hand instead of drawing a backdrop, because the grid reads only the
        // flag to pick its height: 512 with a backdrop, 256 without.
        g_BackdropDrawn = backdrop;
        DrawOverlayGrid(0, 255, camera_, 60.0f, fog_, 0, 1);
        const Vtx* v = FirstVertices();
        ASSERT_NE(v, nullptr);
        // Quad (0, 0): its corner (-2048, -2048) on the rim, (-1024, -1024)
        // 1024 from the centre.
        EXPECT_EQ(v[0].x, -2048);
        EXPECT_EQ(v[0].rgba[0], 0);
        EXPECT_EQ(v[2].x, -1024);
        EXPECT_EQ(v[2].rgba[0], 255);
        EXPECT_EQ(v[1].t, 4096);
        EXPECT_EQ(v[0].y, backdrop ? 512 : 256);
    }
    // An empty slot or no alpha draws nothing.
    BeginGameFrame(task_);
    // Both calls share one frame, so neither the empty slot 1 nor alpha 0 may append a vertex
    // load.
    DrawOverlayGrid(1, 255, camera_, 60.0f, fog_, 0, 1);
    DrawOverlayGrid(0, 0, camera_, 60.0f, fog_, 0, 1);
    EXPECT_EQ(FirstVertices(), nullptr);
}

// Presets 2, 4 and 6 switch their colour modes on whatever their argument,
// so switching them "off" after the sky left the environment colour scaling
// the whole world drawn after it. The sky and the grid leave the modes off.
TEST_F(ScreenOverlaysTest, TheSkyAndTheGridLeaveTheColourModesOff)
{
    // Both tables get the picture so that both draws really run.
    g_OverlayGraphics[0] = g_OverlayGridTextures[0] = picture_;
    const struct {
        const char* what;
        void (*draw)(const ViewCamera&, const uint8_t*);
    } draws[] = {
        {"the backdrop",
         [](const ViewCamera& c, const uint8_t* f) { DrawOverlaySlot(0, 255, c, 60.0f, f, 0, 1); }},
        {"the cloud grid",
         [](const ViewCamera& c, const uint8_t* f) { DrawOverlayGrid(0, 255, c, 60.0f, f, 0, 1); }},
    };
    for (const auto& d : draws) {
        SCOPED_TRACE(d.what);
        BeginGameFrame(task_);
        d.draw(camera_, fog_);
        std::vector<GbiCommand> presets;
        // Only preset commands are kept, matched by the opcode of RenderPreset(0, 0), so replaying
        // them shows just the colour modes they leave behind.
        for (const GbiCommand* c = g_FrameListStart; c < g_DisplayListPtr; ++c)
            if (GbiCommandOpcode(*c) == GbiCommandOpcode(dl::RenderPreset(0, 0)))
                presets.push_back(*c);
        ASSERT_FALSE(presets.empty());
        // The run is ended like a real list and copied into console memory, where the frame's own
        // lists are built.
        presets.push_back(dl::End());
        auto* run = static_cast<GbiCommand*>(
            console::RamReserve(presets.size() * sizeof(GbiCommand), 16, "overlay presets"));
        std::copy(presets.begin(), presets.end(), run);
        // Resetting the preset state first means any mode left on was switched on by this run.
        g_Presets = PresetState{};
        RunDisplayList(run);
        EXPECT_FALSE(g_Presets.envColourMode);
        EXPECT_FALSE(g_Presets.primColourMode);
        EXPECT_FALSE(g_Presets.modulateMode);
    }
}

}  // namespace
