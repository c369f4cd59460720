// The mounted bodies of a race's riders, driven tick by tick on a real
// track: what each one launches for its fire presses, in what order and at
// what spacing, and how the shells and missiles they release behave.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/pool_poison.h"
#include "common/vector_math.h"
#include "data/resource_bank.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision_mesh.h"
#include "race/game_message.h"
#include "race/object_pool.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/rider_weapon_control.h"
#include "race/start_sequence.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "race/tracked_object.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tests/data/data_dir.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"
#include "weapons/bike_markers.h"
#include "weapons/body_layers.h"
#include "weapons/lamp_nozzles.h"
#include "weapons/magnetic_mine.h"
#include "weapons/projectiles.h"
#include "weapons/projectiles_internal.h"
#include "weapons/shots.h"
#include "weapons/trail_projectile.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "weapons/weapon_types.h"
#include "world/effects/bike_sparks.h"
#include "world/effects/blasts.h"
#include "world/effects/rider_particle_burst.h"

namespace {

constexpr uint16_t kShellKind = 60;  // shells take the held weapon, cleared at the press
constexpr int32_t kShots = -1;       // counted in the shot pool instead
constexpr int32_t kMaxTicks = 3000;

class BodyRace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartRaceThreadForTest());
        g_PickupsEnabled = 1;
        ASSERT_TRUE(SetUpComputerRace(0, 0, 8, 3));
        g_FrameTicks = 1;
        bike_ = &g_Bikes[0];
        launcher_ = bike_->launcher;
        ASSERT_NE(launcher_, nullptr);
        Set3(bike_->motion, 0, 0, 0);
    }

    void Tick(int n = 1)
    {
        for (int k = 0; k < n; ++k) {
            launcher_->header.update(&launcher_->header, nullptr);
            ++tick_;
        }
    }

    // Requests the type and runs the fly-in (and unfolding) until held.
    void Arm(int32_t type)
    {
        RequestWeapon(bike_, type);
        for (int k = 0; k < 600 && launcher_->state != kBodyHeld; ++k)
            Tick();
        ASSERT_EQ(launcher_->state, kBodyHeld) << "type " << type;
    }

    // A fire press through the rider's weapon control, as a pad gives it.
    void Press()
    {
        OSContPad pad{};
        pad.button = static_cast<uint16_t>(kDefaultRiderControls.word[kControlWeaponA]);
        RiderWeaponControl(&pad, bike_, 0, &kDefaultRiderControls);
    }

    int32_t Count(uint16_t kind) const
    {
        int32_t n = 0;
        for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
            n += o->kind == kind ? 1 : 0;
        return n;
    }

    template <typename T> T* Newest(uint16_t kind) const
    {
        for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
            if (o->kind == kind)
                return SpecialObjectPayload<T>(o);
        return nullptr;
    }

    TempDataDir dir_{testdata::BuildDataSet()};
    BikeRecord* bike_ = nullptr;
    WeaponLauncher* launcher_ = nullptr;
    int32_t tick_ = 0;
    OSContPad pad_{};
};

struct LaunchCase {
    int32_t type;
    int32_t presses;
    int32_t kind;  // of the launched objects, or kShots
    int32_t launched;
};

class BodyLaunches : public BodyRace, public ::testing::WithParamInterface<LaunchCase> {};

// Each body is armed, fired with its presses (one per held spell) and runs
// until the launcher is idle again; what it launched is counted.
TEST_P(BodyLaunches, EachBodyLaunchesItsLoadAndLeaves)
{
    const LaunchCase c = GetParam();
    Arm(c.type);
    const int32_t shotsBefore = g_ShotPool.count;
    const int32_t before = c.kind == kShots ? 0 : Count(static_cast<uint16_t>(c.kind));
    int32_t presses = 0;
    for (int k = 0; k < kMaxTicks && launcher_->state != kBodyIdle; ++k) {
        if (launcher_->state == kBodyHeld && presses < c.presses) {
            Press();
            ++presses;
        }
        Tick();
    }
    EXPECT_EQ(launcher_->state, kBodyIdle) << "type " << c.type << " never left";
    EXPECT_EQ(presses, c.presses);
    const int32_t launched =
        c.kind == kShots ? g_ShotPool.count - shotsBefore : Count(static_cast<uint16_t>(c.kind)) - before;
    EXPECT_EQ(launched, c.launched) << "type " << c.type;
    EXPECT_EQ(bike_->weaponReleaseCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyLaunches,
    ::testing::Values(LaunchCase{0, 1, kShellKind, 2}, LaunchCase{3, 1, kShellKind, 8},
                      LaunchCase{4, 1, 4, 2}, LaunchCase{5, 1, 5, 4}, LaunchCase{6, 1, 6, 6},
                      LaunchCase{9, 3, 9, 3}, LaunchCase{11, 5, 11, 5}, LaunchCase{12, 1, 12, 2},
                      LaunchCase{13, 1, 13, 4}, LaunchCase{18, 1, 18, 6}, LaunchCase{23, 1, 23, 1},
                      LaunchCase{24, 1, 24, 1}, LaunchCase{25, 1, kShots, 30}, LaunchCase{14, 1, 14, 0},
                      LaunchCase{17, 1, 17, 1}, LaunchCase{19, 1, 19, 0}, LaunchCase{20, 1, 20, 1},
                      LaunchCase{21, 1, 21, 0}, LaunchCase{22, 1, 22, 2} /* its two smoke bursts */,
                      LaunchCase{26, 1, 26, 0}, LaunchCase{27, 1, kMediumBlastKind, 1},
                      LaunchCase{28, 1, 28, 0}, LaunchCase{30, 1, kShots, kShotPoolSize},
                      LaunchCase{29, 1, 29, 1}),
    [](const ::testing::TestParamInfo<LaunchCase>& launch) {
        return "type" + std::to_string(launch.param.type);
    });

TEST_F(BodyRace, ADroppedBodyLaunchesNothing)
{
    for (int32_t type : {3, 6, 11, 13, 17, 18, 24}) {
        Arm(type);
        launcher_->dropHeld = 1;
        const int32_t active = g_FreeSpecialObjectCount;
        for (int k = 0; k < 200 && launcher_->state != kBodyIdle; ++k)
            Tick();
        launcher_->dropHeld = 0;
        EXPECT_EQ(launcher_->state, kBodyIdle) << "type " << type;
        EXPECT_EQ(g_FreeSpecialObjectCount, active) << "type " << type;
        EXPECT_EQ(bike_->heldWeapon, kWeaponNone);
    }
}

// The mines leave six ticks apart at one tick a frame and eight apart at two.
TEST_F(BodyRace, MinesLeaveAtTheirSpacing)
{
    for (int32_t ticks : {1, 2}) {
        g_FrameTicks = ticks;
        Arm(BouncingMine);
        Press();
        std::vector<int32_t> at;
        int32_t seen = Count(kTrackedObjectKind);
        for (int k = 0; k < 200 && launcher_->state != kBodyIdle; ++k) {
            Tick();
            if (Count(kTrackedObjectKind) != seen) {
                seen = Count(kTrackedObjectKind);
                at.push_back(tick_ * ticks);
            }
        }
        ASSERT_EQ(at.size(), 6u);
        for (size_t i = 1; i < at.size(); ++i)
            EXPECT_EQ(at[i] - at[i - 1], ticks == 1 ? 6 : 8) << "ticks " << ticks << " mine " << i;
        InitSpecialObjectPool();
    }
}

TEST_F(BodyRace, TheHomingRackFiresItsHighestMissileFirst)
{
    Arm(9);
    EXPECT_EQ(bike_->weaponAmmo, 3);
    std::vector<uint32_t> masks;
    auto* rack = reinterpret_cast<uint32_t*>(launcher_->typeArea);
    const uint32_t* missileMask = rack + 11;  // after six glow words and five joint words
    for (int press = 0; press < 3; ++press) {
        Press();
        Tick();
        masks.push_back(*missileMask);
        EXPECT_EQ(bike_->weaponAmmo, 2 - press);
    }
    EXPECT_EQ(masks, (std::vector<uint32_t>{9, 1, 0}));
    EXPECT_EQ(launcher_->state, kBodyClosing);
}

// The legs start (and click) in the order 4, 2, 1, 3.
TEST_F(BodyRace, TheTrackMissileLegsSwingOutInTurn)
{
    Arm(TrackMissile);
    Press();
    Tick();
    const auto* legs = reinterpret_cast<const float*>(launcher_->typeArea) + 3;
    int32_t started[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 300 && launcher_->state == kBodyActive; ++k) {
        Tick();
        for (int leg = 0; leg < 4; ++leg)
            if (started[leg] < 0 && legs[leg] != 0.0f)
                started[leg] = tick_;
    }
    EXPECT_LT(started[3], started[1]);
    EXPECT_LT(started[1], started[0]);
    EXPECT_LT(started[0], started[2]);
    EXPECT_EQ(Count(TrackMissile), 1);
}

struct DecoyCase {
    int32_t markBefore;  // at the second press
    bool takesProgress;
};

TEST_F(BodyRace, TheDecoyMarksItsOwnerAtTheSecondStage)
{
    for (const DecoyCase& c : {DecoyCase{-1, true}, DecoyCase{-2, false}}) {
        Arm(Decoy);
        Press();
        Tick();
        EXPECT_EQ(bike_->decoyMark, -1);
        EXPECT_EQ(launcher_->type, static_cast<uint32_t>(DecoyActive));
        launcher_->dropHeld = 1;  // the drop button does nothing once the decoy is out
        Tick();
        launcher_->dropHeld = 0;
        EXPECT_EQ(launcher_->state, kBodyHeld);
        bike_->decoyMark = c.markBefore;
        bike_->tracker.progress = 0x12345;
        if (c.markBefore == -2)
            RiderWeaponControl(&pad_, bike_, 0, &kDefaultRiderControls);  // the decoy asks by itself
        else
            Press();
        const int32_t firstRunDown = tick_;
        Tick();
        EXPECT_EQ(bike_->decoyMark, c.takesProgress ? 0x12345 : -1);
        g_FrameTicks = 3;  // the run-down counts updates, not ticks
        while (launcher_->state == kBodyClosing)
            Tick();
        g_FrameTicks = 1;
        EXPECT_EQ(tick_ - firstRunDown - 1, 30);
        while (launcher_->state != kBodyIdle)
            Tick();
    }
}

TEST_F(BodyRace, TheSalvoFansOutAsItsVariantSays)
{
    const float weights[6][2] = {{32766, 286},  {32766, -286}, {32736, -1429},
                                 {32756, -858}, {32736, 1429}, {32756, 858}};
    float points[6][3] = {};
    for (int32_t variant : {4, 5, 6}) {
        InitSpecialObjectPool();
        bike_->heldWeapon = variant;
        FireMissileSalvo(bike_, points, variant);
        std::vector<const MissilePayload*> missiles;
        for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
            missiles.insert(missiles.begin(), SpecialObjectPayload<MissilePayload>(o));
        const int first = variant == 5 ? 2 : 0, last = variant == 4 ? 1 : 5;
        ASSERT_EQ(static_cast<int>(missiles.size()), last - first + 1);
        for (int i = first; i <= last; ++i) {
            float want[3];
            for (int c = 0; c < 3; ++c)
                want[c] = bike_->forward[c] * weights[i][0] + bike_->side[c] * weights[i][1];
            Normalise3InPlace(want);
            const MissilePayload* m = missiles[static_cast<size_t>(i - first)];
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m->velocity[c], 150.0f * want[c], 0.01f)
                    << "variant " << variant << " entry " << i;
            EXPECT_EQ(m->carriesSound, i == first ? 1 : 0);
        }
    }
}

