#include <algorithm>
#include <cmath>

#include "present/frame/game_frame.h"
#include "present/hud/hud_elements.h"
#include "present/hud/hud_gauges.h"
#include "present/hud/hud_layout.h"
#include "race/bike_record.h"
#include "race/race_thread.h"
#include "render/texture_cache.h"
#include "tests/game/present/hud/hud_fixture.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "weapons/weapon_types.h"

namespace {

using HudGaugesTest = HudFixture;

TEST_F(HudGaugesTest, SpeedFillGrowsFromRestToFullSpeed)
{
    EXPECT_EQ(SpeedGaugeFillWidth(0.0f), 63);
    EXPECT_EQ(SpeedGaugeFillWidth(50.0f), 102);
    EXPECT_EQ(SpeedGaugeFillWidth(100.0f), 142);
    EXPECT_EQ(SpeedGaugeFillWidth(400.0f), 142);
}

TEST_F(HudGaugesTest, EnergyPaletteIsReconvertedOnlyWhenAStepCountChanges)
{
    LoadHudData();
    auto* palette = static_cast<uint16_t*>(console::RamReserve(512, 16, "gauge palette"));
    std::fill(palette, palette + 256, uint16_t{0});
    g_GaugeFillCache = {};
    g_redopalette = 0;
    FillEnergyPalette(palette, 50.0f, 20.0f);  // 36 energy steps, 16 second-bar steps
    EXPECT_EQ(g_redopalette, console::ToConsole(palette));
    EXPECT_EQ(g_GaugeFillCache.energy, 36);
    EXPECT_EQ(g_GaugeFillCache.second, 16);
    EXPECT_NE(palette[96 + 35], 0);
    EXPECT_EQ(palette[96 + 36], 0);
    EXPECT_NE(palette[168 + 15], 0);
    EXPECT_EQ(palette[168 + 16], 0);

    g_redopalette = 0;
    FillEnergyPalette(palette, 50.5f, 20.5f);  // the same steps
    EXPECT_EQ(g_redopalette, 0u);

    // Low energy blinks red and white; the blink alone reconverts nothing.
    FillEnergyPalette(palette, 10.0f, 20.0f);
    EXPECT_EQ(g_redopalette, console::ToConsole(palette));
    g_redopalette = 0;
    g_FrameCounter = 8;
    FillEnergyPalette(palette, 10.0f, 20.0f);
    EXPECT_EQ(palette[96], 0xF801);
    g_FrameCounter = 16;
    FillEnergyPalette(palette, 10.0f, 20.0f);
    EXPECT_EQ(palette[96], 0xFFFF);
    EXPECT_EQ(g_redopalette, 0u);
}

TEST_F(HudGaugesTest, HeldIconTurnsAndFadesByLauncherState)
{
    struct Case {
        uint32_t state;
        int32_t counter;
        float startY;
        uint32_t alpha;
        float y, z;
    };
    const Case cases[] = {
        {1, 91 * 128, 30.0f, 91 * 255 >> 8, 0.0f, 91.0f * 128 / 91.022f},  // counting down: fades
        {2, 0, 30.0f, 255, 0.0f, 0.0f},
        {3, 0, 30.0f, 255, 36.0f, 0.0f},
        {3, 0, 354.0f, 255, 0.0f, 0.0f},  // a whole turn: the spin stops
        {4, 0, 354.0f, 255, 360.0f, 0.0f},
    };
    for (const Case& c : cases) {
        HeldIconState s = {{0.0f, c.startY, 5.0f}, 0};
        WeaponLauncher launcher{};
        launcher.state = c.state;
        launcher.counter = c.counter;
        EXPECT_EQ(HeldIconStep(&s, launcher, 1, false), c.alpha) << c.state;
        EXPECT_NEAR(s.angles[1], c.y, 1e-3) << c.state;
        if (c.state != 4) {
            EXPECT_NEAR(s.angles[2], c.z, 1e-2) << c.state;
        }
    }
}

// The energy gauge is drawn as every HUD rectangle is, adding its colours to
// the scene behind it: only the speed panel turns the rectangle blend off.
TEST_F(HudGaugesTest, TheEnergyGaugeAddsItsColoursToTheScene)
{
    static HudRect rect = {22, 298, 16, 224, 0, 0};
    g_HudLayout.rect = &rect;
    g_HudLayout.energyGauges = 1;
    LoadHudData();
    auto* palettes = static_cast<uint16_t*>(console::RamReserve(512, 16, "energy palettes"));
    std::fill(palettes, palettes + 256, uint16_t{0});
    uint16_t* const kept = g_EnergyGaugePalettes;
    g_EnergyGaugePalettes = palettes;
    g_Bikes[0].energy = 100.0f;
    DrawWeaponGauge(&g_Bikes[0]);
    g_EnergyGaugePalettes = kept;
    ASSERT_EQ(Rects(), (std::vector<WrittenRect>{{22, 176, 0, 0}}));
    g_Presets = PresetState{};
    RunPresetsBefore(0xE4);
    EXPECT_EQ(g_Presets.rectBlend, 1u);
}

TEST_F(HudGaugesTest, EmptyTokenSlotsKeepTheirPlaceAndFaceAway)
{
    static HudRect rect = {22, 298, 16, 224, 0, 0};
    g_HudLayout.rect = &rect;
    g_HudLayout.tokens = 1;
    g_HudLayout.tokenLayout = 0;
    AllocMatrixPool();
    g_MatrixCount = 0;
    BikeRecord& bike = g_Bikes[0];
    bike.counterPair[0] = 3;
    bike.slots[0] = 360;
    bike.slots[1] = -1;
    bike.slots[2] = 0;
    DrawHudTokens(&bike);
    EXPECT_FLOAT_EQ(TokenSpin(0, 1), 180.0f);
    EXPECT_FLOAT_EQ(TokenSpin(0, 2), 48.0f);  // a fresh slot turns fastest
    ASSERT_EQ(g_MatrixCount, 3);
    for (int i = 0; i < 3; ++i) {
        const Mtx& m = g_MatrixPool[i].parity[g_FrameParity];
        EXPECT_FLOAT_EQ(m.m[12], 34.0f);
        EXPECT_FLOAT_EQ(m.m[13], 116.0f + 24.0f * static_cast<float>(i));
    }
}

// Without the blips before it (the split-view HUDs), the held icon came
// right after the time readout, whose texture scale is a sixteenth of what
// the icon quad's corners need: only a corner of the icon showed.
TEST_F(HudGaugesTest, TheHeldIconSetsItsQuadsTextureScale)
{
    static HudRect rect = {22, 298, 16, 224, 0, 0};
    g_HudLayout.rect = &rect;
    g_HudLayout.iconScale = 1.0f;
    g_PlacedStartMode = 1;
    AllocMatrixPool();
    g_MatrixCount = 0;
    const int32_t slot = g_WeaponTable[AutoGun].iconSlot;
    ASSERT_GE(slot, 0);
    void* kept = g_ResourceSlots[slot];
    g_ResourceSlots[slot] = console::RamReserve(32 + 64 * 64 / 2, 16, "icon");
    WeaponLauncher launcher{};
    launcher.type = AutoGun;
    launcher.state = 2;
    g_Bikes[0].launcher = &launcher;
    Rewind();
    AppendGbi(dl::Texture(0x0400, 0x0400));  // as the time readout leaves it
    DrawHeldWeaponIcon(&g_Bikes[0], nullptr);
    const uint32_t scale = TextureScaleAtFirstVertices();
    g_ResourceSlots[slot] = kept;
    g_Bikes[0].launcher = nullptr;
    EXPECT_EQ(scale, dl::Texture(0x4000, 0x4000).w1);
}

}  // namespace
