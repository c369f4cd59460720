// Races of computer riders with weapons handed out along the way, run
// through the race thread's own messages: the riders fire, shots fly and
// hit, bodies come and go, pickups cycle, and the race stays finite and
// repeats exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/random.h"
#include "console/console_memory_setup.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/boot.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/object_pool.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"
#include "weapons/pickups.h"
#include "weapons/shots.h"
#include "weapons/trail_projectile.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"
#include "world/effects/blasts.h"

namespace {

constexpr int32_t kTicks = 3000;
// Shot-firing weapons the riders are handed in turn.
constexpr int32_t kHandedOut[] = {25, 30, 17, 2};
// The bodies that launch shells and missiles, mines, bombs and decoys.
constexpr int32_t kLaunchers[] = {0, 3, 4, 6, 9, 11, 12, 13, 15, 18, 23, 24};
// The races that show every weapon taken from the courses' pickups and fired.
// The ion side cannon fires only at a rider close alongside, and riders
// knocked out by hits leave the field thin: on the first three courses its
// only holders meet none (one is blown up first), so a fourth course races too.
// The bouncing mine is dropped only with a rider 1,000 to 5,000 behind, which
// its holders may find late in a race; the homing racks fire only at a rider
// 1,000 to 4,000 ahead, which their holders on the first four courses may
// never have, so a fifth course races too.
constexpr int32_t kPickupTracks[] = {0, 1, 2, 3, 4};
constexpr int32_t kPickupRaceTicks = 13000;

bool Finite(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

struct WeaponRace {
    int32_t shotsSeen = 0;  // sum over ticks of shots in the pool
    int32_t hits = 0;       // ticks on which some bike took a hit
    int32_t bodies = 0;     // launcher ticks out of the idle state
    int32_t pickups = 0;
    int32_t launched = 0;  // sum over ticks of shells, missiles, mines and bombs in flight
    int pulseTicks = 0;    // ticks with a static pulse running
    int stunnedTicks = 0;  // ticks with some bike stunned
    std::vector<float> shields;
    std::vector<float> positions;
    bool operator==(const WeaponRace& o) const
    {
        return shotsSeen == o.shotsSeen && launched == o.launched && pulseTicks == o.pulseTicks &&
               stunnedTicks == o.stunnedTicks && hits == o.hits && bodies == o.bodies &&
               shields == o.shields && positions == o.positions;
    }
};

WeaponRace RunWeaponRace(int32_t track, const int32_t* handedOut = kHandedOut, int32_t kinds = 4)
{
    g_PickupsEnabled = 1;
    const bool setUp = SetUpComputerRace(0, track, 8, 3);
    WeaponRace race;
    EXPECT_TRUE(setUp);
    if (!setUp)
        return race;
    race.pickups = g_PickupManager != nullptr ? g_PickupManager->count : -1;
    for (int32_t tick = 0; tick < kTicks; ++tick) {
        if (tick % 300 == 150) {
            for (int32_t i = 0; i < g_NumBikes; ++i)
                RequestWeapon(&g_Bikes[i], handedOut[(tick / 300 + i) % kinds]);
        }
        // A frame every second tick, as the game sends them while its frames
        // keep up (a frame starts once more than one retrace has passed since
        // the last), on the ticks whose counter the riders' own timed fire
        // presses fall on. What the views see steers the race (sights that
        // start bursts and swarms, riders integrated near an eye): a race
        // sent no frames would go another way than the game's.
        if (tick % 2 == 1) {
            SendRaceMessage(kMsgTickBeforeFrame);
            SendRaceMessage(kMsgRender);
        } else {
            SendRaceMessage(kMsgLogicTick);
        }
        race.shotsSeen += g_ShotPool.count;
        for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
            race.launched += o->kind <= kWeaponNone ? 1 : 0;
        bool pulse = false, stunned = false;
        for (const SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
            pulse = pulse || o->kind == kTrailProjectileKind;
        for (int32_t i = 0; i < g_NumBikes; ++i)
            stunned = stunned || g_Bikes[i].stunTime > 0;
        race.pulseTicks += pulse ? 1 : 0;
        race.stunnedTicks += stunned ? 1 : 0;
        bool hit = false;
        for (int32_t i = 0; i < g_NumBikes; ++i) {
            BikeRecord& b = g_Bikes[i];
            hit = hit || b.hitTimer == 10;
            b.hitTimer = 0;
            if (b.launcher != nullptr && b.launcher->state != kBodyIdle)
                ++race.bodies;
            bool finite = Finite(b.position, 3) && Finite(b.velocity, 3) && Finite(b.pendingHit, 3) &&
                          std::isfinite(b.energy) &&
                          (b.launcher == nullptr || Finite(b.launcher->header.position, 3));
            if (!finite) {
                ADD_FAILURE() << "tick " << tick << " rider " << i << " has a non-finite state";
                return race;
            }
        }
        for (const ShotRecord& s : g_ShotPool.shots) {
            if (s.state != kShotFree && !Finite(s.position, 3)) {
                ADD_FAILURE() << "tick " << tick << ": a shot has a non-finite position";
                return race;
            }
        }
        race.hits += hit ? 1 : 0;
    }
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        race.shields.push_back(g_Bikes[i].energy);
        for (float p : g_Bikes[i].position)
            race.positions.push_back(p);
    }
    return race;
}

class WeaponsRaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartRaceThreadForTest()); }

    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_F(WeaponsRaceTest, ComputerRidersFireAtEachOtherAndTheRaceRepeatsExactly)
{
    WeaponRace first = RunWeaponRace(0);
    EXPECT_GT(first.pickups, 0);
    EXPECT_GT(first.bodies, 0);
    EXPECT_GT(first.shotsSeen, 0);
    EXPECT_GT(first.hits, 0);
    EXPECT_GT(first.pulseTicks, 0);
    std::printf("pickups %d, body ticks %d, shot ticks %d, hit ticks %d, pulse ticks %d, stunned ticks %d\n",
                first.pickups, first.bodies, first.shotsSeen, first.hits, first.pulseTicks,
                first.stunnedTicks);
    WeaponRace second = RunWeaponRace(0);
    EXPECT_TRUE(first == second) << "the second race differs";
}

}  // namespace