// The missile looks for bikes to burst beside round its own place on the
// track: a rider far ahead of the missile's owner, where the salvo is fired,
// sets it off as one beside the owner would.
TEST_F(BodyRace, ASalvoMissileBurstsBesideABikeFarAheadOfItsOwner)
{
    BikeRecord& ahead = g_Bikes[3];
    for (int32_t i = 1; i < g_NumBikes; ++i)
        g_Bikes[i].outOfBuckets = &g_Bikes[i] == &ahead ? 0 : 1;
    float from[3];
    for (int c = 0; c < 3; ++c)
        from[c] = bike_->position[c] + 300.0f * bike_->up[c];
    bike_->heldWeapon = MissileSalvo2;
    SpecialObject* object = SpawnSalvoMissile(bike_, from, 0, 0, 1);
    ASSERT_NE(object, nullptr);
    auto* m = SpecialObjectPayload<MissilePayload>(object);
    // The rider waits where the missile's first step takes it, on the
    // missile's stretch of track; the owner is four buckets behind.
    ahead.tracker = bike_->tracker;
    for (int c = 0; c < 3; ++c)
        ahead.position[c] = from[c] + m->velocity[c] + 30.0f * bike_->up[c];
    bike_->tracker.progress -= 4 * 2048;
    RebuildProximityBuckets();
    UpdateSalvoMissile(object, nullptr);
    EXPECT_EQ(m->kind, kMissileBurst);
}

// A salvo missile keeps its height over the reach the computer riders fire
// it at (a rider up to 2,000 ahead) at every gravity a course may give: the
// lift it gets cancels the pull of the track's normal instead of outweighing
// it. A homing missile with nothing to chase feels the same pull unanswered
// and drops by it, so the pull does grow with the gravity.
TEST_F(BodyRace, ASalvoMissileFliesLevelOverItsReachAtEveryGravity)
{
    for (int32_t i = 1; i < g_NumBikes; ++i)
        g_Bikes[i].outOfBuckets = 1;  // nothing near to burst beside or chase
    TrackSection* sections = TrackSections();
    ASSERT_NE(sections, nullptr);
    std::vector<std::array<int16_t, 3>> course;
    for (uint32_t s = 0; s < TrackSectionCount(); ++s)
        course.push_back({sections[s].gravity[0], sections[s].gravity[1], sections[s].gravity[2]});
    float from[3];  // high enough that the homing missile's drop clears the road
    for (int c = 0; c < 3; ++c)
        from[c] = bike_->position[c] + 300.0f * bike_->up[c];
    // Where a missile of the type is after 14 ticks: along and up the bike.
    auto fly = [&](int32_t type, float* along, float* rise) {
        bike_->heldWeapon = static_cast<uint16_t>(type);
        SpecialObject* object = SpawnSalvoMissile(bike_, from, 0, 0, 1);
        ASSERT_NE(object, nullptr);
        auto* m = SpecialObjectPayload<MissilePayload>(object);
        for (int k = 0; k < 14; ++k)
            UpdateSalvoMissile(object, nullptr);
        ASSERT_NE(m->kind, kMissileBurst) << type;
        float flown[3];
        Sub3(object->position, from, flown);
        *along = Dot3(flown, bike_->forward);
        *rise = Dot3(flown, bike_->up);
    };
    for (const float strength : {0.35f, 0.7f, 1.05f}) {
        for (uint32_t s = 0; s < TrackSectionCount(); ++s) {
            const float length = std::sqrt(static_cast<float>(
                course[s][0] * course[s][0] + course[s][1] * course[s][1] + course[s][2] * course[s][2]));
            for (int c = 0; c < 3; ++c)
                sections[s].gravity[c] =
                    static_cast<int16_t>(std::lround(course[s][c] / length * strength * 4096.0f));
        }
        float along = 0.0f, rise = 0.0f;
        fly(MissileSalvo2, &along, &rise);
        EXPECT_GT(along, 2000.0f) << strength;
        EXPECT_NEAR(rise, 0.0f, 20.0f) << "salvo at gravity " << strength;
        fly(HomingMissile1, &along, &rise);
        EXPECT_NEAR(-rise, 182.0f * strength, 30.0f * strength) << "homing at gravity " << strength;
    }
}

TEST_F(BodyRace, AHomingMissileTakesABikeAheadAndDropsItWhenItSlipsAside)
{
    BikeRecord* target = &g_Bikes[1];
    bike_->heldWeapon = 7;
    float from[3];
    for (int c = 0; c < 3; ++c)
        from[c] = target->position[c] - 600.0f * bike_->forward[c];
    // Aim straight at the target.
    float saved[3];
    Copy3(bike_->forward, saved);
    Sub3(target->position, from, bike_->forward);
    Normalise3InPlace(bike_->forward);
    SpecialObject* object = SpawnSalvoMissile(bike_, from, 0, 0, 1);
    Copy3(saved, bike_->forward);
    ASSERT_NE(object, nullptr);
    auto* m = SpecialObjectPayload<MissilePayload>(object);
    target->outOfBuckets = 0;
    UpdateSalvoMissile(object, nullptr);
    ASSERT_NE(m->target, nullptr);
    target = m->target;
    target->outOfBuckets = 0;
    // The target slips far aside: the cosine falls below 0.6 and it is dropped.
    float side[3];
    CrossProduct(m->velocity, target->up, side);
    Normalise3InPlace(side);
    for (int c = 0; c < 3; ++c)
        target->position[c] = object->position[c] + 400.0f * side[c];
    UpdateSalvoMissile(object, nullptr);
    EXPECT_EQ(m->target, nullptr);
}

