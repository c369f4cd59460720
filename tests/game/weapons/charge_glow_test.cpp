#include <gtest/gtest.h>

#include "data/arena.h"
#include "race/rider_dynamics.h"
#include "race/rider_weapon_control.h"
#include "race/world_objects.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "weapons/charge_glow.h"

namespace {

class ChargeGlowTest : public WeaponFixture {
protected:
    ChargeGlow* MakeGlow(int32_t bikeKind)
    {
        InitArenas();
        g_WorldObjectList = nullptr;
        g_Bikes[0].modelIndex = bikeKind;
        g_Bikes[0].chargeEnergy = 100.0f;
        g_Bikes[0].chargeGlow = CreateChargeGlow(&g_Bikes[0]);
        auto* glow = reinterpret_cast<ChargeGlow*>(g_Bikes[0].chargeGlow);
        // Idle long enough that the first press is not a quick second one.
        for (int i = 0; glow != nullptr && i < 10; ++i)
            Tick(glow, false);
        return glow;
    }
    // One tick with the charge control held or not; the shots fired so far.
    int Tick(ChargeGlow* glow, bool held)
    {
        if (held)
            RequestCharge(&g_Bikes[0]);
        UpdateChargeGlow(&glow->header, nullptr);
        return g_ShotPool.count;
    }
    int32_t LastShotKind() const
    {
        for (int i = kShotPoolSize - 1; i >= 0; --i)
            if (g_ShotPool.shots[i].state != kShotFree)
                return g_ShotPool.shots[i].kind;
        return -1;
    }
};

TEST_F(ChargeGlowTest, ATapFiresKindZeroAndHoldingClimbsToTheBikesTopLevelOnly)
{
    ChargeGlow* glow = MakeGlow(2);  // one level
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->maxLevel, 1);
    EXPECT_EQ(Tick(glow, true), 0);
    EXPECT_EQ(glow->state, kGlowCharging);
    EXPECT_EQ(Tick(glow, false), 1);  // let go: discharged at once
    EXPECT_EQ(LastShotKind(), 0);
    EXPECT_EQ(glow->state, kGlowDischarging);

    for (int i = 0; i < 40; ++i)
        Tick(glow, false);
    ASSERT_EQ(glow->state, kGlowIdle);
    ResetShots();
    float before = g_Bikes[0].chargeEnergy;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(Tick(glow, true), 0);
    EXPECT_EQ(glow->level, 1);
    // Energy is spent only below the top level: counts 2 to 15.
    EXPECT_FLOAT_EQ(g_Bikes[0].chargeEnergy, before - 14 * 0.15625f);
    EXPECT_EQ(Tick(glow, false), 1);
    EXPECT_EQ(LastShotKind(), 1);
}

TEST_F(ChargeGlowTest, ChargingIsFreeInPlacedStartsChallengesAndWithTheCheat)
{
    struct {
        int32_t placed, mode;
        uint32_t cheats;
        bool free;
    } cases[] = {{0, 0, 0, false}, {1, 0, 0, true}, {0, 2, 0, true}, {0, 0, 256, true}};
    for (const auto& c : cases) {
        ChargeGlow* glow = MakeGlow(4);
        g_PlacedStartMode = c.placed;
        g_GameMode = c.mode;
        g_RaceCheatFlags = c.cheats;
        for (int i = 0; i < 20; ++i)
            Tick(glow, true);
        EXPECT_EQ(g_Bikes[0].chargeEnergy == 100.0f, c.free) << c.placed << c.mode << c.cheats;
    }
    g_PlacedStartMode = g_GameMode = 0;
    g_RaceCheatFlags = 0;
}

