#include <gtest/gtest.h>

#include "common/interpolation.h"
#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "render/display_list.h"
#include "render/display_list_internal.h"
#include "render/gbi_builders.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "weapons/body_rig.h"
#include "weapons/trail_projectile.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "weapons/weapon_types.h"

namespace {

// A body of two parts: the first and second part matrices.
void TwoParts(WeaponBodyDrawing* d)
{
    DrawWeaponBodyPart(d, 0, 0x100);
    DrawWeaponBodyPart(d, 1, 0x200);
}

class BodyDrawTest : public WeaponFixture {
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        ConsoleMemorySetup(0x80000);
        task_ = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "test frame"));
        launcher_ = static_cast<WeaponLauncher*>(console::RamReserve(sizeof(WeaponLauncher), 16, "launcher"));
        *launcher_ = launchers_[0];
        g_Bikes[0].launcher = launcher_;
        AllocMatrixPool();
        g_DisplayListPtr = g_FrameListStart = task_->list;
        g_FramePoolPtr = task_->pool;
        g_MatrixCount = 0;
        g_ObjectSetupDL = nullptr;
        Set3(camera_.eye, 0, 0, -500);
        kept_ = g_WeaponBodyKinds[AutoGun];
        g_WeaponBodyKinds[AutoGun].draw = nullptr;
        g_WeaponBodyKinds[AutoGun].drawParts = TwoParts;
        InstallWeaponBody(launcher_, AutoGun);
        launcher_->type = AutoGun;
    }
    void TearDown() override { g_WeaponBodyKinds[AutoGun] = kept_; }
    // The commands the draw left: in the view's list, then in its deferred list.
    std::vector<GbiCommand> Main() const { return {task_->list, g_DisplayListPtr}; }
    std::vector<GbiCommand> Deferred() const { return ListedCommands(launcher_->header.deferredList); }
    static int Count(const std::vector<GbiCommand>& list, GbiCommand command)
    {
        return CountCommand(list, command);
    }

    FrameTask* task_ = nullptr;
    WeaponLauncher* launcher_ = nullptr;
    ViewCamera camera_{};
    WeaponBodyKind kept_{};
};

TEST_F(BodyDrawTest, HeldBodiesDrawIntoTheViewAndMovingOnesIntoTheirDeferredList)
{
    const GbiCommand opaque = dl::RenderMode(0xC8113038);
    launcher_->state = kBodyHeld;
    DrawWeaponBody(&camera_, &launcher_->header, 0);
    std::vector<GbiCommand> main = Main();
    EXPECT_EQ(Deferred().size(), 1u);  // only the end
    EXPECT_EQ(Count(main, dl::Call(0x100)) + Count(main, dl::Call(0x200)), 2);
    EXPECT_EQ(Count(main, opaque), 1);
    EXPECT_EQ(Count(main, dl::SetPrimColor(0xFFFFFFFF)), 1);
    EXPECT_EQ(g_MatrixCount, 2);

    // Flying in, half way: see-through, into the deferred list.
    g_DisplayListPtr = task_->list;
    launcher_->state = kBodyFlyIn;
    launcher_->counter = 16384;
    DrawWeaponBody(&camera_, &launcher_->header, 0);
    EXPECT_TRUE(Main().empty());
    std::vector<GbiCommand> deferred = Deferred();
    EXPECT_EQ(Count(deferred, dl::Call(0x200)), 1);
    EXPECT_EQ(Count(deferred, opaque), 0);
    EXPECT_EQ(Count(deferred, dl::SetPrimColor(0xFFFFFF00u | static_cast<uint32_t>(Lerp4096(0, 255, 2048)))),
              1);

    // A fully cloaked owner in another view: nothing but the end.
    g_Bikes[0].fadeLevel = 255;
    DrawWeaponBody(&camera_, &launcher_->header, 0);
    EXPECT_EQ(Deferred().size(), 1u);
    EXPECT_EQ(g_MatrixCount, 4);
}

// The commands of `list` from the first `from` on (all of them when absent).
std::vector<GbiCommand> From(const std::vector<GbiCommand>& list, GbiCommand from)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].w0 == from.w0 && list[i].w1 == from.w1)
            return {list.begin() + static_cast<std::ptrdiff_t>(i), list.end()};
    return {};
}

