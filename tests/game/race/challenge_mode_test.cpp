// The drone-target challenge: the cash-in bands, the order free target slots
// are taken in, a seeded wave, and a challenge race through the race thread.
#include <gtest/gtest.h>

#include <cmath>

#include "race/bike_record.h"
#include "race/challenge_mode.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/rider_weapon_control.h"
#include "weapons/shots.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

#include "common/vector_math.h"
#include "tests/game/race/race_thread_fixture.h"

namespace {

TEST(ChallengeRewardTest, ScoreBandsChooseTheWeaponAndTheEnergyStep)
{
    struct Case {
        int32_t score, chain, weapon;
        float step;
    };
    const Case cases[] = {
        {0, 2, 0, 15.0f},    {13999, 6, 21, 15.0f}, {14000, 2, 1, 10.0f}, {29999, 4, 8, 10.0f},
        {30000, 3, 5, 8.0f}, {49999, 2, 2, 8.0f},   {50000, 4, 10, 5.0f}, {59999, 5, 17, 5.0f},
        {60000, 3, 6, 2.0f}, {900000, 4, 11, 2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChallengeRewardWeapon(c.score, c.chain), c.weapon) << c.score << " chain " << c.chain;
        EXPECT_EQ(ChallengeEnergyStep(c.score), c.step) << c.score;
    }
}

class ChallengeRaceTest : public RaceThreadTest {};

TEST_F(ChallengeRaceTest, FreeSlotsAreTakenFirstThenDyingOnesAndAWaveIsSeeded)
{
    StartRace(2, 0, 1);
    ASSERT_EQ(g_RaceSetupFailed, 0);
    ASSERT_NE(g_Challenge, nullptr);
    EXPECT_EQ(g_NumBikes, 8);
    for (int32_t t = 0; t < kChallengeTargets; ++t)
        EXPECT_EQ(g_Challenge->targets[t].state, kTargetFree);
    EXPECT_EQ(FindFreeChallengeTarget(), 0);
    for (int32_t t = 0; t < kChallengeTargets; ++t)
        g_Challenge->targets[t].state = 1;
    EXPECT_EQ(FindFreeChallengeTarget(), -1);
    g_Challenge->targets[5].state = kTargetDyingLast;
    g_Challenge->targets[3].state = kTargetDyingBonus;
    EXPECT_EQ(FindFreeChallengeTarget(), 3);
    g_Challenge->targets[6].state = kTargetFree;
    EXPECT_EQ(FindFreeChallengeTarget(), 6);

    for (int32_t t = 0; t < kChallengeTargets; ++t)
        InitChallengeTarget(t);
    g_Challenge->remaining = 0;
    g_Challenge->waveCounter = 7;  // the first wave with a bonus target
    g_Challenge->perfectWaves = 16;
    SetupChallengeWave();
    EXPECT_EQ(g_Challenge->remaining, 5);
    EXPECT_EQ(g_Challenge->bonusCount, 1);
    EXPECT_EQ(g_Challenge->bonusValue, 800);
    EXPECT_EQ(g_Challenge->waveCounter, 8);
    EXPECT_FLOAT_EQ(g_Challenge->bonusThreshold, 80.0f - 3.5f - 4.0f);
    uint32_t state = g_Challenge->targets[0].state;
    EXPECT_GE(state, 1u);
    EXPECT_LE(state, 4u);  // pattern 0 moved at most three steps
    for (int32_t t = 0; t < 5; ++t) {
        EXPECT_EQ(g_Challenge->targets[t].state, state);
        EXPECT_FLOAT_EQ(g_Challenge->targets[t].threshold, 96.0f);
        EXPECT_FLOAT_EQ(g_Challenge->targets[t].rate, 1.0625f);
        EXPECT_LT(g_Challenge->targets[t].life, 0.0f);
        // Waiting to start, its bike is out of the world, where no blast
        // near the player reaches it.
        float apart[3];
        Sub3(g_Bikes[t + 1].position, g_Bikes[0].position, apart);
        EXPECT_GT(Dot3(apart, apart), 1e10f) << "target " << t;
    }
    EXPECT_EQ(g_Challenge->targets[5].state, kTargetFree);
}

TEST_F(ChallengeRaceTest, WavesComeAndDestroyedTargetsScore)
{
    StartRace(2, 0, 1);
    ASSERT_EQ(g_RaceSetupFailed, 0);
    // No one at the pad: the computer rides the player's bike.
    g_Bikes[0].raceState = kRaceStateComputer;
    g_Bikes[0].skillFactor = 1.0f;
    int32_t waves = 0, lastWave = 0, kills = 0;
    for (int32_t tick = 0; tick < 6000; ++tick) {
        Tick(tick);
        if (g_Challenge->waveCounter != lastWave) {
            ++waves;
            lastWave = g_Challenge->waveCounter;
        }
        // Every started target a little after it appears is shot down.
        for (int32_t t = 0; t < kChallengeTargets; ++t) {
            ChallengeTarget& target = g_Challenge->targets[t];
            float p[3], f[3], u[3];
            if (GetChallengeTargetPose(t, p, f, u)) {
                ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
                if (target.state >= 1 && target.state <= 10 && target.life > 200) {
                    g_Bikes[t + 1].energy = 0.0f;
                    ++kills;
                }
                // ... and the player rides through every wreck.
                if (target.state == kTargetDyingLast || target.state == kTargetDyingBonus)
                    for (int k = 0; k < 3; ++k)
                        target.position[k] = (g_Bikes[0].frontPoint[k] + g_Bikes[0].backPoint[k]) * 0.5f;
            }
        }
    }
    EXPECT_GE(waves, 3);
    EXPECT_GE(kills, 10);
    // the score is the player's bike's, which the results read
    EXPECT_GE(g_Bikes[0].raceScore, 100 * 10);
    EXPECT_GT(g_ChallengeChain, 0);
    int32_t chain = g_ChallengeChain;
    ChallengeDifficulty();
    EXPECT_EQ(g_ChallengeChain, 0);
    EXPECT_GT(chain, 1);
}

// Cashing in: a chain of one is only praised (a sound and a line) and leaves
// the rider as it was; from two on the chain buys a weapon, and past six the
// rest tops up the energy.
TEST_F(ChallengeRaceTest, AChainOfOneIsPraisedAndLongerChainsBuyWeapons)
{
    StartRace(2, 0, 1);
    ASSERT_EQ(g_RaceSetupFailed, 0);
    BikeRecord& bike = g_Bikes[0];
    ASSERT_NE(bike.launcher, nullptr);
    bike.raceScore = 0;
    struct Case {
        int32_t chain, request;
        float energyAfter;
    } cases[] = {{1, -1, 50.0f}, {2, 0, 50.0f}, {5, 17, 50.0f}, {8, 21, 80.0f}};
    for (const Case& c : cases) {
        bike.launcher->state = kBodyIdle;
        bike.weaponRequest = -1;
        bike.energy = 50.0f;
        g_ChallengeChain = c.chain;
        ChallengeDifficulty();
        EXPECT_EQ(g_ChallengeChain, 0) << c.chain;
        EXPECT_EQ(bike.weaponRequest, c.request) << c.chain;
        EXPECT_FLOAT_EQ(bike.energy, c.energyAfter) << c.chain;
    }
}

TEST_F(ChallengeRaceTest, WrecksNearThePlayerAddToTheChain)
{
    StartRace(2, 0, 1);
    ASSERT_EQ(g_RaceSetupFailed, 0);
    const BikeRecord& bike = g_Bikes[0];
    float mid[3];
    for (int k = 0; k < 3; ++k)
        mid[k] = (bike.frontPoint[k] + bike.backPoint[k]) * 0.5f;
    struct Case {
        uint32_t state;
        float away;
        bool collected;
    } cases[] = {
        {kTargetDyingLast, 0.0f, true},     // +1
        {kTargetDyingBonus, 250.0f, true},  // +2
        {kTargetDyingLast, 300.0f, false},  // out of reach
        {1, 0.0f, false},                   // not a wreck
    };
    for (int32_t t = 0; t < 4; ++t) {
        ChallengeTarget& target = g_Challenge->targets[t];
        target.state = cases[t].state;
        target.life = 10.0f;
        for (int k = 0; k < 3; ++k)
            target.position[k] = mid[k];
        target.position[1] += cases[t].away;
    }
    g_ChallengeChain = 0;
    CollectChallengeTargets();
    EXPECT_EQ(g_ChallengeChain, 3);
    for (int32_t t = 0; t < 4; ++t)
        EXPECT_EQ(g_Challenge->targets[t].state == kTargetFree, cases[t].collected) << t;
}

TEST_F(ChallengeRaceTest, TargetsFireByTheirPeriodWithinRangeAndCone)
{
    StartRace(2, 0, 1);
    ASSERT_EQ(g_RaceSetupFailed, 0);
    const BikeRecord& bike = g_Bikes[0];
    struct Case {
        uint32_t state;
        int32_t perfect;
        float ahead;    // along the target's forward axis from the player
        float across;   // to the side
        int32_t fires;  // in 120 ticks
    } cases[] = {
        {1, 0, 300.0f, 0.0f, 6},              // period 20
        {2, 100, 300.0f, 0.0f, 24},           // period 5 once the waves are perfect
        {5, 0, 300.0f, 0.0f, 12},             // period 10
        {8, 0, 300.0f, 0.0f, 4},              // period 30
        {kTargetBonus, 0, 300.0f, 0.0f, 15},  // period 8
        {1, 0, 600.0f, 0.0f, 0},              // out of range
        {5, 0, 300.0f, 200.0f, 0},            // outside a 10-degree cone
        {1, 0, 300.0f, 100.0f, 6},            // inside a 30-degree one
    };
    for (const Case& c : cases) {
        for (ChallengeTarget& other : g_Challenge->targets)
            other.state = kTargetFree;
        ChallengeTarget& target = g_Challenge->targets[0];
        target.state = c.state;
        target.life = 10.0f;
        g_Challenge->perfectWaves = c.perfect;
        Set3(target.forward, 0.0f, 0.0f, 1.0f);
        Set3(target.position, bike.position[0] + c.across, bike.position[1], bike.position[2] + c.ahead);
        int32_t fires = 0;
        for (int32_t tick = 0; tick < 120; ++tick) {
            g_FrameCounter = 1000 + tick;
            ResetShots();
            fires += ChallengeTargetFire(0);
        }
        EXPECT_EQ(fires, c.fires) << c.state << " " << c.ahead << " " << c.across;
    }
}

TEST_F(ChallengeRaceTest, AnEmptyHandedFirePressCashesInTheChainUnlessTheLauncherIsBusy)
{
    StartRace(2, 0, 1);
    ASSERT_EQ(g_RaceSetupFailed, 0);
    BikeRecord& bike = g_Bikes[0];
    ASSERT_NE(bike.launcher, nullptr);
    const RiderControlMap& map = kDefaultRiderControls;
    OSContPad pad{};
    pad.button = static_cast<uint16_t>(map.word[kControlWeaponA]);
    struct Case {
        uint32_t launcherState;
        int32_t chainAfter;
    } cases[] = {{kBodyIdle, 0}, {kBodyThrown, 0}, {kBodyHeld, 3}, {kBodyFlyIn, 3}};
    for (const Case& c : cases) {
        bike.heldWeapon = kWeaponNone;
        bike.launcher->state = c.launcherState;
        g_ChallengeChain = 3;
        RiderWeaponControl(&pad, &bike, 0, &map);
        EXPECT_EQ(g_ChallengeChain, c.chainAfter) << c.launcherState;
        // A held button is no new press.
        g_ChallengeChain = 3;
        bike.launcher->state = kBodyIdle;
        RiderWeaponControl(&pad, &bike, pad.button, &map);
        EXPECT_EQ(g_ChallengeChain, 3);
    }
}

}  // namespace