// A four-missile rear salvo rides the track behind its rider, weaving above
// the road without touching it, and its rider takes no harm from it.
TEST_F(BodyRace, RearMissilesWeaveAboveTheRoadAndSpareTheirRider)
{
    for (int32_t i = 1; i < g_NumBikes; ++i)
        g_Bikes[i].outOfBuckets = 1;  // nothing behind to burst beside
    Arm(13);
    Press();
    const float shield = bike_->energy;
    for (int k = 0; k < 600 && Count(13) < 4; ++k) {
        Tick();
        UpdateSpecialObjects();
    }
    ASSERT_EQ(Count(13), 4);
    int32_t rode = 0;
    for (int k = 0; k < 128; ++k) {
        Tick();
        UpdateSpecialObjects();
        for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next) {
            if (o->kind != 13)
                continue;
            auto* m = SpecialObjectPayload<MissilePayload>(o);
            EXPECT_NE(m->kind, kMissileBurst) << "tick " << k;
            ++rode;
        }
    }
    EXPECT_EQ(rode, 4 * 128);
    EXPECT_EQ(bike_->hitStun, 0);
    EXPECT_FLOAT_EQ(bike_->energy, shield);
}

struct LockCase {
    int32_t ahead;  // missile progress minus the target's
    float distance;
    bool locks;
};

// The one human leads the race, the others behind in order, holding a track
// missile.
void LeadTheRaceWithATrackMissile(BikeRecord* bike)
{
    g_NumPlayers = 1;
    bike->playerIndex = 0;
    bike->racePosition = 1;
    for (int32_t i = 1; i < g_NumBikes; ++i)
        g_Bikes[i].racePosition = i + 1;
    bike->heldWeapon = TrackMissile;
}

TEST_F(BodyRace, TheTrackMissileTargetsTheLeadingHumanAndLocksOnInItsWindow)
{
    LeadTheRaceWithATrackMissile(bike_);
    for (const LockCase& c :
         {LockCase{0, 1000.0f, true}, LockCase{99, 1000.0f, true}, LockCase{100, 1000.0f, false},
          LockCase{-1999, 1000.0f, true}, LockCase{-2000, 1000.0f, false}, LockCase{0, 4100.0f, false}}) {
        InitSpecialObjectPool();
        SpecialObject* object = SpawnTrackMissileObject(bike_, bike_->position);
        ASSERT_NE(object, nullptr);
        auto* m = SpecialObjectPayload<TrackMissilePayload>(object);
        m->state = kHoming;
        // The missile sits in the target's own section, `ahead` progress units on.
        m->tracker = bike_->tracker;
        m->tracker.progress = bike_->tracker.progress + c.ahead;
        for (int i = 0; i < 3; ++i)
            object->position[i] = bike_->backPoint[i] - c.distance * bike_->forward[i];
        m->speed = 0.0f;
        UpdateTrackMissileObject(object, nullptr);
        EXPECT_EQ(m->locked, c.locks ? 1 : 0) << "ahead " << c.ahead << " distance " << c.distance;
    }
}

// How far the aim sits from its lane's centre, and how much of that is up
// (against the lane's gravity).
void AimAboveLane(const TrackMissilePayload& m, float* apart, float* up)
{
    const int lane = m.tracker.lane & 1;
    float offset[3], down[3];
    Sub3(m.aim, m.tracker.centre[lane], offset);
    Copy3(m.tracker.gravity[lane], down);
    Normalise3InPlace(down);
    *apart = std::sqrt(Dot3(offset, offset));
    *up = -Dot3(offset, down);
}

// The aim rides above the lane (50 at launch, 200 in flight) and keeps ahead:
// the missile's tracker only ever moves on along the track.
TEST_F(BodyRace, TheTrackMissileAimsAboveTheLaneAndRunsOnAlongIt)
{
    g_NumPlayers = 1;
    bike_->playerIndex = 0;
    bike_->heldWeapon = TrackMissile;
    for (int i = 0; i < 3; ++i)
        bike_->motion[i] = 60.0f * bike_->forward[i];
    InitSpecialObjectPool();
    SpecialObject* object = SpawnTrackMissileObject(bike_, bike_->position);
    ASSERT_NE(object, nullptr);
    auto* m = SpecialObjectPayload<TrackMissilePayload>(object);
    float apart = 0, up = 0;
    AimAboveLane(*m, &apart, &up);
    EXPECT_NEAR(apart, 50.0f, 0.5f);
    EXPECT_NEAR(up, 50.0f, 0.5f);
    uint32_t progress = m->tracker.progress;
    for (int k = 0; k < 60; ++k) {
        UpdateTrackMissileObject(object, nullptr);
        AimAboveLane(*m, &apart, &up);
        EXPECT_NEAR(apart, 200.0f, 0.5f) << "tick " << k;
        EXPECT_NEAR(up, 200.0f, 0.5f) << "tick " << k;
        const auto moved = static_cast<int16_t>((m->tracker.progress - progress) & 0xFFFF);
        EXPECT_GT(moved, 0) << "tick " << k;
        progress = m->tracker.progress;
    }
    // The missile itself has followed its aim down the track.
    float flown[3];
    Sub3(object->position, bike_->position, flown);
    EXPECT_GT(Dot3(flown, bike_->forward), 60.0f * 30.0f);
}

// A player's track missile is filmed in the inset from behind it and above,
// looking along its heading: without the heading the camera looked straight
// down from above it and showed one flat colour.
TEST_F(BodyRace, TheInsetFilmsTheTrackMissileFromBehindAlongItsHeading)
{
    LeadTheRaceWithATrackMissile(bike_);
    g_ViewCameras[0].followedBike = bike_;
    g_ViewCameras[0].mode = 0;
    ClearCameraEvents();
    InitSpecialObjectPool();
    SpecialObject* object = SpawnTrackMissileObject(bike_, bike_->position);
    ASSERT_NE(object, nullptr);
    ChooseCameraEvent();
    const ViewCamera& inset = g_ViewCameras[1];
    ASSERT_EQ(inset.mode, 8u);
    const float* heading = SpecialObjectPayload<TrackMissilePayload>(object)->heading;
    float behind[3], look[3];
    Sub3(inset.eye, object->position, behind);
    Sub3(inset.target, inset.eye, look);
    EXPECT_NEAR(Dot3(behind, heading), -200.0f, 1.0f);
    EXPECT_NEAR(Dot3(look, heading), 1.0f, 0.01f);  // looking on along its way
    ClearCameraEvents();
    SetSpecialObjectCameraQuery(TrackMissile, nullptr);
}

TEST_F(BodyRace, AShellTrailsThreeUnitStrandsAndPassesWallsWhileItsHoldOffLasts)
{
    float direction[3];
    Copy3(bike_->forward, direction);
    bike_->heldWeapon = kWeaponNone;
    SpawnMortarShell(bike_, bike_->position, direction);
    ASSERT_EQ(Count(kShellKind), 1);
    SpecialObject* object = g_ActiveSpecialObjects;
    auto* shell = SpecialObjectPayload<ShellPayload>(object);
    EXPECT_EQ(shell->holdOff, 3);
    for (int k = 0; k < 5; ++k)
        UpdateMortarShell(object, nullptr);
    EXPECT_EQ(shell->holdOff, 0);
    for (int k = 0; k < 3; ++k) {
        const int16_t* v = shell->trail.strands[k][shell->trail.index];
        const float length = std::sqrt(static_cast<float>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
        EXPECT_NEAR(length, 4096.0f, 8.0f);
    }
    // The older trail points fall back along the flight, 70 units a tick.
    const float* head = shell->trail.points[shell->trail.index];
    const float* previous = shell->trail.points[(shell->trail.index + 15) % 16];
    float gap[3];
    Sub3(head, previous, gap);
    EXPECT_NEAR(std::sqrt(Dot3(gap, gap)), 70.0f, 0.5f);
}

}  // namespace

namespace {

// Closing moves the pods in whole units and must still reach the mark from
// a fraction short of it.
TEST_F(BodyRace, AClosingSalvoPodReachesItsMarkFromAFractionShort)
{
    Arm(6);
    auto* area = reinterpret_cast<float*>(launcher_->typeArea);
    float& podSlide = area[24];  // after six missile points and two glow points
    float& podLift = area[25];
    podSlide = podLift = -29.6f;
    launcher_->state = kBodyClosing;
    for (int k = 0; k < 10 && launcher_->state == kBodyClosing; ++k)
        Tick();
    EXPECT_EQ(launcher_->state, kBodyThrown);
    EXPECT_EQ(podLift, -30.0f);
}

}  // namespace

