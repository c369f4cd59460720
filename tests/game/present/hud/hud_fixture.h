// A HUD test's world: the 320 × 240 screen, a display list and frame pool in
// console memory, and bike records the test fills in.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_images.h"
#include "present/hud/hud_layout.h"
#include "race/bike_record.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/viewports.h"
#include "render/display_list_internal.h"
#include "render/gbi_builders.h"
#include "tools/testdata/hud_art.h"
#include "tools/testdata/resource_bank.h"

// One textured rectangle as the HUD writes it: upper-left corner in design
// pixels (at scale 1) and texel origin.
struct WrittenRect {
    int32_t x, y, s, t;
    bool operator==(const WrittenRect&) const = default;
};

class HudFixture : public ::testing::Test {
protected:
    static constexpr size_t kListCommands = 4096;

    void SetUp() override
    {
        SetViewportScale(320, 240);
        list_ =
            static_cast<GbiCommand*>(console::RamReserve(kListCommands * sizeof(GbiCommand), 16, "hud list"));
        pool_ = static_cast<uint8_t*>(console::RamReserve(kFramePoolBytes, 16, "hud pool"));
        Rewind();
        std::memset(g_Bikes, 0, sizeof(g_Bikes));
        std::memset(&g_HudLayout, 0, sizeof(g_HudLayout));
        std::memset(&g_FinishOrder, 0, sizeof(g_FinishOrder));
        g_NumBikes = 4;
        g_NumPlayers = 1;
        g_GameMode = 0;
        g_PlacedStartMode = 0;
        g_RacePaused = 0;
        g_RaceLaps = 3;
        g_HudFade = 255;
        g_FrameCounter = 1000;
        for (int b = 0; b < kMaxBikes; ++b) {
            g_Bikes[b].racePosition = b + 1;
            g_Bikes[b].lapStartTime = -1;
            g_Bikes[b].raceState = b < 1 ? kRaceStateHuman : kRaceStateComputer;
        }
    }

    // Loads the HUD's images from a common bank holding the builder's
    // entries, as race set-up does.
    void LoadHudData()
    {
        testdata::BankBuilder bank;
        while (bank.Count() < kHudImageEntryBase)
            bank.Add({});
        for (int id = 0; id < kHudImageCount; ++id)
            bank.Add(testdata::BuildHudImage(id));
        bank.Add(testdata::BuildHudGaugeRuns());
        const std::vector<uint8_t> bytes = bank.Build();
        auto* copy = static_cast<uint8_t*>(console::RamReserve(bytes.size(), 16, "hud bank"));
        std::memcpy(copy, bytes.data(), bytes.size());
        g_ResourceBanks[kCommonBankSlot] = console::ToConsole(copy);
        g_ResourceBankSizes[kCommonBankSlot] = static_cast<uint32_t>(bytes.size());
        ASSERT_EQ(LoadHudImages(), kHudImageCount + 1);
    }

    void Rewind()
    {
        g_DisplayListPtr = list_;
        g_FramePoolPtr = pool_;
    }

    // Puts a bike at a 1-based place of the finish order (0: not finished).
    static void SetFinishingPlace(int32_t bike, int32_t place)
    {
        g_FinishOrder.count = place;
        for (int32_t i = 0; i < place; ++i)
            g_FinishOrder.entry[i] = {i == place - 1 ? bike : -1, 100 * i};
    }

    std::vector<GbiCommand> Written() const
    {
        std::vector<GbiCommand> out;
        for (const GbiCommand* c = list_; c < g_DisplayListPtr; ++c)
            out.push_back(*c);
        return out;
    }

    // The texture rectangles written since the last Rewind.
    std::vector<WrittenRect> Rects() const
    {
        std::vector<WrittenRect> out;
        for (const GbiCommand* c = list_; c + 1 < g_DisplayListPtr; ++c) {
            if ((c->w0 >> 24) != 0xE4)
                continue;
            out.push_back({static_cast<int32_t>(c->w1 >> 12 & 0xFFF) / 4,
                           static_cast<int32_t>(c->w1 & 0xFFF) / 4, static_cast<int32_t>(c[1].w1 >> 16) / 32,
                           static_cast<int32_t>(c[1].w1 & 0xFFFF) / 32});
        }
        return out;
    }

    // The texture scale in force at the first vertices written since the
    // last Rewind (0 when no G_TEXTURE came before them); the test fails if
    // no vertices came.
    uint32_t TextureScaleAtFirstVertices() const
    {
        uint32_t scale = 0;
        for (const GbiCommand& c : Written()) {
            if (GbiCommandOpcode(c) == G_VTX)
                return scale;
            if (GbiCommandOpcode(c) == G_TEXTURE)
                scale = c.w1;
        }
        ADD_FAILURE() << "no vertices were written";
        return 0;
    }

    // The colour modes an effect among the world's draws may leave on when
    // it ends without switching them off.
    static void LeaveEffectModesOn()
    {
        auto* effect =
            static_cast<GbiCommand*>(console::RamReserve(8 * sizeof(GbiCommand), 16, "effect list"));
        GbiCommand* e = effect;
        for (uint32_t preset : {kPresetEnvColour, kPresetModulate, kPresetPremultiply})
            *e++ = dl::RenderPreset(preset, 1);
        *e = dl::End();
        g_Presets = PresetState{};
        RunDisplayList(effect);
        ASSERT_TRUE(g_Presets.envColourMode && g_Presets.modulateMode);
    }

    // Runs the presets written since the last Rewind up to the first command
    // with `opcode` (which must come), as the renderer meets them.
    void RunPresetsBefore(uint8_t opcode)
    {
        const std::vector<GbiCommand> written = Written();
        GbiCommand* out = g_DisplayListPtr;
        GbiCommand* const presets = out;
        bool met = false;
        for (const GbiCommand& c : written) {
            if (GbiCommandOpcode(c) == opcode) {
                met = true;
                break;
            }
            if (GbiCommandOpcode(c) == GbiCommandOpcode(dl::RenderPreset(0, 0)))
                *out++ = c;
        }
        ASSERT_TRUE(met);
        *out = dl::End();
        RunDisplayList(presets);
    }

    GbiCommand* list_ = nullptr;
    uint8_t* pool_ = nullptr;
};
