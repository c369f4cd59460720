/*
 * Drives ApplyBikeHitImpulse on the first bike and checks three results: the energy left, the
 * value-8 bit of actionFlags and the stored pending impulse. It then checks DamageFactorOf across
 * bike kinds and RiderEndTest after repeated hits. The call reads the cheat and placed-start
 * globals as well as the bike's own fields.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/game_data.h"
#include "race/race_thread.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "weapons/bike_hits.h"

namespace {

using BikeHitsTest = WeaponFixture;

TEST_F(BikeHitsTest, HitImpulseTable)
{
    constexpr float kNaN = NAN;
    // One row per call: push direction, hit strength, bike state, cheat and placed-start words,
    // then the expected energy, value-8 flag and first pending impulse component.
    struct Case {
        float v[3];
        float strength;
        int32_t bikeState;
        uint32_t cheats;
        int32_t placed;
        float shieldAfter;
        bool flagged;
        float impulse0;
    } cases[] = {
        {{0, 0, 0}, 2.0f, 0, 0, 0, 98.0f, true, 0.05f},      // a zero push still pushes
        {{1, 0, 0}, 2.0f, 6, 0, 0, 100.0f, false, 1.0f},     // invulnerable: only the push
        {{1, 0, 0}, -3.0f, 0, 0, 0, 97.0f, false, 1.0f},     // silent ground damage
        {{1, 0, 0}, 5.0f, 0, 256, 0, 100.0f, true, 1.0f},    // no-damage cheat
        {{1, 0, 0}, 10.0f, 0, 0, 1, 93.0f, true, 1.0f},      // placed-start races soften hits
        {{kNaN, 1, 0}, kNaN, 0, 0, 0, 100.0f, false, 0.0f},  // a broken impulse stays finite
    };
    for (const Case& c : cases) {
        // Every field and global the call reads is reset per row, so one row's leftover energy or
        // flags cannot leak into the next.
        BikeRecord& b = g_Bikes[0];
        b.energy = 100.0f;
        b.actionFlags = 0;
        b.bikeState = c.bikeState;
        g_RaceCheatFlags = c.cheats;
        g_PlacedStartMode = c.placed;
        float v[3] = {c.v[0], c.v[1], c.v[2]};
        ApplyBikeHitImpulse(&b, v, c.strength);
        EXPECT_NEAR(b.energy, c.shieldAfter, 1e-4f) << c.strength;
        EXPECT_EQ((b.actionFlags & 8) != 0, c.flagged) << c.strength;
        EXPECT_FLOAT_EQ(b.pendingHit[0], c.impulse0) << c.strength;
        EXPECT_TRUE(std::isfinite(b.pendingHit[0]) && std::isfinite(b.energy));
    }
}

TEST_F(BikeHitsTest, ShieldNeverGoesBelowZeroAndEveryBikeKindHasADamageFactor)
{
    BikeRecord& b = g_Bikes[0];
    float v[3] = {1, 0, 0};
    // A strength of 500 exceeds any energy, so this checks the clamp at zero.
    ApplyBikeHitImpulse(&b, v, 500.0f);
    EXPECT_EQ(b.energy, 0.0f);
    // Kind -1 is included, so a kind below the range also gets a factor above 0.5.
    for (int32_t kind = -1; kind < 26; ++kind)
        EXPECT_GT(DamageFactorOf(kind), 0.5f) << kind;
    EXPECT_FLOAT_EQ(DamageFactorOf(13), DamageFactorOf(0));
}

// The shield's energy is the rider's: the hit that empties it knocks the
// rider out, unless the cheat turns damage off.
TEST_F(BikeHitsTest, TheHitThatEmptiesTheShieldKnocksTheRiderOut)
{
    BikeRecord& b = g_Bikes[0];
    // With a factor of 1, two 60-strength hits exceed the 100 energy while one does not.
    b.damageFactor = 1.0f;
    // 256 is the cheat word that turns damage off, as in the table's no-damage row.
    for (uint32_t cheats : {0u, 256u}) {
        g_RaceCheatFlags = cheats;
        b.energy = 100.0f;
        float v[3] = {1, 0, 0};
        ApplyBikeHitImpulse(&b, v, 60.0f);
        EXPECT_FALSE(RiderEndTest(&b)) << cheats;
        ApplyBikeHitImpulse(&b, v, 60.0f);
        EXPECT_EQ(RiderEndTest(&b), cheats == 0) << cheats;
    }
}

}  // namespace
