// Menu pad reads: dead zone and stick directions, presses, auto-repeat and
// the stick lock.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/menu_pads.h"
#include "race/game_manager.h"

namespace {

void SetPad(int pad, uint16_t buttons, int8_t x = 0, int8_t y = 0, uint8_t error = 0)
{
    g_PlayerPads[pad] = OSContPad{buttons, x, y, error, 0};
}

// The reads (from 0) on which a held button gives a repeat.
std::vector<int> RepeatReads(float scale, int reads)
{
    g_MenuRepeatScale = scale;
    SetPad(0, kPadA);
    std::vector<int> got;
    for (int read = 0; read < reads; read++) {
        ReadMenuPads();
        if (g_MenuPadStates[0].repeat != 0)
            got.push_back(read);
    }
    return got;
}

TEST(MenuPads, HeldButtonRepeatsAfterTheFirstDelay)
{
    EXPECT_EQ(RepeatReads(1.0f, 46), (std::vector<int>{0, 25, 35, 45}));
}

TEST(MenuPads, HalfScaleRepeatsTwiceAsFast)
{
    EXPECT_EQ(RepeatReads(0.5f, 36), (std::vector<int>{0, 25, 30, 35}));
}

TEST(MenuPads, ReleaseResetsTheRepeat)
{
    RepeatReads(1.0f, 20);
    SetPad(0, 0);
    ReadMenuPads();
    EXPECT_EQ(g_MenuPadStates[0].repeat, 0u);
    EXPECT_EQ(g_MenuPadStates[0].repeatTimer, 0);
    SetPad(0, kPadB);
    ReadMenuPads();
    EXPECT_EQ(g_MenuPadStates[0].pressed, uint32_t{kPadB});
    EXPECT_EQ(g_MenuPadStates[0].repeat, uint32_t{kPadB});
}

TEST(MenuPads, StickScalesDeadZonesAndFoldsIntoDirections)
{
    struct Case {
        int8_t x, y;
        int32_t horizontal, vertical;
        uint32_t bits;
    };
    const Case cases[] = {
        {15, 0, 24, 0, kMenuStickRight},  // just past the dead zone
        {14, 0, 0, 0, 0},
        {-15, 0, -24, 0, kMenuStickLeft},
        {0, 60, 0, -96, kMenuStickUp},
        {0, -60, 0, 96, kMenuStickDown},
        {100, 40, 160, -64, kMenuStickRight},  // vertical within half the horizontal
        {60, 60, 96, -96, kMenuStickRight | kMenuStickUp},
    };
    for (const Case& c : cases) {
        SetPad(1, 0, c.x, c.y);
        g_MenuPadStates[1] = {};
        ReadMenuPads();
        const MenuPadState& s = g_MenuPadStates[1];
        EXPECT_EQ(s.horizontal, c.horizontal) << int(c.x) << "," << int(c.y);
        EXPECT_EQ(s.vertical, c.vertical) << int(c.x) << "," << int(c.y);
        EXPECT_EQ(s.held, c.bits) << int(c.x) << "," << int(c.y);
    }
}

TEST(MenuPads, StickLockSuppressesNewDirectionsButNotButtons)
{
    struct Case {
        float scale;
        int lockedReads;
    };
    for (const Case& c : {Case{1.0f, 15}, Case{0.5f, 7}}) {
        g_MenuRepeatScale = c.scale;
        g_MenuPadStates[0] = {};
        SetPad(0, 0, 60, 0);
        ReadMenuPads();
        EXPECT_EQ(g_MenuPadStates[0].pressed, kMenuStickRight);
        // Alternate directions: every change is a new press, suppressed while locked.
        for (int read = 1; read <= c.lockedReads; read++) {
            SetPad(0, read % 2 ? kPadA : 0, read % 2 ? -60 : 60, 0);
            ReadMenuPads();
            uint32_t expect = read % 2 ? uint32_t{kPadA} : 0u;
            EXPECT_EQ(g_MenuPadStates[0].pressed, expect) << "scale " << c.scale << " read " << read;
        }
        SetPad(0, 0, 0, 60);
        ReadMenuPads();
        EXPECT_EQ(g_MenuPadStates[0].pressed, kMenuStickUp) << "scale " << c.scale;
    }
}

// A second tap of the stick while the first one's lock still runs, after the
// stick came back to centre: it moves the menu once and, held on, repeats
// after the first delay as any press, not at once and at the short period.
TEST(MenuPads, StickPushInsideTheLockRepeatsAfterTheFirstDelay)
{
    struct Case {
        float scale;
        std::vector<int> repeats;  // reads of the second push, from 0
    };
    for (const Case& c : {Case{1.0f, {0, 25, 35}}, Case{0.5f, {0, 25, 30, 35}}}) {
        g_MenuRepeatScale = c.scale;
        g_MenuPadStates[0] = {};
        SetPad(0, 0, 60, 0);
        ReadMenuPads();
        SetPad(0, 0);
        ReadMenuPads();
        ASSERT_GT(g_MenuPadStates[0].stickLock, 0);
        SetPad(0, 0, 60, 0);
        std::vector<int> got;
        for (int read = 0; read < 36; read++) {
            ReadMenuPads();
            if (g_MenuPadStates[0].repeat != 0)
                got.push_back(read);
        }
        EXPECT_EQ(got, c.repeats) << "scale " << c.scale;
    }
}

TEST(MenuPads, DisconnectedPadReportsNothingAndReconnectPresses)
{
    SetPad(2, kPadA, 60, 60, 0x08);
    ReadMenuPads();
    EXPECT_EQ(g_MenuPadStates[2].present, 0);
    EXPECT_EQ(g_MenuPadStates[2].held, 0u);
    EXPECT_EQ(g_MenuPadStates[2].horizontal, 0);
    SetPad(2, kPadA);
    ReadMenuPads();
    EXPECT_EQ(g_MenuPadStates[2].present, 1);
    EXPECT_EQ(g_MenuPadStates[2].pressed, uint32_t{kPadA});
}

TEST(MenuPads, ActivePadIsTheOwnerOrTheLowestHeld)
{
    ReadMenuPads();
    EXPECT_EQ(g_ActiveMenuPad, 0u);
    SetPad(3, kPadB);
    SetPad(2, 0, 60, 0);
    ReadMenuPads();
    EXPECT_EQ(g_ActiveMenuPad, 2u);
    g_MenuPadOwner = 1;
    ReadMenuPads();
    EXPECT_EQ(g_ActiveMenuPad, 1u);
}

TEST(MenuPads, StartHeldIsRecordedAtTheFourthReadOnly)
{
    SetPad(1, kPadStart);
    for (int read = 0; read < 3; read++)
        ReadMenuPads();
    EXPECT_EQ(g_StartHeldAtBoot[1], 0);
    SetPad(2, kPadStart);
    ReadMenuPads();
    EXPECT_EQ(g_StartHeldAtBoot[1], 1);
    EXPECT_EQ(g_StartHeldAtBoot[2], 1);
    EXPECT_EQ(g_StartHeldAtBoot[0], 0);
    SetPad(1, 0);
    SetPad(0, kPadStart);
    ReadMenuPads();
    EXPECT_EQ(g_StartHeldAtBoot[0], 0);
    EXPECT_EQ(g_StartHeldAtBoot[1], 1);
}

}  // namespace