namespace {

TEST_F(WeaponsRaceTest, RidersFireEveryLauncherAndTheRaceRepeatsExactly)
{
    const auto kinds = static_cast<int32_t>(sizeof(kLaunchers) / sizeof(kLaunchers[0]));
    WeaponRace first = RunWeaponRace(0, kLaunchers, kinds);
    EXPECT_GT(first.bodies, 0);
    EXPECT_GT(first.launched, 0);
    float shieldLost = 0.0f;
    for (float shield : first.shields)
        shieldLost += 100.0f - shield;
    EXPECT_GT(shieldLost, 0.0f);
    std::printf("body ticks %d, launched ticks %d, shield lost %.1f\n", first.bodies, first.launched,
                shieldLost);
    WeaponRace second = RunWeaponRace(0, kLaunchers, kinds);
    EXPECT_TRUE(first == second) << "the second race differs";
}

}  // namespace

namespace {

// A player (the computer steering, the pad firing) is caught by a blast and
// then by a static pulse, and fires again: at once after the blast, and on
// the 241st tick of the pulse's stun counted from its latest catch.
class StunnedPlayerRace : public WeaponsRaceTest {
protected:
    void SetUp() override
    {
        WeaponsRaceTest::SetUp();
        g_PickupsEnabled = 1;
        ASSERT_TRUE(SetUpComputerRace(0, 0, 8, 3, 1));
        g_ComputerRidesPlayers = 1;
        for (PickupRecord*& bucket : g_PickupBuckets)
            bucket = nullptr;  // only the weapons the test hands out
        fire_ = static_cast<uint16_t>(g_RiderControlMaps[0].word[kControlWeaponA]);
        while (g_StartSequenceState != 0 && tick_ < 2000)
            Tick(false);
    }
    void TearDown() override { g_ComputerRidesPlayers = 0; }

    void Tick(bool press)
    {
        g_PlayerPads[0].button = press ? fire_ : 0;
        if (tick_++ % 2 == 1) {
            SendRaceMessage(kMsgTickBeforeFrame);
            SendRaceMessage(kMsgRender);
        } else {
            SendRaceMessage(kMsgLogicTick);
        }
    }
    // Hands the player a laser and waits until it is held (a body still
    // leaving holds the request back).
    void Arm()
    {
        BikeRecord& b = g_Bikes[0];
        RequestWeapon(&b, 25);
        for (int k = 0; k < 3000 && b.heldWeapon != 25; ++k)
            Tick(false);
        ASSERT_EQ(b.heldWeapon, 25);
    }
    // Presses fire anew on every tick until the laser is used; the race's
    // tick counter on the tick of the press that used it, or -1.
    int32_t FireUntilUsed(int limit)
    {
        for (int k = 0; k < limit; ++k) {
            g_LastButtons[0] = 0;
            Tick(true);
            if (g_Bikes[0].heldWeapon != 25)
                return g_FrameCounter;
        }
        return -1;
    }

