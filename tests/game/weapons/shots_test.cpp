/*
 * Exercises the shot pool through its public calls: FireShot fills free records and reports 1 for
 * a flying shot, UpdateShots advances flights and flashes, and ShotSweepHitsBike tests a moving
 * point against a bike. The tests share the pool that WeaponFixture provides, so each reads record
 * indexes in firing order. They cover pool and sub-slot limits, the flash image table, refused
 * kinds, hits from inside and outside the sphere, owner immunity, aiming, and a wall bounce.
 */
#include <gtest/gtest.h>

#include "data/arena.h"
#include "tests/game/race/collision_fixture.h"
#include "tests/game/weapons/weapon_fixture.h"

namespace {

using ShotsTest = WeaponFixture;

TEST_F(ShotsTest, PoolRefusesThe51stShotAndSubSlotsRunOutFirstForHeavyKinds)
{
    // Kind 3 takes three sub-slots per shot, so seventeen shots drain the sub-slot pool before the
    // record pool is full.
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(FireShot(&g_Bikes[0], nullptr, 3, 0), 1);
    EXPECT_EQ(g_ShotPool.subSlotCount, 50);  // 16 × 3 + the last two
    EXPECT_EQ(g_ShotPool.shots[16].subSlotCount, 2);
    // With no sub-slots left, a heavy shot still gets a record and still reports success.
    ASSERT_EQ(FireShot(&g_Bikes[0], nullptr, 3, 0), 1);
    EXPECT_EQ(g_ShotPool.shots[17].subSlotCount, 0);  // fired, but draws no streak
    for (int i = 18; i < kShotPoolSize; ++i)
        ASSERT_EQ(FireShot(&g_Bikes[0], nullptr, 0, 0), 1);
    // Once every record is used, any further shot is refused with 0.
    EXPECT_EQ(FireShot(&g_Bikes[0], nullptr, 0, 0), 0);
    EXPECT_EQ(g_ShotPool.count, kShotPoolSize);
    // Freed records and sub-slots are reused, lowest first.
    ReleaseShotSubSlots(&g_ShotPool.shots[0]);
    // Freeing by hand needs all three steps: release the sub-slots, mark the record free and lower
    // the count that FireShot checks.
    g_ShotPool.shots[0].state = kShotFree;
    --g_ShotPool.count;
    ASSERT_EQ(FireShot(&g_Bikes[0], nullptr, 3, 0), 1);
    EXPECT_EQ(g_ShotPool.shots[0].subSlotCount, 3);
    EXPECT_EQ(g_ShotPool.shots[0].subSlots[0], 0);
}

TEST(ShotFlash, EachFrameShowsItsImage)
{
    // The flash holds image 5 for four frames, steps down one image every two frames, and shows 0
    // from frame 12 on.
    const int images[18] = {5, 5, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0};
    for (int frame = 0; frame < 18; ++frame)
        EXPECT_EQ(ShotFlashImage(frame), images[frame]) << "frame " << frame;
}

TEST_F(ShotsTest, UnknownKindsAreRefusedAndAPointFlashIsPlacedButReportsNoShot)
{
    for (int32_t kind : {10, 15, 17, -2})
        EXPECT_EQ(FireShot(&g_Bikes[0], nullptr, kind, 0), 0) << kind;
    float point[3] = {1, 2, 3};
    // A null bike with a point places only a flash, so it reports 0 while still taking record 0.
    EXPECT_EQ(FireShot(nullptr, point, -1, 0), 0);
    EXPECT_EQ(g_ShotPool.shots[0].state, kShotFlash);
    EXPECT_EQ(g_ShotPool.count, 1);
    // The flash frees its record within seventeen updates.
    for (int i = 0; i < 17; ++i)
        UpdateShots();
    EXPECT_EQ(g_ShotPool.count, 0);
}

TEST_F(ShotsTest, SweepHitsAtTheCentreFromInsideAndAtTheEntryFromOutside)
{
    BikeRecord& b = g_Bikes[1];
    float hit[3];
    float inside[3] = {0, 30, 1000};
    float still[3] = {0, 0, 0};
    ASSERT_EQ(ShotSweepHitsBike(&b, inside, still, hit, 2.0f), 1);
    // From inside the sphere the hit is put at the bike's centre height, not at the shot's y of
    // 30.
    EXPECT_FLOAT_EQ(hit[1], 25.0f);
    EXPECT_EQ(b.hitTimer, 10);
    // The damage argument of 2.0 comes straight off the energy.
    EXPECT_FLOAT_EQ(b.energy, 98.0f);
    float start[3] = {0, 25, 800};
    float motion[3] = {0, 0, 200};
    ASSERT_EQ(ShotSweepHitsBike(&b, start, motion, hit, 1.0f), 1);
    // Starting 200 short and moving 200, the sweep reports where it enters the sphere, 50 before z
    // = 1000.
    EXPECT_NEAR(hit[2], 950.0f, 0.01f);
    float wide[3] = {200, 25, 800};
    // Moved 200 to the side, the same sweep misses.
    EXPECT_EQ(ShotSweepHitsBike(&b, wide, motion, hit, 1.0f), 0);
}

TEST_F(ShotsTest, ShooterIsImmuneForTenTicksThenItsOwnShotCanHitIt)
{
    // Shot 0 belongs to bike 0 and sits inside bike 0's sphere.
    ASSERT_EQ(FireShot(&g_Bikes[1], nullptr, 0, 0), 1);
    ShotRecord& s = g_ShotPool.shots[0];
    // The shot is handed to bike 0 after firing, so only its owner can be hit.
    s.owner = 0;
    Set3(s.position, 0, 25, -5);
    Set3(s.velocity, 0, 0, 0.001f);
    // Immunity is judged from the remaining life: at 195 the owner is still skipped.
    s.life = 195;
    UpdateShots();
    EXPECT_EQ(s.state, kShotFlying);
    s.life = 190;
    UpdateShots();
    EXPECT_EQ(s.state, kShotFlash);
    EXPECT_EQ(g_Bikes[0].hitTimer, 10);
}

TEST_F(ShotsTest, ShotAimsAtABikeInTheConeAndFliesStraightWithoutOne)
{
    ASSERT_EQ(FireShot(&g_Bikes[0], nullptr, 0, 0), 1);
    const ShotRecord& s = g_ShotPool.shots[0];
    EXPECT_NEAR(s.velocity[0], 0.0f, 1e-3f);
    EXPECT_GT(s.velocity[2], 99.0f);
    // A target out of the cone leaves the aim on the lengthwise axis.
    Set3(g_Bikes[1].position, 800, 0, 1000);
    ASSERT_EQ(FireShot(&g_Bikes[0], nullptr, 0, 0), 1);
    EXPECT_NEAR(g_ShotPool.shots[1].velocity[0], 0.0f, 1e-3f);
    // Within it, the shot leads the target.
    Set3(g_Bikes[1].position, 40, 0, 2000);
    ASSERT_EQ(FireShot(&g_Bikes[0], nullptr, 0, 0), 1);
    EXPECT_GT(g_ShotPool.shots[2].velocity[0], 0.5f);
    // Backwards: only the added speed, against the aim, 200 behind.
    Set3(g_Bikes[1].position, 0, 0, 1000);
    ASSERT_EQ(FireShot(&g_Bikes[0], nullptr, 0, 1), 1);
    // A backward shot carries only the added speed of 50, against the aim.
    EXPECT_FLOAT_EQ(g_ShotPool.shots[3].velocity[2], -50.0f);
}

TEST_F(ShotsTest, ABounceOffAWallTurnsTheShotAndKeepsTheShootersProgress)
{
    using namespace collision_fixture;
    InitArenas();
    // Mask 7 and surface 1 on both triangles make the wall count for shots.
    g_RouteMask = 7;
    // A wall across the shot's way at z = 700, of a surface that bounces
    // shots; the bikes stand at 0 and 1000, clear of the shot's line.
    SetPieces({BuildMesh(
        {Point{-100, -100, 700}, Point{-100, 100, 700}, Point{100, 100, 700}, Point{100, -100, 700}},
        {Tri{0, 1, 2, 1}, Tri{0, 2, 3, 1}})});
    ShotLaunch launch{};
    Set3(launch.direction, 0, 0, 1);
    Set3(launch.upSeed, 0, 1, 0);
    Set3(launch.position, 0, 0, 400);
    launch.nodeA = launch.nodeB = -1;
    launch.progress = 0x1234;
    launch.owner = 0;
    launch.baseSpeed = 30.0f;
    // Fired from the launch record at z = 400, a speed of 30 reaches the wall at 700 in about ten
    // ticks, within the twenty allowed.
    ASSERT_EQ(FireShot(&launch, launch.position, 5, 0), 1);
    ShotRecord& shot = g_ShotPool.shots[0];
    for (int tick = 0; tick < 20 && shot.state == kShotFlying && shot.bounces > 0; ++tick)
        UpdateShots();
    ASSERT_EQ(shot.state, kShotFlying);
    ASSERT_EQ(shot.bounces, 0) << "it met the wall";
    EXPECT_LT(shot.velocity[2], 0.0f) << "and turned back";
    // The progress passed in the launch record is kept through the bounce.
    EXPECT_EQ(shot.progress, 0x1234u) << "the buckets it searches stay the shooter's";
    // Dropping the pieces stops the wall from reaching later tests.
    g_TrackPieces = nullptr;
}

}  // namespace