namespace {

struct StateTicks {
    int32_t type;
    int32_t unfold;  // -1: not checked
    int32_t active;
    int32_t closing;
};

class BodyTimings : public BodyRace, public ::testing::WithParamInterface<StateTicks> {};

// How many ticks a body spends unfolding, at work and closing, at one tick a
// frame.
TEST_P(BodyTimings, EachBodyKeepsItsStatesForTheirTicks)
{
    const StateTicks c = GetParam();
    RequestWeapon(bike_, c.type);
    int32_t ticks[8] = {};
    bool pressed = false;
    for (int k = 0; k < kMaxTicks && launcher_->state != kBodyThrown; ++k) {
        if (launcher_->state == kBodyHeld && !pressed) {
            Press();
            pressed = true;
        }
        Tick();
        ++ticks[launcher_->state & 7];
    }
    ASSERT_EQ(launcher_->state, kBodyThrown) << "type " << c.type;
    if (c.unfold >= 0) {
        EXPECT_EQ(ticks[kBodyUnfold], c.unfold) << "type " << c.type;
    }
    EXPECT_EQ(ticks[kBodyActive], c.active) << "type " << c.type;
    if (c.closing >= 0) {
        EXPECT_EQ(ticks[kBodyClosing], c.closing) << "type " << c.type;
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, BodyTimings,
                         ::testing::Values(StateTicks{19, -1, 1200, -1}, StateTicks{20, 30, 660, 30},
                                           StateTicks{21, -1, 948, -1}, StateTicks{22, 30, 660, 30},
                                           StateTicks{28, -1, 128, 1}, StateTicks{30, -1, 900, -1}),
                         [](const ::testing::TestParamInfo<StateTicks>& p) {
                             return "type" + std::to_string(p.param.type);
                         });

TEST(NozzleAngles, KnownModelsTurnTheirWayAndOthersTakeTheCommonRow)
{
    EXPECT_EQ(NozzleAnglesFor(2).aimAngleA, 270.0f);
    EXPECT_EQ(NozzleAnglesFor(2).aimAngleB, -90.0f);
    EXPECT_EQ(NozzleAnglesFor(6).restAngleA, 45.0f);
    for (int32_t model : {0, 9, 12, 20, -1, 1000}) {
        const NozzleAngles n = NozzleAnglesFor(model);
        EXPECT_EQ(n.restAngleA, 90.0f) << model;
        EXPECT_EQ(n.restAngleB, -90.0f) << model;
        EXPECT_EQ(n.aimAngleA, 0.0f) << model;
    }
}

// The field rises in 16 ticks, holds 1200 and falls in 16.
TEST_F(BodyRace, TheForceFieldHoldsItsFieldFor1200Ticks)
{
    Arm(ForceField);
    Press();
    const auto* phase = reinterpret_cast<const uint32_t*>(launcher_->typeArea) + 2;
    int32_t ticks[5] = {};
    for (int k = 0; k < kMaxTicks && launcher_->state != kBodyThrown; ++k) {
        Tick();
        if (launcher_->state == kBodyActive)
            ++ticks[*phase % 5];
    }
    EXPECT_EQ(ticks[1], 16);
    EXPECT_EQ(ticks[2], 1200);
    EXPECT_EQ(ticks[3], 16);
    EXPECT_EQ(bike_->heldWeapon, kWeaponNone);
}

// The fins start eight ticks apart; the cloak is held once the last arrives,
// and firing fades the owner from 1 to 255 while the countdown runs on.
TEST_F(BodyRace, TheCloakFoldsOutFinByFinAndFadesItsOwner)
{
    RequestWeapon(bike_, Invisibility);
    const auto* delay = reinterpret_cast<const int32_t*>(launcher_->typeArea) + 26;
    std::vector<int32_t> started(10, -1);
    for (int k = 0; k < 600 && launcher_->state != kBodyHeld; ++k) {
        Tick();
        for (int i = 0; i < 10; ++i)
            if (started[i] < 0 && launcher_->state == kBodyUnfold && delay[i] == 0)
                started[i] = tick_;
        if (launcher_->state == kBodyHeld) {
            EXPECT_EQ(delay[9], -1);
        }
    }
    ASSERT_EQ(launcher_->state, kBodyHeld);
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(started[i] - started[i - 1], 8) << "fin " << i;
    Press();
    Tick(2);
    EXPECT_EQ(bike_->fadeLevel, 1);
    Tick(127);
    EXPECT_EQ(bike_->fadeLevel, 255);
    Tick(1);
    EXPECT_EQ(launcher_->state, kBodyThrown);
    EXPECT_GT(launcher_->cloakCountdown, 1000);
}

// In time trial on the night track the lamp lights itself on its stretch,
// goes out past it, and stays mounted for the next lap.
TEST_F(BodyRace, TheTimeTrialHeadlightSwitchesItselfAtItsStretches)
{
    const int32_t track = g_TrackNumber;
    g_GameMode = 1;
    g_TrackNumber = 11;
    Arm(Headlight);
    const auto* phase = reinterpret_cast<const uint32_t*>(launcher_->typeArea) + 3;
    bike_->tracker.progress = 30000;
    launcher_->dropHeld = 1;
    Tick(20);
    EXPECT_EQ(launcher_->state, kBodyHeld) << "the drop does nothing here";
    bike_->tracker.progress = 33281;
    Tick();
    EXPECT_EQ(launcher_->state, kBodyActive);
    for (int k = 0; k < 100 && *phase == 0; ++k)
        Tick();
    EXPECT_EQ(*phase, 1u);
    bike_->tracker.progress = 38233;
    Tick(50);
    EXPECT_EQ(*phase, 1u);
    bike_->tracker.progress = 38234;
    Tick();
    EXPECT_EQ(*phase, 2u);
    bike_->weaponRequest = Headlight;
    for (int k = 0; k < 100 && launcher_->state == kBodyActive; ++k)
        Tick();
    EXPECT_EQ(launcher_->state, kBodyHeld);
    EXPECT_EQ(bike_->heldWeapon, Headlight);
    EXPECT_EQ(bike_->weaponRequest, -1);
    g_GameMode = 0;
    g_TrackNumber = track;
}

TEST_F(BodyRace, TheHeadlightOutsideTimeTrialBurnsFor600Ticks)
{
    Arm(Headlight);
    Press();
    const auto* phase = reinterpret_cast<const uint32_t*>(launcher_->typeArea) + 3;
    int32_t lit = 0;
    for (int k = 0; k < kMaxTicks && launcher_->state != kBodyIdle; ++k) {
        Tick();
        lit += launcher_->state == kBodyActive && *phase == 1 ? 1 : 0;
    }
    EXPECT_EQ(lit, 600);
    EXPECT_EQ(bike_->heldWeapon, kWeaponNone);
}

// A type's list loads its icon (a palette and 64 x 64 four-bit texels), its
// textures and its models; types sharing handlers share the list.
TEST_F(BodyRace, AResourceListLoadsTheIconTexturesAndModels)
{
    for (int slot : {15, 16, 17, 44, 45})
        g_ResourceSlots[slot] = nullptr;
    for (int slot : {11, 17, 28})
        g_DisplayListSlots[slot] = nullptr;
    EXPECT_EQ(PreloadResourceList(Invulnerability), 0);
    for (int slot : {15, 16, 17, 44})
        EXPECT_NE(g_ResourceSlots[slot], nullptr) << "slot " << slot;
    EXPECT_NE(g_DisplayListSlots[11], nullptr);
    EXPECT_EQ(PreloadResourceList(9), 0);  // the homing rack of three
    EXPECT_EQ(g_WeaponTable[9].iconSlot, 45);
    EXPECT_NE(g_ResourceSlots[45], nullptr);
    EXPECT_NE(g_DisplayListSlots[17], nullptr);
    EXPECT_NE(g_DisplayListSlots[28], nullptr) << "the missiles it fires";
    const auto* icon = static_cast<const uint8_t*>(g_ResourceSlots[45]);
    EXPECT_NE(icon[0] | icon[1] | icon[2] | icon[3], 0) << "a palette first";
    EXPECT_NE(icon[32 + 32 * 32 + 16], 0) << "a picture in the middle";
    for (int32_t bad : {-1, 31, 60})
        EXPECT_EQ(PreloadResourceList(bad), 1) << bad;
}

// The three shadow shapes are loaded by a placed start's shadows only; a
// race from the grid leaves their slots to the blob.
TEST_F(BodyRace, TheShadowShapesLoadOnlyInAPlacedStart)
{
    for (int slot : {29, 30, 31})
        EXPECT_EQ(g_DisplayListSlots[slot], nullptr) << "slot " << slot;
    g_PlacedStartMode = 1;
    EXPECT_NE(CreateBikeMarker(bike_), nullptr);
    g_PlacedStartMode = 0;
    for (int slot : {29, 30, 31})
        EXPECT_NE(g_DisplayListSlots[slot], nullptr) << "slot " << slot;
}

// A bike in the air, leaning hard: its shadow is looked for down the track's
// ground vector, not down the bike's leaning up, and pales by a quarter of
// the height it finds (100 units higher: 25 paler).
TEST_F(BodyRace, TheShadowOfABikeInTheAirFadesWithItsHeightDownTheTrack)
{
    WorldObject* shadow = bike_->marker;
    ASSERT_NE(shadow, nullptr);
    for (int k = 0; k < 10; ++k)
        UpdateBikeShadow(shadow, nullptr);
    AllocMatrixPool();
    auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "shadow frame"));
    float down[3];
    Copy3(bike_->gravity, down);
    Normalise3InPlace(down);
    float side[3];
    CrossProduct(bike_->axis, down, side);
    const float kept[3] = {bike_->backPoint[0], bike_->backPoint[1], bike_->backPoint[2]};
    bike_->contactCounter = 0;
    for (int i = 0; i < 3; ++i)
        bike_->up[i] = -0.5f * down[i] + 0.866f * side[i];  // 60 degrees over
    auto alphaAt = [&](float height) {
        for (int i = 0; i < 3; ++i)
            bike_->backPoint[i] = kept[i] - down[i] * height;
        g_FramePoolPtr = task->pool;
        g_MatrixCount = 0;
        DrawBikeShadow(&g_ViewCameras[0], shadow, 0);
        int alpha = -1;
        for (const GbiCommand* c = console::ToHostAs<GbiCommand>(shadow->deferredList); c->w0 != dl::End().w0;
             ++c)
            if (c->w0 == dl::SetPrimColor(0).w0)
                alpha = static_cast<int>(c->w1 & 0xFF);
        return alpha;
    };
    const int low = alphaAt(100.0f), high = alphaAt(200.0f);
    Copy3(kept, bike_->backPoint);
    ASSERT_GT(low, 0) << "no ground found below";
    EXPECT_LE(low, 128 - 25);
    EXPECT_NEAR(low - high, 25, 1);
}

