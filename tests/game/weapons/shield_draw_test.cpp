// What the shield and the bike's shadow leave in their deferred lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_world.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "render/gbi_command.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "weapons/bike_markers.h"
#include "weapons/bike_shield.h"
#include "weapons/weapon_resources.h"

namespace {

class MarkerDrawTest : public WeaponFixture {
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        ConsoleMemorySetup(0x80000);
        task_ = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "test frame"));
        AllocMatrixPool();
        g_DisplayListPtr = g_FrameListStart = task_->list;
        g_FramePoolPtr = task_->pool;
        g_MatrixCount = 0;
        Set3(camera_.eye, 0, 100, -500);
        shield_.bike = &g_Bikes[0];
        keptModel_ = g_Bikes[0].model;
        model_.shieldShapes[0] = 0x1000;
        model_.shieldShapes[1] = 0x2000;
        model_.shieldShapes[2] = 0x3000;
        g_Bikes[0].model = &model_;
    }
    void TearDown() override
    {
        g_Bikes[0].model = keptModel_;
        WeaponFixture::TearDown();
    }
    static std::vector<GbiCommand> Listed(uint32_t list) { return ListedCommands(list); }
    static int Count(const std::vector<GbiCommand>& list, GbiCommand command)
    {
        return CountCommand(list, command);
    }
    std::vector<GbiCommand> DrawShield()
    {
        DrawBikeShield(&camera_, &shield_.header, 0);
        return Listed(shield_.header.deferredList);
    }

    FrameTask* task_ = nullptr;
    BikeModelRoot model_{};
    const BikeModelRoot* keptModel_ = nullptr;
    ViewCamera camera_{};
    BikeShield shield_{};
};

// Idle and scraping shields draw nothing; a shimmer takes its colour from
// what the shield is doing. Every list opens with presets 5, 4 and 6.
TEST_F(MarkerDrawTest, TheShieldDrawsItsShellByState)
{
    for (int16_t state : {kShieldIdle, kShieldGround}) {
        shield_.state = state;
        EXPECT_EQ(DrawShield().size(), 1u) << "state " << state;
    }
    const GbiCommand shell = dl::Call(BikeShieldShape(camera_, g_Bikes[0]));
    const uint32_t colours[4] = {0xC0404000u, 0x4040C000u, 0x40C04000u, 0x40C0C000u};
    shield_.shieldAlpha = 100;
    for (uint16_t mode = 0; mode < 4; ++mode) {
        shield_.state = kShieldFading;
        shield_.mode = mode;
        const std::vector<GbiCommand> list = DrawShield();
        EXPECT_EQ(Count(list, dl::SetPrimColor(colours[mode] | 100)), 1) << "mode " << mode;
        EXPECT_EQ(Count(list, shell), 1);
        EXPECT_EQ(Count(list, dl::RenderPreset(kPresetModulate, 1)), 1);
    }
    // With the matrix pool full the list is closed and empty.
    g_MatrixCount = kMatrixPoolSlots;
    EXPECT_EQ(DrawShield().size(), 1u);
}

// The bubble: the lookup from slot 15, white at a quarter of the bubble's
// alpha, then the shape twice, with slot 16's texture scrolled in s and with
// slot 17's scrolled in t.
TEST_F(MarkerDrawTest, TheBubbleLaysItsShapeTwiceOverTheLookup)
{
    void* texels[3];
    // Copied at the start as slots 15, 17 and 16.
    for (int i = 0; i < 3; ++i)
        shield_.bubbleTextures[i] = texels[i] = console::RamReserve(2048, 16, "bubble texels");
    const uint32_t lookup = console::ToConsole(texels[0]), slot16 = console::ToConsole(texels[2]),
                   slot17 = console::ToConsole(texels[1]);
    shield_.state = kShieldInvulnerable;
    shield_.bubbleAlpha = 128;
    shield_.spin = 0x2000;
    const std::vector<GbiCommand> list = DrawShield();
    const GbiCommand shell = dl::Call(BikeShieldShape(camera_, g_Bikes[0]));
    const uint32_t texture = GbiCommandOpcode(dl::SetTexture(0, 32, 32, 2));
    const GbiCommand opened = dl::RenderPreset(kPresetModulate, 1);
    auto from = std::find_if(list.begin(), list.end(),
                             [&](const GbiCommand& c) { return c.w0 == opened.w0 && c.w1 == opened.w1; });
    ASSERT_NE(from, list.end()) << "the list opens with preset 6";
    const std::vector<GbiCommand> expected = {opened,
                                              dl::SetTlut16(lookup),
                                              dl::SetPrimColor(0xFFFFFF00u | 32),
                                              dl::SetTexture(slot16, 32, 32, 2),
                                              dl::TexOffset(16, 0),
                                              shell,
                                              dl::SetTexture(slot17, 32, 32, 2),
                                              dl::TexOffset(0, 16),
                                              shell};
    ASSERT_GE(static_cast<size_t>(list.end() - from), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const GbiCommand& c = from[static_cast<std::ptrdiff_t>(i)];
        if (GbiCommandOpcode(expected[i]) == texture)
            EXPECT_EQ(GbiCommandOpcode(c), texture) << i;
        else
            EXPECT_EQ(c.w0, expected[i].w0) << i;
        EXPECT_EQ(c.w1, expected[i].w1) << i;
    }
    EXPECT_EQ(Count(list, shell), 2);
    for (int i = 0; i < 3; ++i)
        shield_.bubbleTextures[i] = nullptr;
}