TEST_F(ChargeGlowTest, AQuickSecondPressAutoFiresAtTheFirstLevelWhileHeld)
{
    ChargeGlow* glow = MakeGlow(4);  // four levels
    for (int i = 0; i < 20; ++i)
        Tick(glow, true);  // level 1
    Tick(glow, false);
    EXPECT_EQ(LastShotKind(), 1);
    while (glow->state != kGlowIdle)
        Tick(glow, false);
    Tick(glow, false);
    Tick(glow, true);  // within 10 ticks of the end
    EXPECT_EQ(glow->autoFire, 1u);
    ResetShots();
    int shots = 0;
    for (int i = 0; i < 300; ++i)
        shots = Tick(glow, true);
    EXPECT_GE(shots, 4);  // fires by itself again and again
    EXPECT_EQ(LastShotKind(), 1);
    EXPECT_EQ(glow->heldLevel, 1);
}

// The rider's map names no charge control: the fire button, held with no
// weapon in hand, charges the gun while there is energy; with a weapon held
// it charges nothing, nor does the drop button.
TEST_F(ChargeGlowTest, TheFireButtonChargesTheGunOnlyEmptyHandedWithEnergy)
{
    ChargeGlow* glow = MakeGlow(0);
    ASSERT_NE(glow, nullptr);
    BikeRecord& bike = g_Bikes[0];
    const RiderControlMap& map = kDefaultRiderControls;
    const auto fire = static_cast<uint16_t>(map.word[kControlWeaponA]);
    const auto drop = static_cast<uint16_t>(map.word[kControlWeaponB]);
    struct Case {
        uint16_t button;
        int32_t held;
        float energy;
        uint32_t charges;
    } cases[] = {
        {fire, kWeaponNone, 100.0f, 1},
        {fire, MissileSalvo2, 100.0f, 0},
        {fire, kWeaponNone, 0.0f, 0},
        {drop, kWeaponNone, 100.0f, 0},
    };
    for (const Case& c : cases) {
        bike.heldWeapon = c.held;
        bike.chargeEnergy = c.energy;
        bike.actionFlags = 0;
        glow->chargeRequest = 0;
        OSContPad pad{};
        pad.button = c.button;
        RiderWeaponControl(&pad, &bike, c.button, &map);  // held, not a new press
        EXPECT_EQ(glow->chargeRequest, c.charges) << c.button << " " << c.held << " " << c.energy;
        EXPECT_EQ(bike.actionFlags & 2u, c.charges * 2u) << c.button << " " << c.held << " " << c.energy;
    }
}

// With the rear-fire word set a discharge fires a second shot of the same
// kind backwards; without it only the forward one.
TEST_F(ChargeGlowTest, TheRearFireWordAddsABackwardShotToEachDischarge)
{
    for (int32_t rear : {0, 1}) {
        ChargeGlow* glow = MakeGlow(0);
        ASSERT_NE(glow, nullptr);
        ResetShots();
        g_Bikes[0].rearFire = rear;
        for (int i = 0; i < 20; ++i)
            Tick(glow, true);  // level 1
        ASSERT_EQ(Tick(glow, false), 1 + rear);
        int forward = 0, backward = 0;
        for (const ShotRecord& shot : g_ShotPool.shots) {
            if (shot.state == kShotFree)
                continue;
            EXPECT_EQ(shot.kind, 1);
            float along = Dot3(shot.velocity, g_Bikes[0].axis);
            forward += along > 0.0f;
            backward += along < 0.0f;
        }
        EXPECT_EQ(forward, 1) << "rear fire " << rear;
        EXPECT_EQ(backward, rear) << "rear fire " << rear;
    }
    g_Bikes[0].rearFire = 0;
}

TEST_F(ChargeGlowTest, EveryBikeKindHasALevelCount)
{
    EXPECT_EQ(ChargeLevelsOf(0), 3);
    EXPECT_EQ(ChargeLevelsOf(12), 4);
    EXPECT_EQ(ChargeLevelsOf(13), 3);  // the second livery of kind 0
    EXPECT_EQ(ChargeLevelsOf(25), 4);
    EXPECT_EQ(ChargeLevelsOf(-1), 3);
}

}  // namespace
