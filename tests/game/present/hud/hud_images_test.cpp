#include "present/hud/hud_images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/resource_bank.h"
#include "render/display_list.h"
#include "tools/testdata/hud_art.h"
#include "tools/testdata/resource_bank.h"

namespace {

constexpr int kNoDamage = -1;

// A common bank holding the HUD's entries, one of them (by image id, or
// kHudImageCount for the colour runs) cut one byte short.
std::vector<uint8_t> HudBank(int shortened)
{
    testdata::BankBuilder bank;
    while (bank.Count() < kHudImageEntryBase)
        bank.Add(std::vector<uint8_t>(16, 0));
    for (int id = 0; id <= kHudImageCount; ++id) {
        std::vector<uint8_t> entry =
            id < kHudImageCount ? testdata::BuildHudImage(id) : testdata::BuildHudGaugeRuns();
        if (id == shortened)
            entry.pop_back();
        bank.Add(entry);
    }
    return bank.Build();
}

class HudImagesTest : public ::testing::Test {
protected:
    void SetUp() override { InitArenas(); }
    void TearDown() override { g_ResourceBanks[kCommonBankSlot] = 0; }

    void Install(const std::vector<uint8_t>& bank)
    {
        auto* copy = static_cast<uint8_t*>(ArenaAlloc(static_cast<uint32_t>(bank.size())));
        std::memcpy(copy, bank.data(), bank.size());
        g_ResourceBanks[kCommonBankSlot] = console::ToConsole(copy);
        g_ResourceBankSizes[kCommonBankSlot] = static_cast<uint32_t>(bank.size());
    }

    static bool AllZero(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i)
            if (b[i] != 0)
                return false;
        return true;
    }
};

TEST_F(HudImagesTest, ImagesComeFromTheCommonBankAndAShortEntryIsDrawnBlank)
{
    struct Case {
        int shortened;
        int taken;
    } cases[] = {{kNoDamage, kHudImageCount + 1},        {kHudImageLabels, kHudImageCount},
                 {kHudImagePanels, kHudImageCount},      {kHudImageEnergyGauge, kHudImageCount},
                 {kHudImageBadgeMirror, kHudImageCount}, {kHudImageCount, kHudImageCount}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortened);
        InitArenas();
        Install(HudBank(c.shortened));
        EXPECT_EQ(LoadHudImages(), c.taken);
        for (int id = 0; id < kHudImageCount; ++id) {
            const HudImageFormat& f = kHudImageFormats[id];
            const auto* texels = static_cast<const uint8_t*>(console::ToHost(HudImage(HudImageId(id))));
            if (id == c.shortened) {
                EXPECT_TRUE(AllZero(texels, HudTexelBytes(f))) << id;
                continue;
            }
            const std::vector<uint8_t> entry = testdata::BuildHudImage(id);
            EXPECT_EQ(std::memcmp(texels, entry.data() + HudPaletteBytes(f), HudTexelBytes(f)), 0) << id;
        }
        const bool runsBlank = c.shortened == kHudImageCount;
        EXPECT_EQ(AllZero(HudEnergyRun(), kHudGaugeRunsBytes), runsBlank);
        EXPECT_EQ(AllZero(HudEnergyGaugeSource(), 512), c.shortened == kHudImageEnergyGauge);
        EXPECT_EQ(AllZero(console::ToHost(HudPanelPalette()), 32), c.shortened == kHudImagePanels);
    }
}

TEST_F(HudImagesTest, WithoutACommonBankEveryImageIsBlank)
{
    g_ResourceBanks[kCommonBankSlot] = 0;
    EXPECT_EQ(LoadHudImages(), 0);
    for (int id = 0; id < kHudImageCount; ++id)
        EXPECT_TRUE(AllZero(console::ToHost(HudImage(HudImageId(id))), HudTexelBytes(kHudImageFormats[id])));
    EXPECT_TRUE(AllZero(console::ToHost(HudBadgePalette()), 512));
}

// The token is drawn after HUD images that leave the env-colour and lighting
// modes on; its own list must clear them before its triangles, or it shows
// as a black shape.
TEST(HudTokenModelTest, TheTokenModelClearsTheColourModesAndLightingBeforeItsTriangles)
{
    const auto* list = static_cast<const GbiCommand*>(console::ToHost(HudTokenModel()));
    const auto same = [](const GbiCommand& a, const GbiCommand& b) { return a.w0 == b.w0 && a.w1 == b.w1; };
    bool reset = false, unlit = false;
    for (; GbiCommandOpcode(*list) != G_VTX; ++list) {
        ASSERT_NE(GbiCommandOpcode(*list), G_ENDDL);
        reset |= same(*list, dl::RenderPreset(kPresetAutoReset, 0));
        unlit |= same(*list, dl::ClearGeometryMode(kGeomLighting));
    }
    EXPECT_TRUE(reset);
    EXPECT_TRUE(unlit);
}

}  // namespace

// The speed panel writes its depth where its texels are drawn, and the speed
// number drawn after it at the same depth is hidden wherever they are: no
// drawn texel of the panel (at right - 99, bottom - 36) may lie under the
// number's three large digits (right - 45 to right, bottom - 23 to
// bottom - 5).
TEST(HudArtTest, TheSpeedPanelLeavesTheSpeedNumberClear)
{
    const HudImageFormat& f = kHudImageFormats[kHudImageSpeedPanel];
    const std::vector<uint8_t> entry = testdata::BuildHudImage(kHudImageSpeedPanel);
    const size_t texels = HudPaletteBytes(f);
    ASSERT_EQ(entry.size(), texels + HudTexelBytes(f));
    int under = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const uint8_t b = entry[texels + static_cast<size_t>(y * f.width + x) / 2];
            const int index = (x & 1) ? (b & 15) : (b >> 4);
            const int sx = x - 99, sy = y - 36;  // from the HUD's lower right corner
            under += index != 0 && sx >= -45 && sx < 0 && sy >= -23 && sy < -5;
        }
    EXPECT_EQ(under, 0) << "texels of the speed panel hide the speed number";
}