// Each type's list loads the model its body draws, and the shockwave's the
// common model table its flash sphere comes from.
TEST_F(BodyRace, EachResourceListLoadsTheModelItsBodyDraws)
{
    struct Case {
        int32_t type;
        int32_t slot;
    };
    static constexpr Case kCases[] = {
        {0, 14}, {4, 20},  {7, 17},  {12, 18}, {14, 10}, {15, 12}, {17, 5},  {18, 22}, {19, 15},
        {20, 8}, {21, 11}, {22, 9},  {23, 19}, {24, 23}, {25, 21}, {26, 25}, {27, 16}, {27, kCommonModelSlot},
        {28, 7}, {29, 24}, {29, 27}, {30, 26}};
    for (const Case& c : kCases) {
        g_DisplayListSlots[c.slot] = nullptr;
        EXPECT_EQ(PreloadResourceList(c.type), 0);
        EXPECT_NE(g_DisplayListSlots[c.slot], nullptr) << "type " << c.type << ", slot " << c.slot;
    }
    EXPECT_NE(WeaponModelPart(kCommonModelSlot, kCommonSpherePart), 0u);
}

// A race's set-up loads its banks and arena afresh, so the slots the last
// race's weapons filled point at whatever lies there now: they are emptied,
// and a list loads them again.
TEST_F(BodyRace, ANewRaceForgetsTheLastRacesWeaponResources)
{
    Arm(Shockwave);
    ASSERT_NE(g_DisplayListSlots[16], nullptr);
    g_PickupsEnabled = 0;  // no pickup loads the shockwave's list this time
    ASSERT_TRUE(SetUpComputerRace(0, 1, 8, 3));
    EXPECT_EQ(g_DisplayListSlots[16], nullptr);
    EXPECT_EQ(g_DisplayListSlots[kCommonModelSlot], nullptr);
    EXPECT_EQ(PreloadResourceList(Shockwave), 0);
    EXPECT_NE(g_DisplayListSlots[16], nullptr);
}

// The shockwave's core glow: its texture over part 3 in the body's own list
// while the core spins, shifted anew each frame though never through the
// race's random numbers (every view draws it); gone once the lids are open.
TEST_F(BodyRace, TheShockwaveCoreGlowJumpsByFrameAndLeavesTheRaceAlone)
{
    Arm(Shockwave);
    AllocMatrixPool();
    auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "core frame"));
    const GbiCommand core = LayerTexture(kLayerCore, LayerTextureAddress(kLayerCore));
    ASSERT_NE(core.w1, 0u);
    const uint32_t offsetOpcode = dl::TexOffset(0, 0).w0;
    auto draw = [&](int32_t frame) {
        g_RenderFrameCount = frame;
        g_DisplayListPtr = task->list;
        g_FramePoolPtr = task->pool;
        g_MatrixCount = 0;
        launcher_->header.draw(&g_ViewCameras[0], &launcher_->header, 0);
        return std::vector<GbiCommand>(task->list, g_DisplayListPtr);
    };
    const RandomState before = g_RandomState;
    std::vector<uint32_t> shifts;
    for (int32_t frame : {7, 7, 8, 9}) {  // two views of frame 7, then two frames
        const std::vector<GbiCommand> list = draw(frame);
        EXPECT_EQ(CountCommand(list, core), 1) << frame;
        EXPECT_EQ(CountCommand(list, dl::SetEnvColor(0x80FFFFFFu)), 1) << frame;
        for (const GbiCommand& c : list)
            if (c.w0 == offsetOpcode) {
                shifts.push_back(c.w1);
                break;
            }
    }
    EXPECT_EQ(g_RandomState.a, before.a);
    EXPECT_EQ(g_RandomState.b, before.b);
    ASSERT_EQ(shifts.size(), 4u);
    EXPECT_EQ(shifts[0], shifts[1]);
    EXPECT_FALSE(shifts[1] == shifts[2] && shifts[2] == shifts[3]);

    Press();
    for (int k = 0; k < 600 && Count(Shockwave) == 0; ++k)
        Tick();
    ASSERT_EQ(Count(Shockwave), 1) << "the flash sphere";
    EXPECT_EQ(CountCommand(draw(10), core), 0);
}

// Nothing a view draws, and nothing a body works out only because a view
// sees it, steps the race's random numbers: with two views the race would
// otherwise go differently than with one.
TEST_F(BodyRace, WhatTheViewsSeeLeavesTheRacesRandomNumbersAlone)
{
    AllocMatrixPool();
    auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "random frame"));
    ViewCamera& view = g_ViewCameras[0];
    // The view just behind the rider, looking along its way.
    auto lookAtRider = [&] {
        for (int i = 0; i < 3; ++i) {
            view.eye[i] = bike_->position[i] - 300.0f * bike_->forward[i];
            view.target[i] = bike_->position[i];
            view.forward[i] = bike_->forward[i];
        }
        launcher_->header.viewMask = 1;
    };
    auto startDraw = [&] {
        g_DynamicLights = nullptr;  // as each tick starts: a light is listed once a frame
        g_DisplayListPtr = task->list;
        g_FramePoolPtr = task->pool;
        g_MatrixCount = 0;
    };
    BikeSparks sparks{};
    sparks.bike = bike_;
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> drawOrSee;
    };
    const Case cases[] = {
        {"a shot's flash",
         [&] {
             ShotRecord& shot = g_ShotPool.shots[0];
             UnpoisonTakenRecord(&shot, sizeof shot);  // taken by hand, as the pool takes a free shot
             shot = ShotRecord{};
             shot.state = kShotFlash;
             shot.life = 10;
             Copy3(bike_->position, shot.position);
             g_ShotPool.count = 1;
         },
         [&] { DrawShots(&view, 0); }},
        {"the static pulse", [&] { CreateTrailProjectile(bike_); },
         [&] {
             for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
                 if (o->kind == kTrailProjectileKind)
                     o->draw(&view, o, 0);
         }},
        {"the track missile's launcher", [&] { Arm(TrackMissile); }, [&] { Tick(); }},
        {"the track missile's flame",
         [&] {
             bike_->heldWeapon = TrackMissile;
             SpawnTrackMissileObject(bike_, bike_->position);
         },
         [&] {
             for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
                 if (o->kind == TrackMissile)
                     o->update(o, nullptr);
         }},
        {"the shockwave pod's core", [&] { Arm(Shockwave); },
         [&] {
             Tick();
             launcher_->header.draw(&view, &launcher_->header, 0);
         }},
        {"a rider's sparks",
         [&] {
             for (int i = 0; i < kBikeSparks; ++i) {
                 sparks.timer[i] = 5;
                 Copy3(bike_->position, sparks.position[i]);
             }
         },
         [&] { DrawBikeSparks(&view, &sparks.head, 0); }},
        {"a whole race frame", [] {},
         [&] {
             BeginGameFrame(task);
             SendRaceMessage(kMsgRender);
         }},
    };
    for (const Case& c : cases) {
        lookAtRider();
        c.make();
        for (int32_t frame : {3, 4}) {
            lookAtRider();
            g_RenderFrameCount = frame;
            startDraw();
            const RandomState before = g_RandomState;
            c.drawOrSee();
            EXPECT_TRUE(g_RandomState.a == before.a && g_RandomState.b == before.b) << c.what;
        }
    }
}