// Matrix loads compare by their opcode and parameters only.
void ExpectCommands(const std::vector<GbiCommand>& got, const std::vector<GbiCommand>& want)
{
    ASSERT_GE(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].w0, want[i].w0);
        if (want[i].w0 != dl::Matrix(0, kMtxLoad).w0) {
            EXPECT_EQ(got[i].w1, want[i].w1);
        }
    }
}

// The force field's deferred list ends by switching its colour presets off,
// whatever its state and whether anything was drawn; other bodies' lists
// just end.
TEST_F(BodyDrawTest, TheForceFieldClosesItsColourPresetsInEveryState)
{
    const std::vector<GbiCommand> closing = {dl::RenderPreset(kPresetPremultiply, 0),
                                             dl::RenderPreset(kPresetPrimColour, 0),
                                             dl::RenderPreset(kPresetAutoReset, 1), dl::End()};
    const auto tail = [](const std::vector<GbiCommand>& list) {
        return std::vector<GbiCommand>(list.end() - std::min<std::ptrdiff_t>(4, std::ssize(list)),
                                       list.end());
    };
    launcher_->type = ForceField;
    const struct {
        const char* what;
        uint32_t state;
        int32_t ownerFade;
    } cases[] = {
        {"held", kBodyHeld, 0}, {"flying in", kBodyFlyIn, 0}, {"cloaked: nothing drawn", kBodyHeld, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launcher_->state = c.state;
        launcher_->counter = 16384;
        g_Bikes[0].fadeLevel = c.ownerFade;
        g_DisplayListPtr = task_->list;
        DrawWeaponBody(&camera_, &launcher_->header, 0);
        ExpectCommands(tail(Deferred()), closing);
        const BodyPartDraw parts[] = {{0, 0}};
        DrawBodyParts(&camera_, launcher_, 0, 0, parts, 1, nullptr, 0, 1.0f);
        ExpectCommands(tail(Deferred()), closing);
    }
    g_Bikes[0].fadeLevel = 0;
    launcher_->type = AutoGun;
    launcher_->state = kBodyHeld;
    DrawWeaponBody(&camera_, &launcher_->header, 0);
    EXPECT_EQ(Deferred().size(), 1u);
}

TEST_F(BodyDrawTest, TheStaticPulseClosesItsColourPresets)
{
    InitSpecialObjectPool();
    TrackTracker& t = g_Bikes[0].tracker;
    Set3(t.forward[0], 0, 0, 1);
    t.extent1 = t.extent2 = 400.0f;
    CreateTrailProjectile(&g_Bikes[0]);
    SpecialObject* pulse = g_ActiveSpecialObjects;
    ASSERT_NE(pulse, nullptr);
    DrawTrailProjectile(&camera_, pulse, 0);
    const std::vector<GbiCommand> list = ListedCommands(pulse->deferredList);
    ASSERT_GE(list.size(), 4u);
    ExpectCommands(std::vector<GbiCommand>(list.end() - 4, list.end()),
                   {dl::RenderPreset(kPresetPrimColour, 0), dl::RenderPreset(kPresetPremultiply, 0),
                    dl::RenderPreset(kPresetAutoReset, 1), dl::End()});
}

TEST_F(BodyDrawTest, APartsDrawAndItsSpritePassFollowTheSharedLayout)
{
    constexpr int kSlot = 21;
    static uint32_t table[3] = {0x100, 0x200, 0};
    void* kept = g_DisplayListSlots[kSlot];
    g_DisplayListSlots[kSlot] = table;
    launcher_->state = kBodyHeld;
    Set3(camera_.up, 0, 1, 0);
    float near[3] = {0, 0, 0}, far[3] = {10, 0, 0};
    const BodyPartDraw parts[] = {{0, 0}, {1, 1}};
    const BodyGlow glows[] = {{near, 0x00FFFF00u}, {far, 0xFF000000u, 2.0f}};
    DrawBodyParts(&camera_, launcher_, 0, kSlot, parts, 2, glows, 2, 1.0f);
    g_DisplayListSlots[kSlot] = kept;

    // Whole and held: after the lights, the set-up, the opaque mode, white at
    // alpha 255, then each part's matrix and list, in the view's list.
    const GbiCommand mtx = dl::Matrix(0, kMtxLoad);
    const std::vector<GbiCommand> main = Main();
    EXPECT_EQ(Count(main, dl::NumLights(7)), 1);
    ExpectCommands(From(main, dl::Call(WeaponBodySetupList())),
                   {dl::Call(WeaponBodySetupList()), dl::RenderMode(0xC8113038), dl::SetPrimColor(0xFFFFFFFF),
                    mtx, dl::Call(0x100), mtx, dl::Call(0x200)});
    EXPECT_EQ(From(main, dl::Call(0x200)).size(), 1u);

    // The sprites go into the deferred list: the two state lists, per sprite
    // its matrix, colour and quad, then presets 5, 4 and 6 off.
    const std::vector<GbiCommand> deferred = Deferred();
    ExpectCommands(deferred, {dl::Call(WeaponGlowStateList()), dl::Call(WeaponSpriteStateList()), mtx,
                              dl::SetPrimColor(0x00FFFFFF), dl::Call(WeaponSpriteQuadList()), mtx,
                              dl::SetPrimColor(0xFF0000FF), dl::Call(WeaponSpriteQuadList()),
                              dl::RenderPreset(5, 0), dl::RenderPreset(4, 0), dl::RenderPreset(6, 0)});
    // Presets 4 and 6 leave their modes on: the pass turns them off for the
    // next draw before the list ends.
    EXPECT_EQ(deferred[deferred.size() - 2].w1, 9u);
    EXPECT_EQ(deferred.back().w0, dl::End().w0);
    // The second sprite is twice the 40-unit quad, facing the camera.
    const Mtx& second = g_MatrixPool[g_MatrixCount - 1].parity[0];
    EXPECT_NEAR(Length3(second.m[0], second.m[1], second.m[2]), 2.0, 1e-5);
    EXPECT_FLOAT_EQ(second.m[12], 10.0f);
    EXPECT_FLOAT_EQ(second.m[14], 500.0f);
}

TEST_F(BodyDrawTest, TheStaticListsCarryTheirWords)
{
    struct Case {
        const char* name;
        uint32_t list;
        std::vector<std::pair<uint32_t, uint32_t>> words;
    };
    const Case cases[] = {
        {"set-up",
         WeaponBodySetupList(),
         {{0xB7000000, 0x00020000}, {0xB900031D, 0xC81049D8}, {0xBA000602, 0x80}, {0xBB000001, 0x80008000}}},
        {"glow state",
         WeaponGlowStateList(),
         {{0xE7000000, 0},
          {0xB6000000, 0x001F3205},
          {0xB7000000, 0x00010205},
          {0xBA000903, 0xC00},
          {0xBA000C02, 0x2000},
          {0xBA001402, 0x100000},
          {0xB900031D, 0xC8103078},
          {0xBA000602, 0x80},
          {0xB9000002, 0},
          {0xBA000602, 0x40},
          {0xBA000E02, 0x8000},
          {0xBA001001, 0},
          {0xBB000001, 0x40004000}}},
        {"sprite state",
         WeaponSpriteStateList(),
         {{0xBA000602, 0x80},
          {0xAA000001, 5},
          {0xAA000001, 4},
          {0xAA000001, 6},
          {0xAB000000, 0},
          {0xB900031D, 0xC81049D8},
          {0xBA000E02, 0},
          {0xBB000001, 0x80008000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<GbiCommand> got = ListedCommands(c.list);
        for (size_t i = 0; i < c.words.size() && i < got.size(); ++i) {
            EXPECT_EQ(got[i].w0, c.words[i].first) << i;
            EXPECT_EQ(got[i].w1, c.words[i].second) << i;
        }
        // The sprite state ends with the glow texture's load.
        const size_t extra = c.list == WeaponSpriteStateList() ? 1 : 0;
        EXPECT_EQ(got.size(), c.words.size() + extra + 1);
    }
    // The quad list: ten vertices, two fans of two triangle pairs each, a
    // 40-unit square at z 0 and a 10-unit one at z -10, solid at the centres.
    const std::vector<GbiCommand> quad = ListedCommands(WeaponSpriteQuadList());
    ASSERT_EQ(quad.size(), 6u);
    EXPECT_EQ(quad[0].w0, dl::Vertices(0, 10).w0);
    const auto* v = console::ToHostAs<Vtx>(quad[0].w1);
    EXPECT_EQ(v[0].x, -20);
    EXPECT_EQ(v[2].y, 20);
    EXPECT_EQ(v[4].rgba[3], 255);
    EXPECT_EQ(v[0].rgba[3], 0);
    EXPECT_EQ(v[5].x, -5);
    EXPECT_EQ(v[9].z, -10);
    EXPECT_EQ(v[9].s, 1024);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(quad[static_cast<size_t>(i)].w0 >> 24, dl::Tri2(0, 0, 0, 0, 0, 0).w0 >> 24);
}

TEST_F(BodyDrawTest, PartsStopWhenTheMatrixPoolIsFull)
{
    launcher_->state = kBodyHeld;
    g_MatrixCount = kMatrixPoolSlots - 1;
    DrawWeaponBody(&camera_, &launcher_->header, 0);
    std::vector<GbiCommand> main = Main();
    EXPECT_EQ(Count(main, dl::Call(0x100)), 1);
    EXPECT_EQ(Count(main, dl::Call(0x200)), 0);
    EXPECT_EQ(g_MatrixCount, kMatrixPoolSlots);
}

TEST_F(BodyDrawTest, TheLightBlockLoadsIntoTheSlotsTheLightCountNames)
{
    // Both parities: the draw loads the block of the frame it is made for.
    for (uint32_t parity : {0u, 1u}) {
        SCOPED_TRACE(parity);
        g_DisplayListPtr = task_->list;
        launcher_->state = kBodyHeld;
        DrawWeaponBody(&camera_, &launcher_->header, parity);
        const Lights7& block = launcher_->lights.parity[parity];
        uint32_t expected[8];
        for (int i = 0; i < 7; ++i)
            expected[i] = console::ToConsole(&block.light[i]);
        expected[7] = console::ToConsole(&block.ambient);
        uint32_t loaded[8] = {};
        int loads = 0;
        for (const GbiCommand& c : Main()) {
            if (c.w0 >> 24 != (dl::MoveMem(MoveMemLight(0), 0).w0 >> 24))
                continue;
            const uint32_t slot = (GbiMoveMemIndex::Get(c.w0) - MoveMemLight(0)) / 2;
            ASSERT_LT(slot, 8u) << "a light load past the renderer's slots";
            loaded[slot] = c.w1;
            ++loads;
        }
        EXPECT_EQ(loads, 8);
        EXPECT_EQ(Count(Main(), dl::NumLights(7)), 1);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(loaded[i], expected[i]) << "slot " << i;
    }
}

// Colour modes outlive the lists that set them, and presets 2 and 6 switch
// theirs on whatever their argument: after the track's puffs the
// environment-colour and modulate modes were still on when a body's layer
// pass drew, and the ion beams came out black. The layer starts from none.
TEST_F(BodyDrawTest, ALayerPassStartsWithTheColourModesOff)
{
    static constexpr GbiCommand kLayerMark = {0xFB000000u, 0x12345678u};
    launcher_->state = kBodyHeld;
    const BodyPartDraw parts[] = {{0, 0}};
    DrawBodyParts(&camera_, launcher_, 0, 0, parts, 1, nullptr, 0, 1.0f,
                  [](BodyLayerDraw* d) { *d->cursor++ = kLayerMark; });
    auto* presets = static_cast<GbiCommand*>(console::RamReserve(64 * sizeof(GbiCommand), 16, "presets"));
    GbiCommand* out = presets;
    bool marked = false;
    for (const GbiCommand& c : Deferred()) {
        if (c.w0 == kLayerMark.w0 && c.w1 == kLayerMark.w1) {
            marked = true;
            break;
        }
        if (GbiCommandOpcode(c) == GbiCommandOpcode(dl::RenderPreset(0, 0)) && out < presets + 63)
            *out++ = c;
    }
    ASSERT_TRUE(marked);
    *out = dl::End();
    g_Presets = PresetState{};
    g_Presets.envColourMode = g_Presets.modulateMode = true;  // as the puffs leave them
    RunDisplayList(presets);
    EXPECT_FALSE(g_Presets.envColourMode);
    EXPECT_FALSE(g_Presets.modulateMode);
}

}  // namespace