    uint16_t fire_ = 0;
    int tick_ = 0;
};

TEST_F(StunnedPlayerRace, ThePlayerFiresAgainAfterABlastAndAfterAPulseStun)
{
    BikeRecord& b = g_Bikes[0];
    ASSERT_EQ(b.raceState, kRaceStateHuman);
    Arm();
    const float up[3] = {0, 1, 0};
    CreateMediumBlast(nullptr, b.position, b.forward, up);
    EXPECT_GT(b.hitStun, 0);
    EXPECT_NE(FireUntilUsed(4), -1) << "a blast took the weapons";
    for (int k = 0; k < 10; ++k)
        Tick(false);
    EXPECT_EQ(b.hitStun, 0);

    Arm();
    // A pulse set off at the player by another rider.
    CreateTrailProjectile(&b);
    ASSERT_NE(g_ActiveSpecialObjects, nullptr);
    ASSERT_EQ(g_ActiveSpecialObjects->kind, kTrailProjectileKind);
    SpecialObjectPayload<TrailProjectile>(g_ActiveSpecialObjects)->owner = 7;
    for (int k = 0; k < 4 && b.stunTime == 0; ++k)
        Tick(false);
    ASSERT_EQ(b.stunTime, 240);
    const int32_t fired = FireUntilUsed(2000);
    ASSERT_NE(fired, -1) << "the stun never ended";
    EXPECT_EQ(fired, b.stunStartTime + 240);
    EXPECT_EQ(b.stunTime, 0);
}

}  // namespace

namespace {

// The weapon types that log lines "weapon: rider N <verb> type T" name.
std::set<int32_t> TypesLogged(const std::string& log, const std::string& verb)
{
    std::set<int32_t> types;
    const std::string key = verb + " type ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        types.insert(std::atoi(log.c_str() + at + key.size()));
    return types;
}

// Races with nothing handed out: the courses' pickups alone give the
// computer riders every weapon type, and each is fired (the decoy's held
// value, 16, when its decoy ends), as the debug log tells.
TEST_F(WeaponsRaceTest, RidersTakeAndFireEveryWeaponFromTheCoursesPickups)
{
    const char* debug = std::getenv("QUARNEL_DEBUG");
    const std::string saved = debug != nullptr ? debug : "";
    setenv("QUARNEL_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    g_PickupsEnabled = 1;
    for (int32_t track : kPickupTracks) {
        ASSERT_TRUE(SetUpComputerRace(0, track, 8, 7));
        for (int32_t tick = 0; tick < kPickupRaceTicks; ++tick) {
            if (tick % 2 == 1) {
                SendRaceMessage(kMsgTickBeforeFrame);
                SendRaceMessage(kMsgRender);
            } else {
                SendRaceMessage(kMsgLogicTick);
            }
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    if (debug != nullptr)
        setenv("QUARNEL_DEBUG", saved.c_str(), 1);
    else
        unsetenv("QUARNEL_DEBUG");
    const std::set<int32_t> taken = TypesLogged(log, "takes"), fired = TypesLogged(log, "fires");
    std::string missing;
    for (int32_t type = 0; type <= 30; ++type) {
        if (type != DecoyActive && taken.count(type) == 0)
            missing += " takes " + std::to_string(type);
        if (fired.count(type) == 0)
            missing += " fires " + std::to_string(type);
    }
    EXPECT_EQ(missing, "");
    std::printf("types taken %zu, fired %zu\n", taken.size(), fired.size());

    // A rider riding in a fired ion cannon's box is pushed, and a tick later
    // rides at a fraction of its speed.
    struct Push {
        int rider, owner, tick;
        float speed, later;
    };
    std::vector<Push> pushes;
    const std::string key = "weapon: rider ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        Push p{};
        const char* line = log.c_str() + at;
        if (std::sscanf(line, "weapon: rider %d in the ion cannon's box of rider %d at tick %d, speed %f",
                        &p.rider, &p.owner, &p.tick, &p.speed) == 4) {
            p.later = -1.0f;
            pushes.push_back(p);
            continue;
        }
        int rider = 0, owner = 0;
        float later = 0.0f;
        if (std::sscanf(line,
                        "weapon: rider %d, in the ion cannon's box of rider %d a tick before, at speed %f",
                        &rider, &owner, &later) != 3)
            continue;
        for (Push& earlier : pushes)
            if (earlier.rider == rider && earlier.owner == owner && earlier.later < 0.0f)
                earlier.later = later;
    }
    ASSERT_FALSE(pushes.empty()) << "no rider rode in an ion cannon's box";
    std::string said;
    int slowed = 0;
    for (const Push& p : pushes) {
        said += " rider " + std::to_string(p.rider) + " at tick " + std::to_string(p.tick) + ": " +
                std::to_string(p.speed) + " then " + std::to_string(p.later) + ";";
        EXPECT_GE(p.later, 0.0f) << "no speed a tick later:" << said;
        EXPECT_LT(p.later, 0.5f * p.speed) << "a rider in the box kept its speed:" << said;
        slowed += p.later >= 0.0f && p.later < 0.5f * p.speed ? 1 : 0;
    }
    std::printf("ion cannon pushes %zu, slowed a tick later %d\n", pushes.size(), slowed);
}

}  // namespace
