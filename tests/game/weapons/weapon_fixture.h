// A bike and its launcher outside any race, for the weapon tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "race/race_order.h"
#include "render/gbi_builders.h"
#include "tests/game/race/race_globals.h"
#include "weapons/shots.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

// Each test starts with two computer-ridden bikes, at z 0 and z 1000, both linked into proximity
// bucket 0. Each bike has its own idle launcher, whose update is the real UpdateWeaponLauncher, so
// Tick runs the launcher code itself.
class WeaponFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRaceGlobals();
        g_FrameTicks = 1;
        g_PickupsEnabled = 1;
        ResetShots();
        // PlaceBike pushes onto the bucket head, so the heads are cleared first; a head left from
        // an earlier test would chain the new bikes onto stale records.
        for (BikeRecord*& head : g_ProximityBuckets)
            head = nullptr;
        g_NumBikes = 2;
        for (int i = 0; i < 2; ++i)
            PlaceBike(i, static_cast<float>(i) * 1000.0f);
    }

    // Bike i at z, facing +z, upright, in proximity bucket 0.
    void PlaceBike(int i, float z)
    {
        BikeRecord& b = g_Bikes[i];
        b.playerIndex = i;
        b.raceState = kRaceStateComputer;
        Set3(b.position, 0, 0, z);
        Set3(b.frontPoint, 0, 0, z + 50);
        Set3(b.frontPointPrev, 0, 0, z + 50);
        Set3(b.backPoint, 0, 0, z - 50);
        Set3(b.backPointPrev, 0, 0, z - 50);
        Set3(b.up, 0, 1, 0);
        Set3(b.forward, 0, 0, 1);
        Set3(b.axis, 0, 0, 1);
        Set3(b.side, 1, 0, 0);
        Set3(b.gravity, 0, -0.7f, 0);
        b.heldWeapon = kWeaponNone;
        b.weaponRequest = -1;
        b.energy = 100.0f;
        b.damageFactor = 1.0f;
        // Pushing onto the front means bucket 0 reads bike 1, then bike 0, after SetUp.
        b.bucketNext = g_ProximityBuckets[0];
        g_ProximityBuckets[0] = &b;
        // The launcher is zeroed before it is wired, so no state, counter or type from an earlier
        // placing survives.
        launchers_[i] = WeaponLauncher{};
        launchers_[i].owner = &b;
        launchers_[i].type = kWeaponNone;
        launchers_[i].header.update = UpdateWeaponLauncher;
        launchers_[i].header.draw = IdleLauncherDraw;
        Set3(launchers_[i].up, 0, 1, 0);
        b.launcher = &launchers_[i];
    }

    // Calls go through header.update rather than UpdateWeaponLauncher directly, so a launcher that
    // has switched its update function runs the new one on the next tick.
    void Tick(WeaponLauncher& l, int n = 1)
    {
        for (int k = 0; k < n; ++k)
            l.header.update(&l.header, nullptr);
    }

    WeaponLauncher launchers_[2];
};

// The commands of a list, up to and with its end.
inline std::vector<GbiCommand> ListedCommands(uint32_t list)
{
    const auto* at = console::ToHostAs<GbiCommand>(list);
    std::vector<GbiCommand> out;
    // The do-while copies before it tests, so the end command is included; only w0 is compared,
    // and a list with no end runs on past its memory.
    do
        out.push_back(*at);
    while ((at++)->w0 != dl::End().w0);
    return out;
}

// How often `command` appears in `list`.
inline int CountCommand(const std::vector<GbiCommand>& list, GbiCommand command)
{
    int n = 0;
    for (const GbiCommand& c : list)
        n += c.w0 == command.w0 && c.w1 == command.w1;
    return n;
}
