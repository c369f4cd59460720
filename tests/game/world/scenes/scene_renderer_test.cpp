#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/frame/screen_overlays.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "world/scenes/keyframe_player.h"
#include "world/scenes/scene_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "render/display_list_internal.h"
#include "render/gbi_builders.h"
#include "world/scenes/animated_scenes.h"

namespace {

TEST(SceneRendererTest, LightsShineSteadilyBlinkOrPulse)
{
    struct Case {
        float value;
        uint32_t key;
        float roll;
        float expected;
    };
    const Case cases[] = {
        {1.0f, 0, 0, 1.0f},      {1.0f, 77, 0, 1.0f},      // steady
        {2.0f, 10, 0, 1.0f},     {2.0f, 30, 0, 0.0f},      // sin(20/16) > 0, sin(60/16) < 0
        {2.0f, 30, 90.0f, 0.0f}, {2.0f, 0, -22.5f, 0.0f},  // roll shifts the phase by 2 roll / 90 pi
        {0.5f, 0, 0, 0.5f},      {0.5f, 4, 22.5f, 0.5f},   // sin(0.5 + pi / 2)...
        {0.0f, 10, 0, 0.0f},     {-1.0f, 10, 0, 0.0f},     // no division by zero: dark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " key " << c.key << " roll " << c.roll);
        const float k = SceneLightPulse(c.value, c.key, c.roll);
        if (c.value == 0.5f && c.key == 4)
            EXPECT_NEAR(k, (std::sin(0.5f + 3.14159265f / 2) + 1) / 2, 1e-5f);
        else
            EXPECT_NEAR(k, c.expected, 1e-5f);
    }
}

TEST(SceneRendererTest, TheFogWordSpansFromTheCameraParameter)
{
    // f = 996 - depth; multiplier 128000 / (1000 - f), offset (500 - f) * 256 / (1000 - f).
    EXPECT_EQ(SceneFogWord(0), (32000u << 16) | (static_cast<uint32_t>(-31744) & 0xFFFF));
    EXPECT_EQ(SceneFogWord(255), (494u << 16) | (static_cast<uint32_t>(-238) & 0xFFFF));
}

class ScenePlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        channel_ = AnimChannel{};
        const float p[3] = {10, 20, 30}, d[3] = {0, 1, 0}, u[3] = {0, 0, 1};
        for (int i = 0; i < 3; ++i) {
            channel_.position[i] = p[i];
            channel_.direction[i] = d[i];
            channel_.up[i] = u[i];
        }
        g_SceneTrackMode = 0;
        g_MirrorTrack = 0;
        g_SceneView = &view_;
        view_.eye[0] = 100;
    }
    void TearDown() override
    {
        g_SceneTrackMode = 0;
        g_MirrorTrack = 0;
        g_SceneView = nullptr;
    }

    static void ExpectRows(const Mtx& m, const std::array<float, 16>& rows)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m.m[i], rows[i], 1e-5f) << "element " << i;
    }

    AnimChannel channel_{};
    ViewCamera view_{};
};

TEST_F(ScenePlacementTest, SceneModeRows)
{
    Mtx m;
    ASSERT_TRUE(ScenePlacement(channel_, 2.0f, &m));
    // side = d x u = (1, 0, 0); rows (v.x s, -v.y s, v.z s); translation (-x, y, -z).
    ExpectRows(m, {2, 0, 0, 0, 0, 0, 2, 0, 0, -2, 0, 0, -10, 20, -30, 1});
}

TEST_F(ScenePlacementTest, TrackModeOffsetsMirrorsAndCulls)
{
    g_SceneTrackMode = 1;
    g_SceneOrigin[0] = 1;
    g_SceneOrigin[1] = 2;
    g_SceneOrigin[2] = 3;
    g_SceneFarLimit = 100;
    Mtx m;
    ASSERT_TRUE(ScenePlacement(channel_, 1.0f, &m));
    // y and z exchanged: d = (0, 0, 1) and u = (0, 1, 0) after the rows' sign.
    ExpectRows(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 11, 32, 23, 1});

    g_MirrorTrack = 1;
    g_SceneFarLimit = 1000;
    channel_.direction[0] = 1;
    channel_.direction[1] = 0;
    ASSERT_TRUE(ScenePlacement(channel_, 1.0f, &m));
    // x reflected about the eye (-2 eye.x - x) and the direction's x negated.
    ExpectRows(m, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, -211, 32, 23, 1});
    channel_.direction[0] = 0;
    channel_.direction[1] = 1;

    g_MirrorTrack = 0;
    g_SceneFarLimit = 40;  // |(11, 32, 23)| is about 40.9
    EXPECT_FALSE(ScenePlacement(channel_, 1.0f, &m));
}