// The shape is the bike model's own of the level the camera's table gives
// by the distance (below 830, below 2700, beyond): one view {0, 2, 3}, split
// views {1, 2, 3}, a fixed lens {2, 3, 3}; level 3 has none, nor has a bike
// without a model. Placed-start races always take the finest.
TEST_F(MarkerDrawTest, TheModelsShapeFollowsTheCamerasTable)
{
    const int32_t keptViews = g_NumViews;
    auto at = [&](float d, int32_t views, uint32_t fixedLens) {
        g_NumViews = views;
        camera_.fixedLens = fixedLens;
        Set3(camera_.eye, 0, 0, -d);
        return BikeShieldShape(camera_, g_Bikes[0]);
    };
    EXPECT_EQ(at(829, 1, 0), 0x1000u);
    EXPECT_EQ(at(829, 2, 0), 0x2000u);
    EXPECT_EQ(at(831, 1, 0), 0x3000u);
    EXPECT_EQ(at(2699, 2, 0), 0x3000u);
    EXPECT_EQ(at(829, 1, 1), 0x3000u);
    EXPECT_EQ(at(831, 1, 1), 0u);
    EXPECT_EQ(at(2701, 1, 0), 0u);
    g_PlacedStartMode = 1;
    EXPECT_EQ(at(5000, 2, 0), 0x1000u);
    g_PlacedStartMode = 0;
    g_Bikes[0].model = nullptr;
    EXPECT_EQ(at(829, 1, 0), 0u);
    camera_.fixedLens = 0;
    g_NumViews = keptViews;
}

// The shadow waits ten ticks, then lies under a resting bike as dark as the
// bike is opaque; a bike faded out, or in the air with no ground below,
// casts none.
TEST_F(MarkerDrawTest, TheShadowWaitsThenDarkensWithTheBike)
{
    BikeRecord& b = g_Bikes[0];
    static BikeModelRoot model{};
    model.words7[0] = static_cast<uint32_t>(-1);  // the shadow kind: the first shape
    b.model = &model;
    b.contactCounter = 10;
    Set3(b.frontHit.push, 0, 1, 0);
    Set3(b.backHit.push, 0, 1, 0);
    WorldObject* shadow = CreateBikeMarker(&b);
    ASSERT_NE(shadow, nullptr);
    auto draws = [&]() {
        DrawBikeShadow(&camera_, shadow, 0);
        return Listed(shadow->deferredList);
    };
    for (int k = 0; k < 9; ++k)
        UpdateBikeShadow(shadow, nullptr);
    EXPECT_EQ(draws().size(), 1u);
    UpdateBikeShadow(shadow, nullptr);
    struct {
        int32_t fade;
        uint32_t alpha;
    } cases[] = {{0, 128}, {128, 63}, {255, 0}};
    for (const auto& c : cases) {
        b.fadeLevel = c.fade;
        const std::vector<GbiCommand> list = draws();
        EXPECT_EQ(Count(list, dl::RenderPreset(kPresetConstantAlpha, c.alpha)), c.alpha > 0 ? 1 : 0)
            << "fade " << c.fade;
        EXPECT_EQ(list.size() > 1, c.alpha > 0);
    }
    b.fadeLevel = 0;
    // The kind in the model's root: 0 casts none, -1..-3 take the loaded
    // shapes, any other value is the shape's own list.
    static uint32_t second[2] = {0x5000, 0};
    void* kept = g_DisplayListSlots[30];
    g_DisplayListSlots[30] = second;
    for (const auto& [kind, shape] : {std::pair<int32_t, uint32_t>{-2, 0x5000}, {0x6000, 0x6000}, {0, 0}}) {
        model.words7[0] = static_cast<uint32_t>(kind);
        const std::vector<GbiCommand> list = draws();
        EXPECT_EQ(Count(list, dl::Call(shape)), shape != 0 ? 1 : 0) << "kind " << kind;
        EXPECT_EQ(list.size() > 1, kind != 0) << "kind " << kind;
    }
    g_DisplayListSlots[30] = kept;
    model.words7[0] = static_cast<uint32_t>(-1);
    b.contactCounter = 0;
    EXPECT_EQ(draws().size(), 1u);
}

