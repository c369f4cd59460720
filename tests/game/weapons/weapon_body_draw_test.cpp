#include <gtest/gtest.h>

#include "common/interpolation.h"
#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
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

}  // namespace