class AutoGunRace : public BodyRace {
protected:
    void SetUp() override
    {
        BodyRace::SetUp();
        for (int i = 1; i < g_NumBikes; ++i)
            Set3(g_Bikes[i].frontPoint, 1e6f, 1e6f, 1e6f);
        Arm(AutoGun);
    }
    int32_t Target() const { return reinterpret_cast<const int32_t*>(launcher_->typeArea)[21]; }
    const float* Gun() const { return reinterpret_cast<const float*>(launcher_->typeArea) + 12; }
};

TEST_F(AutoGunRace, TheNearestBikeIsTakenAndATieGoesToTheEarlierOne)
{
    Tick();
    EXPECT_EQ(Target(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Gun()[i], bike_->axis[i], 1e-4f) << "no target: along the bike";
    const float* at = launcher_->header.position;
    Set3(g_Bikes[5].frontPoint, at[0] + 400.0f, at[1], at[2]);
    Copy3(g_Bikes[5].frontPoint, g_Bikes[2].frontPoint);
    Tick();
    EXPECT_EQ(Target(), 2);
    Set3(g_Bikes[5].frontPoint, at[0] + 300.0f, at[1], at[2]);
    Tick();
    EXPECT_EQ(Target(), 5);
    Set3(g_Bikes[5].frontPoint, at[0] + 3100.0f, at[1], at[2]);
    Set3(g_Bikes[2].frontPoint, at[0] + 3100.0f, at[1], at[2]);
    Tick();
    EXPECT_EQ(Target(), -1) << "out of reach";
}

// The turret aims at the target with the target's height along the body's
// up taken out; a target exactly level with the gun, that height 0, leaves
// the aim as it was. (Frames of no tick keep the body where it stands.)
TEST_F(AutoGunRace, ATargetExactlyLevelLeavesTheAimAsItWas)
{
    Tick();
    g_FrameTicks = 0;
    Set3(launcher_->up, 0, 1, 0);
    Tick();
    float* aim = reinterpret_cast<float*>(launcher_->typeArea) + 6;
    const float* at = launcher_->header.position;
    BikeRecord& target = g_Bikes[3];
    for (const float rise : {0.0f, 100.0f}) {
        SCOPED_TRACE(rise);
        Set3(aim, 0, 0, 1);
        // Aimed at 30 along its up from its position: up across the road.
        Set3(target.up, 1, 0, 0);
        Set3(target.position, at[0] + 470.0f, at[1] + rise, at[2]);
        Copy3(target.position, target.frontPoint);
        Tick();
        ASSERT_EQ(Target(), 3);
        if (rise == 0.0f) {
            EXPECT_FLOAT_EQ(aim[0], 0.0f);
            EXPECT_FLOAT_EQ(aim[2], 1.0f);
        } else {
            EXPECT_NEAR(aim[0], std::sqrt(0.5f), 1e-4f);
            EXPECT_NEAR(aim[2], std::sqrt(0.5f), 1e-4f);
        }
    }
}

TEST_F(AutoGunRace, TheTargetIsReadableWhileTheGunIsInPlayOnly)
{
    const float* at = launcher_->header.position;
    Set3(g_Bikes[3].frontPoint, at[0] + 500.0f, at[1], at[2]);
    Tick();
    ASSERT_EQ(Target(), 3);
    EXPECT_EQ(AutoGunTarget(launcher_), 3);
    EXPECT_EQ(AutoGunTarget(nullptr), -1);
    const uint32_t state = launcher_->state;
    launcher_->state = 0;
    EXPECT_EQ(AutoGunTarget(launcher_), -1) << "idle: the type area is stale";
    launcher_->state = state;
    launcher_->type = LaserCannon;
    EXPECT_EQ(AutoGunTarget(launcher_), -1) << "another type's area";
    launcher_->type = AutoGun;
}

// The ion cannon's box reaches 330 to either side of the owner; only the
// bikes of the owner's bucket are tested, and an invulnerable bike is still
// slowed: its velocity, motion vector and wheel velocities cut to a tenth.
TEST_F(BodyRace, TheIonCannonSlowsTheBikesInItsBox)
{
    Arm(IonSideCannon);
    Set3(bike_->position, 1000, 200, 3000);
    Set3(bike_->gravity, 0, -0.7f, 0);
    Set3(bike_->forward, 0, 0, 1);
    for (int i = 0; i < g_NumBikes; ++i)
        g_Bikes[i].tracker.progress = 1024;
    for (int i = 2; i < g_NumBikes; ++i)
        Set3(g_Bikes[i].position, -1e5f, 0, 0);
    Press();
    Tick();
    ASSERT_EQ(launcher_->state, kBodyActive);
    struct Case {
        float x;
        int32_t progress;
        int32_t state;
        bool slowed;
    };
    const Case cases[] = {{670, 1024, 0, true},   {1330, 1024, 0, true}, {669, 1024, 0, false},
                          {1331, 1024, 0, false}, {670, 5120, 0, false}, {800, 1024, 6, true}};
    BikeRecord& other = g_Bikes[1];
    for (const Case& c : cases) {
        Set3(other.position, c.x, 230, 3000);
        other.tracker.progress = c.progress;
        other.bikeState = c.state;
        RebuildProximityBuckets();
        Set3(other.velocity, 10, 0, 0);
        Set3(other.motion, 0, 0, 20);
        Set3(other.frontVelocity, 30, 0, 0);
        Tick();
        EXPECT_FLOAT_EQ(other.velocity[0], c.slowed ? 1.0f : 10.0f)
            << "x " << c.x << " progress " << c.progress;
        EXPECT_FLOAT_EQ(other.motion[2], c.slowed ? 2.0f : 20.0f)
            << "x " << c.x << " progress " << c.progress;
        EXPECT_FLOAT_EQ(other.frontVelocity[0], c.slowed ? 3.0f : 30.0f)
            << "x " << c.x << " progress " << c.progress;
    }
}

// The plates close on whole-unit steps and still get there.
TEST_F(BodyRace, TheInvulnerabilityPlatesCloseInBoundedTicks)
{
    Arm(Invulnerability);
    auto* angle = reinterpret_cast<float*>(launcher_->typeArea) + 12;
    EXPECT_EQ(*angle, 30.0f);
    launcher_->state = kBodyClosing;
    int k = 0;
    while (k < 100 && launcher_->state == kBodyClosing) {
        Tick();
        ++k;
    }
    EXPECT_EQ(launcher_->state, kBodyThrown);
    EXPECT_LT(k, 60);
}

}  // namespace

namespace {

// The mine's pool record, or null once the mine has gone.
MagneticMinePayload* Mine(SpecialObject* object)
{
    return object->update == UpdateMineProjectile ? SpecialObjectPayload<MagneticMinePayload>(object)
                                                  : nullptr;
}

// Runs the mine until it changes state or goes; the ticks it took.
int32_t RunMineState(SpecialObject* object)
{
    const int16_t state = Mine(object)->state;
    int32_t n = 0;
    while (n < 5000 && Mine(object) != nullptr && Mine(object)->state == state) {
        object->update(object, nullptr);
        ++n;
    }
    return n;
}

// A mine dropped above the first rider onto the start straight.
SpecialObject* DropMine(BikeRecord* bike)
{
    float a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = bike->position[i] + bike->up[i] * 60.0f - bike->side[i] * 22.6f;
        b[i] = bike->position[i] + bike->up[i] * 60.0f + bike->side[i] * 22.6f;
    }
    return SpawnProjectile29(bike, a, b);
}