// A bike leaning in a bend, on flat and on banked road: its shadow lies in
// the plane of the ground its wheels touch, below the back point along the
// track's down, not tilted with the bike nor beside its wheels.
TEST_F(MarkerDrawTest, TheShadowLiesOnTheGroundNotWithTheLean)
{
    BikeRecord& b = g_Bikes[0];
    static BikeModelRoot model{};
    model.words7[0] = static_cast<uint32_t>(-1);
    b.model = &model;
    b.contactCounter = 10;
    WorldObject* shadow = CreateBikeMarker(&b);
    ASSERT_NE(shadow, nullptr);
    for (int k = 0; k < 10; ++k)
        UpdateBikeShadow(shadow, nullptr);
    struct {
        float bank, lean;  // degrees about the bike's lengthwise axis
    } cases[] = {{0, 40}, {0, -40}, {30, 65}};
    for (const auto& c : cases) {
        const float g = c.bank * 3.14159265f / 180, l = c.lean * 3.14159265f / 180;
        Set3(b.frontHit.push, -3 * std::sin(g), 3 * std::cos(g), 0);
        Set3(b.backHit.push, -2 * std::sin(g), 2 * std::cos(g), 0);
        Set3(b.gravity, 0.7f * std::sin(g), -0.7f * std::cos(g), 0);
        Set3(b.up, -std::sin(l), std::cos(l), 0);
        g_MatrixCount = 0;
        DrawBikeShadow(&camera_, shadow, 0);
        const std::vector<GbiCommand> list = Listed(shadow->deferredList);
        const auto load = std::find_if(
            list.begin(), list.end(), [](const GbiCommand& m) { return m.w0 == dl::Matrix(0, kMtxLoad).w0; });
        ASSERT_NE(load, list.end()) << "bank " << c.bank << ", lean " << c.lean;
        const Mtx& m = *console::ToHostAs<Mtx>(load->w1);
        // The shape's up row is the ground's normal; its place, seen from the
        // eye, lies on the line from the back point down the track.
        float up[3] = {m.m[4], m.m[5], m.m[6]};
        Normalise3InPlace(up);
        EXPECT_NEAR(up[0], -std::sin(g), 1e-3f) << "bank " << c.bank << ", lean " << c.lean;
        EXPECT_NEAR(up[1], std::cos(g), 1e-3f) << "bank " << c.bank << ", lean " << c.lean;
        // Drawn 40 units nearer the eye and as much smaller.
        const float at[3] = {m.m[12], m.m[13], m.m[14]};
        const float drawn = std::sqrt(Dot3(at, at));
        float back[3], off[3];
        Sub3(b.backPoint, camera_.eye, back);
        for (int i = 0; i < 3; ++i)
            off[i] = at[i] * (drawn + 40.0f) / drawn - back[i];
        // Across the down line: nothing sideways of it.
        const float across = off[0] * std::cos(g) + off[1] * std::sin(g);
        EXPECT_NEAR(across, 0.0f, 0.5f) << "bank " << c.bank << ", lean " << c.lean;
        EXPECT_GT(off[0] * std::sin(g) - off[1] * std::cos(g), 5.0f) << "not below the back point";
    }
}

}  // namespace
