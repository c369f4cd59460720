// The waving surface: the fixed left edge, the travel time of a disturbance,
// the wind-down, and golden frames of a flag at two moments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frontend/waving_surface.h"
#include "tests/game/frontend/front_end_frame.h"

namespace {

// The fixture initialises the wave with false before each test and frees it afterwards. Draw
// returns the vertices that were just drawn.
class WavingSurfaceTest : public FrontEndFrameTest {
protected:
    void SetUp() override
    {
        FrontEndFrameTest::SetUp();
        WaveInit(&wave_, false);
        // Every test steps or draws the wave, so it stops here if WaveInit gave no vertex buffer.
        ASSERT_NE(wave_.vertices, nullptr);
    }
    void TearDown() override { WaveFree(&wave_); }

    // Draws the current frame half and gives its vertices.
    const Vtx* Draw()
    {
        Rewind();
        WaveDraw(&wave_, &dl, 255, 0xFFFFFFFF);
        // The vertex buffer holds two halves of kWaveVertices each. The low bit of g_FrameParity
        // picks the half that matches the current frame.
        return wave_.vertices + (g_FrameParity & 1) * kWaveVertices;
    }

    // A three-band flag, 32 x 20.
    void UseFlagPicture()
    {
        constexpr uint32_t w = 32, h = 20;
        // 32 * 20 texels at 2 bytes each is 1280 bytes, 16-byte aligned.
        auto* texels = static_cast<uint16_t*>(console::RamReserve(w * h * 2, 16, "flag"));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // x * 3 / 32 splits the columns into three bands: 0..10 are band 0, 11..21 band 1,
                // and 22..31 band 2. The top and bottom rows use 0x0001 instead.
                const uint32_t band = x * 3 / w;
                const uint16_t colours[3] = {0x0845 | 0x1F << 1, 0xFFFF, 0xF801};
                texels[y * w + x] = (y == 0 || y == h - 1) ? 0x0001 : colours[band];
            }
        // A two-command list, set texture then end, is passed with the texels as console
        // addresses.
        auto* list = static_cast<GbiCommand*>(console::RamReserve(2 * sizeof(GbiCommand), 16, "flag list"));
        list[0] = dl::SetTexture(console::ToConsole(texels), w, h, 2, 2);
        list[1] = dl::End();
        WaveSetPicture(&wave_, console::ToConsole(list), console::ToConsole(texels), w, h);
    }

    void Golden(const char* name)
    {
        // Each golden frame starts from the same background and compares what DrawLanguageFlag
        // draws against the named frame.
        Begin(gbi::Rgb565(30, 40, 60), 0, 0);
        DrawLanguageFlag(&wave_, 0xE0E0FFFF);
        Finish(name);
    }

    WaveState wave_;
};

TEST_F(WavingSurfaceTest, TheLeftEdgeHangsStillWhileTheRestWaves)
{
    wave_.amplitude = 1.5f;
    for (int i = 0; i < 100; ++i)
        WaveStep(&wave_);
    const Vtx* v = Draw();
    bool moved = false;
    for (int r = 0; r < kWaveRows; ++r) {
        // After 100 steps at amplitude 1.5, the first column stays at x = 0, z = 0 and y = r * 60
        // with colour 192. Column 7 must move in at least one row.
        EXPECT_EQ(v[r * kWaveColumns].x, 0) << r;
        EXPECT_EQ(v[r * kWaveColumns].y, r * 60) << r;
        EXPECT_EQ(v[r * kWaveColumns].z, 0) << r;
        EXPECT_EQ(v[r * kWaveColumns].rgba[0], 192) << r;
        moved = moved || v[r * kWaveColumns + 7].z != 0;
    }
    EXPECT_TRUE(moved);
}

TEST_F(WavingSurfaceTest, ADisturbanceReachesTheLastColumn63StepsLater)
{
    // A value put in history[0][2] is still 0 at the last history entry after 62 steps and shows
    // there on step 63.
    wave_.history[0][2] = 8.0f;
    for (int i = 0; i < 62; ++i)
        WaveStep(&wave_);
    EXPECT_EQ(wave_.history[kWaveHistory - 1][2], 0.0f);
    WaveStep(&wave_);
    EXPECT_EQ(wave_.history[kWaveHistory - 1][2], 8.0f);
}

TEST_F(WavingSurfaceTest, BelowTheLowestRateThePhasesRunOnToRest)
{
    for (int i = 0; i < 30; ++i)
        WaveStep(&wave_);
    // A rate of 0 is below the lowest rate. After 200 more steps, all three phases and the wind
    // phase sit exactly at 0.
    wave_.rate = 0.0f;
    for (int i = 0; i < 200; ++i)
        WaveStep(&wave_);
    EXPECT_EQ(wave_.phase[0], 0.0f);
    EXPECT_EQ(wave_.phase[1], 0.0f);
    EXPECT_EQ(wave_.phase[2], 0.0f);
    EXPECT_EQ(wave_.windPhase, 0.0f);
    const float p = wave_.phase[0];
    // Once the phases are at rest, a further step leaves phase[0] unchanged.
    WaveStep(&wave_);
    EXPECT_EQ(wave_.phase[0], p);
}

TEST_F(WavingSurfaceTest, AFlagAtTwoMoments)
{
    UseFlagPicture();
    wave_.amplitude = 1.5f;
    for (int i = 0; i < 70; ++i)
        WaveStep(&wave_);
    // The two golden frames are taken at step 70 and at step 95, 25 steps later.
    Golden("waving_flag_70");
    for (int i = 0; i < 25; ++i)
        WaveStep(&wave_);
    Golden("waving_flag_95");
}

}  // namespace