// The launcher drops exactly one mine, from both barrels, on the tick it has
// tipped forward, whether or not a view sees it; then it tips back and goes.
TEST_F(BodyRace, TheMineLauncherDropsOneMineFromBothBarrelsAsItTips)
{
    Arm(MagneticMine);
    const int32_t before = Count(MagneticMine);
    Press();
    int32_t launchedAt = -1, closingAt = -1;
    for (int k = 0; k < 400 && launcher_->state != kBodyIdle; ++k) {
        launcher_->header.viewMask = 0;
        Tick();
        if (launchedAt < 0 && Count(MagneticMine) != before)
            launchedAt = tick_;
        if (closingAt < 0 && launcher_->state == kBodyClosing)
            closingAt = tick_;
    }
    EXPECT_EQ(Count(MagneticMine) - before, 1);
    EXPECT_EQ(launchedAt, closingAt);
    EXPECT_EQ(launcher_->state, kBodyIdle);
    const MagneticMinePayload* m = Newest<MagneticMinePayload>(MagneticMine);
    ASSERT_NE(m, nullptr);
    float apart[3];
    Sub3(m->starts[0], m->starts[1], apart);
    EXPECT_NEAR(std::sqrt(Dot3(apart, apart)), 45.23f, 0.5f);
}

// The rim sparks step every fourth tick at one tick a frame, and once per
// frame of ten ticks, half the rim apart through every state.
TEST_F(BodyRace, TheMineLauncherSparksStepOncePerReload)
{
    RequestWeapon(bike_, MagneticMine);
    auto* area = reinterpret_cast<int32_t*>(launcher_->typeArea);
    const int32_t* spark = area + 8;  // after two points, the tilt and the lift
    Tick(11);                         // the first tick installs the body
    EXPECT_EQ(spark[0], 1);
    Tick(4);
    EXPECT_EQ(spark[0], 2);
    g_FrameTicks = 10;
    Tick(3);
    EXPECT_EQ(spark[0], 5);
    EXPECT_EQ((spark[1] - spark[0] + 18) % 18, 9);
}

// Landed, the halves open in 60 ticks, the field holds 1000 and folds in 30.
TEST_F(BodyRace, TheMagneticMineOpensHoldsAndFoldsForItsTicks)
{
    SpecialObject* mine = DropMine(bike_);
    ASSERT_NE(mine, nullptr);
    EXPECT_GT(RunMineState(mine), 0);
    ASSERT_NE(Mine(mine), nullptr) << "the mine fell off the track";
    EXPECT_EQ(Mine(mine)->landed, 1);
    EXPECT_EQ(RunMineState(mine), 60);
    ASSERT_NE(Mine(mine), nullptr);
    float apart[3];
    Sub3(Mine(mine)->points[1], Mine(mine)->points[0], apart);
    EXPECT_NEAR(std::sqrt(Dot3(apart, apart)), Mine(mine)->fieldWidth, 1.0f);
    EXPECT_EQ(RunMineState(mine), 1000);
    EXPECT_EQ(RunMineState(mine), 30);
    EXPECT_EQ(Mine(mine), nullptr);
}

// A bike inside the field is marked with the field's ends; one beside it is
// not. The mine that goes clears its own marks only.
TEST_F(BodyRace, TheMineFieldMarksTheBikesInItAndClearsOnlyItsOwn)
{
    SpecialObject* mine = DropMine(bike_);
    ASSERT_NE(mine, nullptr);
    while (Mine(mine) != nullptr && Mine(mine)->state != kMineActive)
        mine->update(mine, nullptr);
    ASSERT_NE(Mine(mine), nullptr);
    const MagneticMinePayload m = *Mine(mine);
    BikeRecord& inside = g_Bikes[1];
    BikeRecord& beside = g_Bikes[2];
    BikeRecord& held = g_Bikes[3];
    for (int i = 0; i < 3; ++i) {
        inside.position[i] = m.points[0][i] + m.side[i] * m.fieldWidth / 2.0f;
        beside.position[i] = m.points[0][i] - m.side[i] * 50.0f;
        held.position[i] = m.points[0][i] - m.side[i] * 500.0f;
    }
    for (BikeRecord* b : {&inside, &beside, &held}) {
        b->tracker.progress = m.place.progress;
        b->barrierActive = 0;
    }
    held.barrierActive = 1;  // by some other mine
    Set3(held.barrierEnds[0], 1, 2, 3);
    RebuildProximityBuckets();
    mine->update(mine, nullptr);
    EXPECT_EQ(inside.barrierActive, 1);
    EXPECT_EQ(beside.barrierActive, 0);
    EXPECT_EQ(inside.barrierEnds[0][0], m.points[0][0]);
    EXPECT_EQ(inside.barrierEnds[1][2], m.points[1][2]);
    while (Mine(mine) != nullptr)
        mine->update(mine, nullptr);
    EXPECT_EQ(inside.barrierActive, 0);
    EXPECT_EQ(held.barrierActive, 1);
}

TEST_F(BodyRace, AMineOffTheTrackVanishesAndAFullPoolTakesNone)
{
    float far[2][3];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            far[k][i] = bike_->position[i] + bike_->side[i] * (9000.0f + 45.0f * k) + bike_->up[i] * 4000.0f;
    SpecialObject* mine = SpawnProjectile29(bike_, far[0], far[1]);
    ASSERT_NE(mine, nullptr);
    for (int k = 0; k < 200 && Mine(mine) != nullptr; ++k)
        mine->update(mine, nullptr);
    EXPECT_EQ(Mine(mine), nullptr);
    while (AllocSpecialObject(1) != nullptr) {
    }
    EXPECT_EQ(DropMine(bike_), nullptr);
}

// A track missile's exhaust outlives the missile. Once the missile has burst
// and the pool has handed its slot to another object, the exhaust fades out
// and is drawn without reading whatever now lies in that slot: the frames it
// draws are the same whatever the new record holds.
TEST_F(BodyRace, ATrackMissilesExhaustFadesOutWithoutReadingTheSlotItsMissileLeft)
{
    LeadTheRaceWithATrackMissile(bike_);
    AllocMatrixPool();
    auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "exhaust frame"));
    ViewCamera& view = g_ViewCameras[0];
    for (int i = 0; i < 3; ++i) {
        view.eye[i] = bike_->position[i] - 300.0f * bike_->forward[i];
        view.target[i] = bike_->position[i];
    }
    Set3(view.up, 0.0f, 1.0f, 0.0f);
    // The bytes of every frame the exhaust draws after its missile's slot is
    // taken by a record filled with `fill`.
    auto fadeOut = [&](uint8_t fill, int* frames) {
        std::vector<uint8_t> drawn;
        *frames = 0;
        InitSpecialObjectPool();
        SpecialObject* missile = SpawnTrackMissileObject(bike_, bike_->position);
        SpecialObject* exhaust = missile != nullptr ? missile->next : nullptr;
        if (exhaust == nullptr || exhaust->kind != kRiderBurstKind)
            return drawn;
        const SpecialObjectRef hold = SpecialObjectRefOf(exhaust);
        auto* m = SpecialObjectPayload<TrackMissilePayload>(missile);
        m->state = kHoming;
        Copy3(bike_->backPoint, missile->position);  // bursts on its first tick
        bool taken = false;
        for (int frame = 0; frame < 300 && ResolveSpecialObject(hold) != nullptr; ++frame) {
            UpdateSpecialObjects();
            if (!taken && missile->kind == kSpecialObjectFree) {
                SpecialObject* other = AllocSpecialObject(TrackMissile);
                EXPECT_EQ(other, missile);
                std::memset(other->payload, fill, sizeof other->payload);
                other->update = nullptr;
                other->flags |= kObjectNotDrawn;
                taken = true;
            }
            if (!taken || ResolveSpecialObject(hold) == nullptr)
                continue;
            g_FramePoolPtr = task->pool;
            g_MatrixCount = 0;
            DrawRiderParticleBurst(&view, exhaust, 0);
            drawn.insert(drawn.end(), task->pool, g_FramePoolPtr);
            ++*frames;
        }
        EXPECT_EQ(ResolveSpecialObject(hold), nullptr) << "the exhaust never went";
        return drawn;
    };
    int framesA = 0, framesB = 0;
    const std::vector<uint8_t> a = fadeOut(0x00, &framesA);
    const std::vector<uint8_t> b = fadeOut(0xA5, &framesB);
    EXPECT_GE(framesA, 60);  // the missile went first; its exhaust fades over 64 ticks
    EXPECT_EQ(framesA, framesB);
    EXPECT_TRUE(a == b) << "the exhaust drew what the reused slot holds";
}

