/*
 * Exercises the shield that UpdateBikeShield advances each tick for the first bike, and
 * BikeHitHandler's reaction to the surfaces under the bike's front and back contacts. The fixture
 * points the shield at that bike and puts plain road under both contacts of the first two bikes,
 * so each test changes only what it studies. A hit from ApplyBikeHitImpulse is seen on the
 * shield's next update, which then steps through contact, fading, last fade and idle. An
 * invulnerable bike state instead opens, holds and closes a bubble.
 */
#include <gtest/gtest.h>

#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/bike_types.h"
#include "race/collision.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "weapons/bike_hits.h"
#include "weapons/bike_shield.h"

namespace {

class ShieldTest : public WeaponFixture {
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        shield_.bike = &g_Bikes[0];
        shield_.state = kShieldIdle;
        // Mask 1 carries none of the pad, damaging, boost or own-push bits used below, so no test
        // inherits recharge or ground damage.
        for (BikeRecord* b : {&g_Bikes[0], &g_Bikes[1]}) {
            b->frontHit.topType = b->backHit.topType = kSurfaceRoad;
            b->frontHit.typeMask = b->backHit.typeMask = 1;
        }
    }
    // Ticks until the shield leaves its state; the state it reaches.
    int16_t RunOut(int limit = 2000)
    {
        const int16_t from = shield_.state;
        // The limit keeps a state that never changes from hanging the test; the unchanged state is
        // then returned and fails the caller's expectation.
        for (int i = 0; i < limit && shield_.state == from; ++i)
            UpdateBikeShield(&shield_.header, nullptr);
        return shield_.state;
    }
    void Hit()
    {
        float v[3] = {1, 0, 0};
        // Strength 5 is a damaging hit on a vulnerable bike, enough to start the contact shimmer.
        ApplyBikeHitImpulse(&g_Bikes[0], v, 5.0f);
    }
    BikeShield shield_{};
};

TEST_F(ShieldTest, PadsRechargeByFourAPerTickUpToAHundred)
{
    BikeRecord& b = g_Bikes[0];
    b.energy = 98.0f;
    b.chargeEnergy = 50.0f;
    // Bits 2 and 3 are the two pad kinds: energy 98 is capped at 100 (a step of 4 clipped to 2),
    // while charge energy rises the full 4, from 50 to 54.
    b.backHit.typeMask |= 1u << 2 | 1u << 3;  // both pads
    EXPECT_EQ(BikeHitHandler(&b, &shield_), 1);
    EXPECT_EQ(shield_.mode, kBothRecharge);
    EXPECT_EQ(b.energy, 100.0f);
    EXPECT_EQ(b.chargeEnergy, 54.0f);
    EXPECT_EQ(b.hitHandlerHold, 60);
    // Zeroed before each further call; with energy now full, only charge energy is left to
    // recharge.
    b.pendingHitFlag = 0;
    EXPECT_EQ(BikeHitHandler(&b, &shield_), 1);  // only the energy left to fill
    EXPECT_EQ(shield_.mode, kEnergyRecharge);
    g_GameMode = 2;  // no pads in challenges: the pad counts as nothing
    b.pendingHitFlag = 0;
    EXPECT_EQ(BikeHitHandler(&b, &shield_), 0);
    g_GameMode = 0;
}

TEST_F(ShieldTest, OnlyDamagingGroundUnderEitherContactHurts)
{
    // The first difficulty row's groundDamage, scaled by damageFactor, is what each damaging row
    // must subtract.
    g_DifficultyParams = &g_DifficultyTable[0];
    const float damage = g_DifficultyParams->groundDamage;
    BikeRecord& b = g_Bikes[0];
    // Rows give the front and back top surfaces, the front mask and the expected return: 2 for
    // damaging ground, 0 otherwise.
    struct {
        int32_t front, back;
        uint32_t mask;
        int32_t result;
    } cases[] = {
        {kSurfaceRough, kSurfaceRoad, 1u << 1, 2},
        {kSurfaceRoad, kSurfaceOwnPush, 1u << 14, 2},
        {kSurfaceRoad, kSurfaceRoad, 1u << 12, 0},  // a boost strip costs nothing
        {kSurfaceRoad, kSurfaceRoad, 0, 0},
    };
    for (const auto& c : cases) {
        b.energy = 100.0f;
        b.actionFlags = 0;
        b.frontHit.topType = c.front;
        b.backHit.topType = c.back;
        b.frontHit.typeMask = c.mask;
        // Upward pushes on both contacts, so the rows differ only in surface and mask.
        Set3(b.frontHit.push, 0, 1, 0);
        Set3(b.backHit.push, 0, 1, 0);
        EXPECT_EQ(BikeHitHandler(&b, &shield_), c.result) << c.front << " " << c.back;
        EXPECT_EQ(b.energy, c.result == 2 ? 100.0f - damage * b.damageFactor : 100.0f);
        EXPECT_EQ(b.pendingHitFlag, 0);
        EXPECT_EQ((b.actionFlags & 4u) != 0, c.result == 2);  // the bike's mark of damaging ground
    }
}

