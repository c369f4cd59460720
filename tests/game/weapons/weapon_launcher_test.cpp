/*
 * Unit checks of the weapon launcher and the rider fire control, run on the two-bike fixture. They
 * cover how a request becomes a launcher body, where the fly-in arc places that body, what a fire
 * press does for each held weapon, how stuns hold back firing, and a few weapon-table rows. Each
 * test calls the code directly, through RequestWeapon and Tick, MoveProjectile, or
 * RiderWeaponControl. The pad's button is the default map's weapon-A word.
 */
#include <gtest/gtest.h>

#include "race/rider_dynamics.h"
#include "race/rider_weapon_control.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "weapons/weapon_bodies.h"

namespace {

using LauncherTest = WeaponFixture;

TEST_F(LauncherTest, RequestIsTakenOnlyByAnIdleLauncherAndBadTypesLeaveItIdle)
{
    WeaponLauncher& l = launchers_[0];
    BikeRecord& b = g_Bikes[0];
    RequestWeapon(&b, 25);
    // One tick of an idle launcher takes the request: it moves to kBodyFlyIn, takes type 25 and
    // clears the bike's request to -1.
    Tick(l);
    EXPECT_EQ(l.state, kBodyFlyIn);
    EXPECT_EQ(l.type, 25u);
    EXPECT_EQ(b.weaponRequest, -1);
    // While the body is out, a new request waits.
    RequestWeapon(&b, 3);
    Tick(l);
    EXPECT_EQ(b.weaponRequest, 3);
    EXPECT_EQ(l.type, 25u);

    // Each bad type is expected to be dropped: the request is cleared, while the launcher stays
    // idle with its own update still installed.
    for (int32_t bad : {16, 31, 59, 60, 1000, -7}) {
        WeaponLauncher& other = launchers_[1];
        RequestWeapon(&g_Bikes[1], bad);
        Tick(other);
        EXPECT_EQ(other.state, kBodyIdle) << bad;  // still able to collect
        EXPECT_EQ(other.header.update, &UpdateWeaponLauncher) << bad;
        EXPECT_EQ(g_Bikes[1].weaponRequest, -1) << bad;
    }
}

TEST_F(LauncherTest, FlyInArcStartsBehindAndAboveAndEndsAtTheHoverPoint)
{
    WeaponLauncher& l = launchers_[0];
    BikeRecord& b = g_Bikes[0];
    l.state = kBodyFlyIn;
    Set3(l.hover, 1, 2, 3);
    struct Case {
        int32_t counter;
        float expect[3];
    } cases[] = {{0, {1, 2 + 256, 3 - 50 - 512}}, {32768, {1, 2, 3 - 50}}};
    for (const Case& c : cases) {
        l.counter = c.counter;
        MoveProjectile(&l);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(l.header.position[i], c.expect[i], 0.01f) << c.counter << " axis " << i;
    }
    (void)b;
}

TEST_F(LauncherTest, FirePressActsByHeldWeapon)
{
    BikeRecord& b = g_Bikes[0];
    const RiderControlMap& map = kDefaultRiderControls;
    auto fire = static_cast<uint16_t>(map.word[kControlWeaponA]);
    OSContPad pad{};
    pad.button = fire;
    struct Case {
        int32_t held;
        int32_t heldAfter;
        int32_t latch;
    } cases[] = {
        {2, 60, 1}, {5, 5, 1}, {15, 16, 1}, {16, 60, 1}, {25, 60, 1}, {21, 60, 1}, {30, 30, 1}, {60, 60, 0},
    };
    for (const Case& c : cases) {
        b.heldWeapon = c.held;
        b.fireLatch = 0;
        RiderWeaponControl(&pad, &b, 0, &map);
        EXPECT_EQ(b.heldWeapon, c.heldAfter) << c.held;
        EXPECT_EQ(b.fireLatch, c.latch) << c.held;
        // A held button is no new press.
        b.fireLatch = 0;
        // The third argument is the previous buttons, so passing fire there makes this a held
        // button rather than a new press.
        RiderWeaponControl(&pad, &b, fire, &map);
        EXPECT_EQ(b.fireLatch, 0) << c.held;
    }
    // The random-weapon cheat hands a human an empty-handed press a weapon.
    g_RaceCheatFlags = 128;
    g_NumPlayers = 1;
    b.heldWeapon = 60;
    RiderWeaponControl(&pad, &b, 0, &map);
    EXPECT_TRUE(b.weaponRequest == 5 || b.weaponRequest == 6 || b.weaponRequest == 9 ||
                b.weaponRequest == 11);
}

// A static pulse's stun refuses the weapons for 240 ticks from its start and
// then ends by itself; a blast's stun runs down without taking the weapons.
TEST_F(LauncherTest, StunsEndAndTheRiderFiresAgain)
{
    BikeRecord& b = g_Bikes[0];
    const RiderControlMap& map = kDefaultRiderControls;
    auto fire = static_cast<uint16_t>(map.word[kControlWeaponA]);
    OSContPad pad{};
    pad.button = fire;
    auto pressAt = [&](int32_t tick) {
        g_FrameCounter = tick;
        b.heldWeapon = 5;
        b.fireLatch = 0;
        b.actionFlags = 0;
        RiderWeaponControl(&pad, &b, 0, &map);
        return b.fireLatch == 1;
    };
    // The stun runs 240 ticks from tick 1, so presses at 1 and 240 are refused and 241 fires; that
    // press clears stunTime and sets bit 2 of actionFlags.
    b.stunTime = 240;
    b.stunStartTime = 1;
    EXPECT_FALSE(pressAt(1));
    EXPECT_FALSE(pressAt(240));
    EXPECT_TRUE(pressAt(241));
    EXPECT_EQ(b.stunTime, 0);
    EXPECT_EQ(b.actionFlags & 2u, 2u);

    // Every press lowers hitStun by one, 2 to 1 to 0, yet still latches.
    b.hitStun = 2;
    EXPECT_TRUE(pressAt(242));
    EXPECT_EQ(b.hitStun, 1);
    EXPECT_TRUE(pressAt(243));
    EXPECT_TRUE(pressAt(244));
    EXPECT_EQ(b.hitStun, 0);

    // A bike out of the race presses nothing; the forward launchers note the
    // firing, the rear pods do not.
    b.raceState = kRaceStateOut;
    EXPECT_FALSE(pressAt(245));
    b.raceState = kRaceStateComputer;
    const struct {
        int32_t held;
        uint32_t fireTime;
    } notes[] = {{11, 300u}, {12, 0u}, {13, 0u}};
    for (const auto& n : notes) {
        b.weaponFireTime = 0;
        g_FrameCounter = 300;
        b.heldWeapon = n.held;
        b.fireLatch = 0;
        RiderWeaponControl(&pad, &b, 0, &map);
        EXPECT_EQ(b.weaponFireTime, n.fireTime) << n.held;
    }
}

TEST_F(LauncherTest, WeaponTableRowsMatchTheirTypes)
{
    EXPECT_EQ(g_WeaponTable[0].iconSlot, 33);
    EXPECT_EQ(g_WeaponTable[11].ammo, 5);
    EXPECT_EQ(g_WeaponTable[7].ammo, 1);
    EXPECT_EQ(g_WeaponTable[29].iconSlot, 55);
    EXPECT_EQ(g_WeaponTable[30].iconSlot, 56);
    // Rows 15 and 16 share one icon slot.
    EXPECT_EQ(g_WeaponTable[16].iconSlot, g_WeaponTable[15].iconSlot);
}

}  // namespace