// And the missile outlives its exhaust: once the exhaust has gone and its
// slot is taken again, even by an exhaust of another missile, the missile no
// longer keeps it alive by writing into that record.
TEST_F(BodyRace, ATrackMissileLeavesTheSlotOfItsGoneExhaustAlone)
{
    bike_->heldWeapon = TrackMissile;
    InitSpecialObjectPool();
    SpecialObject* missile = SpawnTrackMissileObject(bike_, bike_->position);
    ASSERT_NE(missile, nullptr);
    SpecialObject* exhaust = missile->next;
    ASSERT_NE(exhaust, nullptr);
    exhaust->update = KillSpecialObject;
    UpdateSpecialObjects();  // the missile is still arming: it writes nothing yet
    SpecialObject* other = AllocSpecialObject(kRiderBurstKind);
    ASSERT_EQ(other, exhaust);
    std::memset(other->payload, 0x5A, sizeof other->payload);
    other->update = nullptr;
    for (int frame = 0; frame < 20; ++frame)
        UpdateSpecialObjects();  // it homes, then bursts and ends
    for (uint8_t byte : other->payload)
        ASSERT_EQ(byte, 0x5A);
}

}  // namespace

namespace {

// Walks a copy of the rider's tracker along the main lane to half-way into
// the segment from section `to`; the place reached.
TrackTracker WalkTo(const BikeRecord& bike, int32_t to, float at[3])
{
    TrackTracker t = bike.tracker;
    const TrackSection* sections = TrackSections();
    float gravity[3];
    int32_t s = t.node[t.lane & 1];
    for (int steps = 0; s >= 0 && steps < 100; ++steps, s = TrackNodeNext(sections, s)) {
        const int32_t next = TrackNodeNext(sections, s);
        for (int k = 1; k <= (s == to ? 4 : 8) && next >= 0; ++k) {
            for (int i = 0; i < 3; ++i)
                at[i] = static_cast<float>(sections[s].position[i]) +
                        static_cast<float>(sections[next].position[i] - sections[s].position[i]) * k / 8.0f;
            TrackTrackerUpdate(&t, at, gravity);
        }
        if (s == to)
            break;
    }
    return t;
}

// Dropped on the fork, where the second lane lies open beside the first, the
// halves reach across both lanes; on a single lane they reach its edges.
TEST_F(BodyRace, TheMineReachesAcrossAnOpenSecondLane)
{
    struct {
        int32_t section;
        bool twoLanes;
    } cases[] = {{34, true}, {28, false}};
    for (const auto& c : cases) {
        float at[3];
        const TrackTracker t = WalkTo(*bike_, c.section, at);
        const int lane = t.lane & 1;
        ASSERT_EQ(t.node[lane ^ 1] >= 0, c.twoLanes) << "section " << c.section;
        bike_->tracker = t;
        Copy3(at, bike_->position);
        for (int i = 0; i < 3; ++i)
            bike_->position[i] -= t.gravity[lane][i] * 20.0f;
        SpecialObject* mine = DropMine(bike_);
        ASSERT_NE(mine, nullptr);
        const float laneWidth = t.extent1 + t.extent2;
        if (c.twoLanes) {
            // The second lane's centre and both its edges lie between the halves.
            const MagneticMinePayload& m = *Mine(mine);
            float across[2], other[3];
            for (int k = 0; k < 2; ++k) {
                Sub3(m.targets[k], mine->position, other);
                across[k] = Dot3(other, m.side);
            }
            Sub3(t.centre[lane ^ 1], mine->position, other);
            const float centre = Dot3(other, m.side);
            EXPECT_GT(m.fieldWidth, laneWidth + 100.0f) << "second lane at " << centre;
            EXPECT_LT(across[0], centre - 600.0f);
            EXPECT_GT(across[1], centre + 600.0f);
        } else {
            EXPECT_FLOAT_EQ(Mine(mine)->fieldWidth, laneWidth);
        }
        mine->update = KillSpecialObject;
        mine->update(mine, nullptr);
    }
}

// The drop posts the inset's event on the mine itself, with no track place of
// the dropper's; the mine is lit with the track's colour where it fell, in
// both frame parities, and its draw loads its own lights.
TEST_F(BodyRace, TheMineIsFilmedByItselfAndLitFromTheTrack)
{
    g_NumPlayers = 1;
    g_LightFade = 1.0f;
    for (CameraEvent& e : g_CameraEvents)
        e = CameraEvent{};
    SpecialObject* mine = DropMine(bike_);
    ASSERT_NE(mine, nullptr);
    int events = 0;
    for (const CameraEvent& e : g_CameraEvents) {
        if (ResolveSpecialObject(e.object) != mine)
            continue;
        ++events;
        EXPECT_EQ(e.tracker, nullptr);
        EXPECT_EQ(e.type, 13);
    }
    EXPECT_EQ(events, 1);
    MagneticMinePayload& m = *Mine(mine);
    for (const Lights7& block : m.lights.parity)
        EXPECT_EQ(
            (std::vector<int>{block.ambient.colour[0], block.ambient.colour[1], block.ambient.colour[2]}),
            (std::vector<int>{200, 200, 190}));

    AllocMatrixPool();
    auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "mine frame"));
    for (uint32_t parity : {0u, 1u}) {
        g_FramePoolPtr = task->pool;
        g_MatrixCount = 0;
        mine->draw(&g_ViewCameras[0], mine, parity);
        const auto* list = console::ToHostAs<GbiCommand>(mine->deferredList);
        const GbiCommand ambient =
            dl::MoveMem(MoveMemLight(7), console::ToConsole(&m.lights.parity[parity].ambient));
        bool loaded = false;
        for (const GbiCommand* c = list; c->w0 != dl::End().w0; ++c)
            loaded = loaded || (c->w0 == ambient.w0 && c->w1 == ambient.w1);
        EXPECT_TRUE(loaded) << "parity " << parity;
    }
}

// Landed on a moving piece, the mine keeps its halves in the piece's frame:
// as the piece moves, the halves, the mine and its field go with it.
TEST_F(BodyRace, AMineOnAMovingPieceRidesWithIt)
{
    SpecialObject* mine = DropMine(bike_);
    ASSERT_NE(mine, nullptr);
    while (Mine(mine) != nullptr && Mine(mine)->state == kMineFalling)
        mine->update(mine, nullptr);
    ASSERT_NE(Mine(mine), nullptr);
    MagneticMinePayload& m = *Mine(mine);
    // A piece that stood still where it landed (its frame the world's) and
    // has since moved 3000 along x.
    auto* piece = static_cast<CollisionMesh*>(console::RamReserve(sizeof(CollisionMesh), 16, "piece"));
    *piece = CollisionMesh{};
    MakeTranslate(&piece->instanceToWorld, 3000, 0, 0);
    m.surface.set(piece);
    while (Mine(mine) != nullptr && Mine(mine)->state != kMineActive)
        mine->update(mine, nullptr);
    ASSERT_NE(Mine(mine), nullptr);
    for (int k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(m.points[k][0], m.targets[k][0] + 3000.0f) << k;
        EXPECT_FLOAT_EQ(m.points[k][2], m.targets[k][2]) << k;
    }
    EXPECT_FLOAT_EQ(mine->position[0], (m.targets[0][0] + m.targets[1][0]) / 2.0f + 3000.0f);
    // A bike in the carried field is marked; one where the field was is not.
    BikeRecord& carried = g_Bikes[1];
    BikeRecord& left = g_Bikes[2];
    for (int i = 0; i < 3; ++i) {
        carried.position[i] = m.points[0][i] + m.side[i] * m.fieldWidth / 2.0f;
        left.position[i] = m.targets[0][i] + m.side[i] * m.fieldWidth / 2.0f;
    }
    for (BikeRecord* b : {&carried, &left}) {
        b->tracker.progress = m.place.progress;
        b->barrierActive = 0;
    }
    RebuildProximityBuckets();
    mine->update(mine, nullptr);
    EXPECT_EQ(carried.barrierActive, 1);
    EXPECT_EQ(left.barrierActive, 0);
    m.surface.set(nullptr);
}

}  // namespace