TEST_F(ShieldTest, AHitShimmersFadesAndEndsAndTheBubbleOpensHoldsAndCloses)
{
    BikeRecord& b = g_Bikes[0];
    Hit();
    // The hit is picked up only by this update, so the state is checked after it.
    UpdateBikeShield(&shield_.header, nullptr);
    EXPECT_EQ(shield_.state, kShieldContact);
    EXPECT_EQ(shield_.size, 456);
    EXPECT_EQ(RunOut(), kShieldFading);
    EXPECT_EQ(RunOut(), kShieldLastFade);
    EXPECT_EQ(RunOut(), kShieldIdle);

    // The invulnerable bike state alone, with no hit, opens the bubble on the next update.
    b.bikeState = kBikeInvulnerable;
    UpdateBikeShield(&shield_.header, nullptr);
    EXPECT_EQ(shield_.state, kShieldBubbleOpening);
    EXPECT_EQ(RunOut(), kShieldInvulnerable);
    const float energy = b.energy;
    Hit();  // no damage, no shimmer
    EXPECT_EQ(b.energy, energy);
    // The bubble holds for exactly 948 updates after opening, then closes to idle and clears the
    // bike state to 0.
    int held = 0;
    while (shield_.state == kShieldInvulnerable && held < 2000) {
        UpdateBikeShield(&shield_.header, nullptr);
        ++held;
    }
    EXPECT_EQ(held, 948);
    EXPECT_EQ(RunOut(), kShieldIdle);
    EXPECT_EQ(b.bikeState, 0);
}

// The scrape of a hit and the recharge hum are heard from every bike with a
// view still racing, the player's own as much as a computer rider's; a bike
// without a view, or one out of the race, stays silent.
TEST_F(ShieldTest, AHitScrapesAndAPadHumsForEveryBikeWithAView)
{
    BikeRecord& b = g_Bikes[0];
    struct {
        int32_t raceState;
        bool view, heard;
    } cases[] = {{kRaceStateHuman, true, true},
                 {kRaceStateComputer, true, true},
                 {kRaceStateHuman, false, false},
                 {kRaceStateKnockedOut, true, false}};
    for (const auto& c : cases) {
        b.raceState = c.raceState;
        b.camera = c.view ? &g_ViewCameras[0] : nullptr;
        // Each row resets state, pitch and volume, so only this row's contact update can lower the
        // pitch below 1.
        shield_.state = kShieldIdle;
        shield_.scrapePitch = 1.0f;
        shield_.rechargeVolume = 0;
        Hit();
        UpdateBikeShield(&shield_.header, nullptr);
        ASSERT_EQ(shield_.state, kShieldContact);
        EXPECT_EQ(shield_.scrapePitch < 1.0f, c.heard) << "race state " << c.raceState << " view " << c.view;
        // RunOut leaves contact; the loop finishes both fades, so the pad check starts from idle.
        RunOut(2000);
        while (shield_.state != kShieldIdle)
            UpdateBikeShield(&shield_.header, nullptr);
        b.energy = 50.0f;
        // The pad bit stays on for two updates, enough for a heard bike's hum to reach 65536, then
        // is cleared for the next row.
        b.backHit.typeMask |= 1u << 2;  // a shield pad
        UpdateBikeShield(&shield_.header, nullptr);
        UpdateBikeShield(&shield_.header, nullptr);
        b.backHit.typeMask &= ~(1u << 2);
        EXPECT_EQ(shield_.rechargeVolume == 65536, c.heard)
            << "race state " << c.raceState << " view " << c.view;
    }
    // Restored so later tests see the first bike human and without a view.
    b.camera = nullptr;
    b.raceState = kRaceStateHuman;
}

TEST_F(ShieldTest, InvulnerabilityFiredWhileAHitFadesIsKept)
{
    BikeRecord& b = g_Bikes[0];
    Hit();
    UpdateBikeShield(&shield_.header, nullptr);
    // The first RunOut reaches fading, the second the last fade, where invulnerability is then
    // set.
    RunOut();
    ASSERT_EQ(RunOut(), kShieldLastFade);
    b.bikeState = kBikeInvulnerable;
    UpdateBikeShield(&shield_.header, nullptr);
    UpdateBikeShield(&shield_.header, nullptr);
    EXPECT_EQ(shield_.state, kShieldBubbleOpening);
    // The invulnerable state survives this change, unlike the bubble's end, which resets it to 0.
    EXPECT_EQ(b.bikeState, kBikeInvulnerable);
}

}  // namespace