// The overlay channel draws the slot's backdrop and the grid behind the scene
// in the camera's fog colour, faded by the channel; parameters 1 and 3 at 255
// leave each out.
TEST(SceneRendererTest, AnOverlayChannelDrawsTheBackdropAndTheGridInTheCameraFog)
{
    ConsoleMemorySetup(0x80000);
    auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "frame"));
    AllocMatrixPool();
    g_OverlayGraphics[0] = static_cast<uint8_t*>(console::RamReserve(kBackdropBytes, 16, "sky"));
    g_OverlayGridTextures[0] = static_cast<uint8_t*>(console::RamReserve(kGridBytes, 16, "grid"));
    g_NumPlayers = 1;
    g_RaceCheatFlags = 0;
    AnimChannel camera{};
    camera.type = 1;
    camera.value = 1.0f;
    const uint8_t fog[4] = {10, 20, 30, 0};
    std::copy(fog, fog + 4, camera.params);
    camera.direction[1] = 1.0f;
    camera.up[2] = 1.0f;
    AnimInstance instance{};
    struct {
        std::array<uint8_t, 4> params;
        bool backdrop, grid;
    } cases[] = {
        {{0, 55, 0, 0}, true, true}, {{0, 255, 0, 0}, false, true}, {{0xFF, 55, 0, 255}, true, false}};
    for (const auto& c : cases) {
        BeginGameFrame(task);
        g_MatrixCount = 0;
        g_BackdropDrawn = 0;
        AnimChannel overlay{};
        overlay.type = 11;
        overlay.value = 0.5f;
        std::copy(c.params.begin(), c.params.end(), overlay.params);
        AnimChannel* list[] = {&camera, &overlay};
        GbiCommand* from = g_DisplayListPtr;
        SceneRender(&instance, list, 2);
        auto has = [&](GbiCommand wanted) {
            for (GbiCommand* k = from; k < g_DisplayListPtr; ++k)
                if (k->w0 == wanted.w0 && k->w1 == wanted.w1)
                    return true;
            return false;
        };
        // (255 - 55) × 0.5 = 100 of alpha; depth compared, not cleared.
        EXPECT_EQ(has(dl::SetPrimColor(0x0A141E64)), c.backdrop);
        EXPECT_EQ(has(dl::RenderMode(0x00552210)), c.backdrop);
        EXPECT_EQ(has(dl::SetPrimColor(0x0A141EFF)), c.grid);
        EXPECT_EQ(has(dl::RenderMode(c.backdrop ? 0x0C184A50 : 0x0C192210)), c.grid);
        // The scene's own state comes back after the layers.
        EXPECT_TRUE(has(dl::Matrix(console::ToConsole(g_SceneViewMatrix), kMtxProjection | kMtxLoad)));
    }
    g_OverlayGraphics[0] = nullptr;
    g_OverlayGridTextures[0] = nullptr;
    g_SceneView = nullptr;
}

// A bank-list channel turns the primitive-colour and modulate modes on for
// its lists; with none to draw (faded out, or no bank loaded) it leaves them
// off all the same, for the channels after it.
TEST(SceneRendererTest, ABankListChannelWithNothingToDrawLeavesItsColourModesOff)
{
    ConsoleMemorySetup(0x80000);
    auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "frame"));
    auto* presets = static_cast<GbiCommand*>(console::RamReserve(64 * sizeof(GbiCommand), 16, "presets"));
    AllocMatrixPool();
    g_NumPlayers = 1;
    AnimChannel camera{};
    camera.type = 1;
    camera.value = 1.0f;
    camera.direction[1] = 1.0f;
    camera.up[2] = 1.0f;
    AnimInstance instance{};
    ASSERT_EQ(g_SceneResources.bank, nullptr);
    struct {
        int32_t type;
        float value;
    } cases[] = {{43, 1.0f}, {44, 1.0f}, {50, 2.0f}};
    for (const auto& c : cases) {
        BeginGameFrame(task);
        g_MatrixCount = 0;
        AnimChannel bankList{};
        bankList.type = c.type;
        bankList.value = c.value;
        AnimChannel* list[] = {&camera, &bankList};
        GbiCommand* from = g_DisplayListPtr;
        SceneRender(&instance, list, 2);
        GbiCommand* out = presets;
        for (const GbiCommand* k = from; k < g_DisplayListPtr && out < presets + 63; ++k)
            if (GbiCommandOpcode(*k) == GbiCommandOpcode(dl::RenderPreset(0, 0)))
                *out++ = *k;
        *out = dl::End();
        g_Presets = PresetState{};
        RunDisplayList(presets);
        EXPECT_FALSE(g_Presets.primColourMode || g_Presets.modulateMode || g_Presets.envColourMode)
            << "type " << c.type << " at " << c.value;
    }
    g_SceneView = nullptr;
}

}  // namespace
