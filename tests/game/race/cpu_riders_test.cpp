#include "race/cpu_riders.h"

#include <cmath>

#include "race/bike_types.h"
#include "race/vec3.h"
#include "tests/game/race/rider_fixture.h"
#include "weapons/weapon_types.h"

namespace rider_test {
namespace {

TEST(CpuSteering, TheStickFollowsTheErrorScaledDownAtLowSpeed)
{
    struct {
        float error, speed;
        int8_t stick;
    } cases[] = {
        {1.0f, 10.0f, -21}, {1.0f, 40.0f, -45}, {2.0f, 70.0f, -70}, {-0.5f, 60.0f, 35},
        {0.1f, 20.0f, -2},  {-9.0f, 5.0f, 70},  {0.0f, 80.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CpuSteerStick(c.error, c.speed), c.stick) << c.error << " at " << c.speed;
}

class CpuTest : public RiderTest {
protected:
    BikeRecord* Moving(int index, float angle, float lateral, float speed, float turn = 0.0f)
    {
        BikeRecord* bike = Place(index, angle, lateral);
        Aim(bike, angle, speed, turn);
        return bike;
    }
    // Turns the bike at `angle` round the ring `turn` degrees to the right of
    // the track, moving along its axle at `speed`.
    void Aim(BikeRecord* bike, float angle, float speed, float turn)
    {
        double a = (angle + turn) * M_PI / 180.0;
        float along[3] = {static_cast<float>(std::cos(a)), 0.0f, static_cast<float>(-std::sin(a))};
        for (int i = 0; i < 3; ++i) {
            bike->frontPoint[i] = bike->position[i] + along[i] * bike->wheelbase / 2;
            bike->backPoint[i] = bike->position[i] - along[i] * bike->wheelbase / 2;
            bike->velocity[i] = along[i] * speed;
        }
    }
    OSContPad Drive(BikeRecord* bike)
    {
        OSContPad pad{};
        CpuRiderDrive(&pad, bike, &kDefaultRiderControls);
        return pad;
    }
    const uint16_t throttle_ = static_cast<uint16_t>(kDefaultRiderControls.word[kControlThrottle]);
    const uint16_t brake_ = static_cast<uint16_t>(kDefaultRiderControls.word[kControlBrake]);
};

TEST_F(CpuTest, ARiderOnItsLineThrottlesAndOneFarOffItBrakesWhenFast)
{
    LoadRing();
    const uint16_t drive = throttle_ | brake_;
    OSContPad pad = Drive(Moving(0, 30.0f, 0.0f, 40.0f));
    EXPECT_EQ(pad.button & drive, throttle_);

    pad = Drive(Moving(1, 60.0f, 1800.0f, 60.0f));  // far outside the band at speed
    EXPECT_EQ(pad.button & drive, brake_);
    EXPECT_EQ(pad.stickX, -70);  // full lock back towards the band, inwards (the ring bends left)

    pad = Drive(Moving(2, 90.0f, 1800.0f, 30.0f));  // as far out, but slow
    EXPECT_EQ(pad.button & drive, throttle_);
}

// A spun bike slides on down the course backwards (its speed along its axle
// negative); under a lock the way it rolls decides which way it comes round.
TEST_F(CpuTest, ARiderFacingBackwardsTurnsAboutTheShortWayUntilItFacesForwards)
{
    LoadRing();
    BikeRecord* bike = Moving(0, 30.0f, 0.0f, -20.0f, 150.0f);  // back and to the right
    bike->frontHit.topType = bike->backHit.topType = 0;
    OSContPad pad = Drive(bike);
    EXPECT_EQ(bike->recoveryDirection, -1);
    EXPECT_EQ(pad.stickX, -70);  // left about
    EXPECT_EQ(pad.button, brake_);

    Aim(bike, 30.0f, -2.0f, 95.0f);  // almost square: keeps turning, creeping
    pad = Drive(bike);
    EXPECT_EQ(pad.stickX, -70);
    EXPECT_EQ(pad.button, throttle_);

    Aim(bike, 30.0f, 2.0f, 150.0f);  // creeping forwards instead: the lock turns it the other way
    pad = Drive(bike);
    EXPECT_EQ(pad.stickX, 70);

    Aim(bike, 30.0f, 2.0f, 80.0f);  // facing forwards enough: done
    pad = Drive(bike);
    EXPECT_EQ(bike->recoveryDirection, 0);
    EXPECT_EQ(pad.button, throttle_);

    Aim(bike, 30.0f, -20.0f, -150.0f);  // back and to the left: right about
    pad = Drive(bike);
    EXPECT_EQ(pad.stickX, 70);
}

// A rider left at rest facing back down the course, either side of straight
// back, comes round and rides on the right way.
TEST_F(CpuTest, ARiderStoppedFacingBackwardsComesRoundAndRidesOn)
{
    LoadRing();
    for (float turn : {175.0f, -175.0f}) {
        SCOPED_TRACE(turn);
        for (BikeRecord& b : g_Bikes)
            b = BikeRecord{};
        g_NumBikes = 0;
        BikeRecord* bike = Place(0, 30.0f);
        const double a = (30.0f + turn) * M_PI / 180.0;
        float direction[3] = {static_cast<float>(std::cos(a)), 0.0f, static_cast<float>(-std::sin(a))};
        float at[3];
        Copy3(bike->position, at);
        PlaceRider(bike, direction, at, 1);
        bike->started = 1;
        Run(900);
        const TrackTracker& t = bike->tracker;
        EXPECT_GT(Dot3(bike->axis, t.forward[t.lane & 1]), 0.5f);
        EXPECT_GT(Dot3(bike->velocity, t.forward[t.lane & 1]), 5.0f);
    }
}

TEST_F(CpuTest, TimedWeaponsFireOnceEvery128TicksWhateverTheFrameParity)
{
    LoadRing();
    BikeRecord* bike = Moving(0, 30.0f, 0.0f, 40.0f);
    bike->heldWeapon = 24;
    const uint16_t fire = static_cast<uint16_t>(kDefaultRiderControls.word[kControlWeaponA]);
    struct {
        int32_t counter, ticksSinceFrame;
        bool fires;
    } cases[] = {
        {128, 1, true},  {129, 1, false}, {129, 2, true}, {130, 2, false},
        {127, 2, false}, {256, 0, true},  // before the first frame the drive covers its own tick
        {131, 4, true},  {132, 4, false},
    };
    for (const auto& c : cases) {
        g_FrameCounter = c.counter;
        g_TicksSinceFrame = c.ticksSinceFrame;
        EXPECT_EQ((Drive(bike).button & fire) != 0, c.fires) << c.counter << " after " << c.ticksSinceFrame;
    }
    // Drives every second tick on odd counters still fire every 128 ticks.
    int shots = 0;
    for (int32_t counter = 1; counter < 1024; counter += 2) {
        g_FrameCounter = counter;
        g_TicksSinceFrame = 2;
        shots += (Drive(bike).button & fire) != 0;
    }
    EXPECT_EQ(shots, 8);
    g_TicksSinceFrame = 0;
}

// Against a human the skill level's chance holds a shot back for its ticks;
// against a computer rider nothing is held.
TEST_F(CpuTest, ShotsAtAHumanAreHeldBackBySkillLevel)
{
    LoadRing();
    Moving(0, 40.0f, 0.0f, 40.0f);
    BikeRecord* bike = Moving(1, 30.0f, 0.0f, 40.0f);
    g_RaceOrderByFraction[0] = 1;
    g_RaceOrderByFraction[1] = 0;  // bike 0 rides just ahead
    const uint16_t fire = static_cast<uint16_t>(kDefaultRiderControls.word[kControlWeaponA]);
    g_FrameCounter = 128;
    g_TicksSinceFrame = 1;
    struct {
        int32_t level, players, heldOf2560, ticks;
    } cases[] = {{0, 1, 1600, 90}, {1, 1, 960, 60}, {2, 1, 320, 30}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        g_DifficultyParams = &g_DifficultyTable[c.level];
        g_NumPlayers = c.players;
        int32_t held = 0, fired = 0;
        for (int k = 0; k < 2560; ++k) {
            bike->fireDelay = 0;
            bike->heldWeapon = 24;
            const bool pressed = (Drive(bike).button & fire) != 0;
            fired += pressed ? 1 : 0;
            if (bike->fireDelay != 0) {
                EXPECT_EQ(bike->fireDelay, c.ticks);
                EXPECT_FALSE(pressed);
                ++held;
            }
        }
        EXPECT_EQ(held + fired, 2560) << "level " << c.level;
        EXPECT_NEAR(held, c.heldOf2560, 100) << "level " << c.level;
    }
    g_DifficultyParams = &g_DifficultyTable[1];
    g_TicksSinceFrame = 0;
}

// The salvo held with the flamethrower (20) as the weapon before it narrows
// the band onto the lateral offset of a rider ahead inside it: the rider
// steers exactly as for a target there. Outside the band, or with another
// weapon held or before it, it steers as with no weapon at all; a request
// of 20 pending is not the word.
TEST_F(CpuTest, TheSalvoHeldAfterTheFlamethrowerSteersOntoTheRiderAheadInsideTheBand)
{
    LoadRing();
    struct {
        float aheadLateral;
        int32_t type, last;  // the held weapon and the one before it
        bool collapses;
    } cases[] = {
        {250.0f, MissileSalvo2, Flamethrower, true},   {-250.0f, MissileSalvo2, Flamethrower, true},
        {1000.0f, MissileSalvo2, Flamethrower, false}, {250.0f, MissileSalvo2, IonSideCannon, false},
        {250.0f, MissileSalvo4, Flamethrower, false},  {-250.0f, kWeaponNone, Flamethrower, false},
    };
    for (const auto& c : cases) {
        const BikeRecord* ahead =
            Moving(0, 60.0f, c.aheadLateral, 40.0f);  // far enough that no pass side is chosen
        const float l = ahead->tracker.lateral[ahead->tracker.lane & 1];
        auto stick = [&](int32_t type, int32_t last, const SteerTarget* target) {
            BikeRecord* bike = Moving(1, 30.0f, 0.0f, 40.0f);
            g_RaceOrderByFraction[0] = 1;
            g_RaceOrderByFraction[1] = 0;
            bike->heldWeapon = type;
            bike->lastWeapon = last;
            bike->weaponRequest = Flamethrower;  // a pending request is not the word
            bike->targetCount = target != nullptr ? 1 : 0;
            bike->targets[0] = target;
            bike->targetKey[0] = 0.0f;
            const int8_t x = Drive(bike).stickX;
            EXPECT_EQ(bike->passSide, 0);
            return x;
        };
        const SteerTarget there{l};
        const int8_t plain = stick(kWeaponNone, -1, nullptr);
        const int8_t steered = stick(kWeaponNone, -1, &there);
        if (c.collapses) {
            EXPECT_NE(steered, plain) << "the rider ahead at " << l << " lies outside the band";
        }
        EXPECT_EQ(stick(c.type, c.last, nullptr), c.collapses ? steered : plain)
            << "ahead at " << l << ", type " << c.type << ", last weapon " << c.last;
    }
}

// A finished human is driven by the computer and uses its weapon as the
// computer riders do.
TEST_F(CpuTest, AFinishedHumanDrivenByTheComputerStillFires)
{
    LoadRing();
    BikeRecord* bike = Moving(0, 30.0f, 0.0f, 40.0f, 0.0f);
    bike->raceState = kRaceStateHuman;
    bike->computerDriven = 1;
    bike->heldWeapon = 24;
    g_FrameCounter = 128;
    g_TicksSinceFrame = 1;
    EXPECT_NE(Drive(bike).button & kDefaultRiderControls.word[kControlWeaponA], 0u);
    g_TicksSinceFrame = 0;
}

TEST_F(CpuTest, BranchScoresWeighTheRecordsAndStayFiniteOnEmptyOnes)
{
    LoadRing();
    static const BranchRecord records[] = {
        {{1, 3, 0, 50}}, {{3, 1, 0, 50}}, {{1, 1, 0, 20}}, {{3, 1, 0, 60}}, {{0, 0, 0, 0}}, {{0, 0, 0, 0}},
    };
    g_BranchTable = records;
    g_BranchCount = 6;
    TrackSection* sections = TrackSections();
    for (int i = 0; i < 6; ++i)
        sections[1 + i].unused20 = static_cast<uint16_t>(i);
    BikeRecord* bike = &g_Bikes[0];
    bike->condition = 0.0f;  // k = 30

    EXPECT_FLOAT_EQ(CpuBranchScore(1, 2, bike), 0.0f);  // mirror images
    // A: 1/4 + 1/2 + 80 / (80 / 30); B: 3/4 + 1/2 + 40 / (80 / 30).
    EXPECT_FLOAT_EQ(CpuBranchScore(3, 4, bike), (0.75f + 0.5f + 15.0f) - (0.25f + 0.5f + 30.0f));
    EXPECT_FLOAT_EQ(g_BranchScoreA, 0.25f + 0.5f + 30.0f);

    bike->condition = -1.0f;
    EXPECT_TRUE(std::isfinite(CpuBranchScore(3, 4, bike)));
    EXPECT_FLOAT_EQ(CpuBranchScore(5, 6, bike), 0.0f);  // zero weights
    sections[2].unused20 = 99;                          // outside the table
    EXPECT_FLOAT_EQ(CpuBranchScore(1, 2, bike), 0.0f);
    EXPECT_FLOAT_EQ(CpuBranchScore(1, 5000, bike), 0.0f);
    g_BranchTable = nullptr;
    g_BranchCount = 0;
}

}  // namespace
}  // namespace rider_test
