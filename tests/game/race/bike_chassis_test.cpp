#include "race/bike_chassis.h"

#include <cmath>

#include "race/chassis_alignment.h"
#include "race/vec3.h"
#include "tests/game/race/rider_fixture.h"
#include "weapons/shots.h"

namespace rider_test {
namespace {

// A bike on its springs: wheels level along z, up +y, gravity 1.
void SpringBike(BikeRecord* bike)
{
    *bike = BikeRecord{};
    Set3(bike->up, 0, 1, 0);
    Set3(bike->gravity, 0, -1, 0);
    Set3(bike->frontPoint, 0, 0, 60);
    Set3(bike->backPoint, 0, 0, -60);
    Copy3(bike->up, bike->frontSpringAxis);
    Copy3(bike->up, bike->backSpringAxis);
}

TEST(ChassisAlignment, TheSpringLiftsABodyAtItsWheelAndStopsItAtTheLowerLimit)
{
    BikeRecord bike;
    SpringBike(&bike);
    Copy3(bike.frontPoint, bike.frontBody);
    Copy3(bike.backPoint, bike.backBody);
    AlignBikeChassis(&bike);
    // 15 × 8 × g / 120 = g per tick, upwards; the wheel takes six times as much down.
    EXPECT_FLOAT_EQ(bike.backBodyVelocity[1], 1.0f);
    EXPECT_FLOAT_EQ(bike.frontBodyVelocity[1], 1.0f);
    EXPECT_FLOAT_EQ(bike.backVelocity[1], -6.0f);

    // Compressed past -5 against a ground contact straight along the spring:
    // the excess goes from the body's velocity in the same tick.
    SpringBike(&bike);
    Set3(bike.backBody, 0, -8, -60);
    Set3(bike.backHit.push, 0, 2, 0);
    AlignBikeChassis(&bike);
    EXPECT_FLOAT_EQ(bike.backBody[1], -5.0f);
    // 3 units removed, then the spring at -5 pushes with (5 + 15) × 8, damped
    // by 0.7 × the 3 units of closing speed, on 120 units of mass.
    EXPECT_NEAR(bike.backBodyVelocity[1], 3.0f + (20.0f * 8.0f - 3.0f * 0.7f) / 120.0f, 1e-5f);
}

TEST(ChassisAlignment, LockedSpringsBlendTheVelocitiesAndKeepTheContactsPart)
{
    BikeRecord bike;
    SpringBike(&bike);
    Set3(bike.backVelocity, 14, 14, 0);
    Set3(bike.backBodyVelocity, 0, 0, 0);
    Set3(bike.backHit.push, 0, 3, 0);
    Set3(bike.backBody, 5, 5, 5);
    AlignBikeChassis2(&bike);
    // r = 14 × 120 / 140 = 12 across; the part along the contact is kept.
    EXPECT_FLOAT_EQ(bike.backVelocity[0], 2.0f);
    EXPECT_FLOAT_EQ(bike.backVelocity[1], 14.0f);
    EXPECT_FLOAT_EQ(bike.backBodyVelocity[0], 2.0f);
    EXPECT_EQ(bike.backBody[2], -60.0f);
}

TEST(ChassisGeometry, ResquaringMakesAnExactRectangleAboutTheMean)
{
    float p[4][3] = {{-25, 3, 48}, {-19, -2, -53}, {22, 1, 51}, {18, 0, -45}};
    float mean[3] = {0, 0, 0};
    for (auto& point : p)
        AddScaled3(mean, point, 0.25f);
    float n[3], centre[3];
    ResquareChassis(p, 100.0f, 40.0f, n, centre);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(centre[i], mean[i], 1e-4f);
    auto distance = [&](int a, int b) {
        float d[3];
        Sub3(p[a], p[b], d);
        return Len3(d);
    };
    EXPECT_NEAR(distance(0, 1), 100.0f, 1e-3f);
    EXPECT_NEAR(distance(2, 3), 100.0f, 1e-3f);
    EXPECT_NEAR(distance(0, 2), 40.0f, 1e-3f);
    EXPECT_NEAR(distance(0, 3), std::sqrt(100.0f * 100.0f + 40.0f * 40.0f), 1e-3f);
    EXPECT_LT(n[1], -0.99f);  // the chassis normal points down, its negation is up
}

class ChassisTest : public RiderTest {
protected:
    // A chassis bike at x on flat ground, facing +z.
    BikeRecord* ChassisBike(int index, float x)
    {
        BikeRecord* bike = &g_Bikes[index];
        bike->model = &model_;
        bike->chassisMode = 1;
        bike->raceState = kRaceStateComputer;
        Set3(bike->position, x, 200, 0);
        Set3(bike->up, 0, 1, 0);
        Set3(bike->axis, 0, 0, 1);
        Set3(bike->side, -1, 0, 0);
        bike->lastImpactSound = -1000;
        StoreBikeContacts(index, bike);
        g_NumBikes = std::max(g_NumBikes, index + 1);
        return bike;
    }
    float CentreX(int index)
    {
        const BikeChassis& c = g_BikeChassis[index];
        return (c.points[0][0] + c.points[1][0] + c.points[2][0] + c.points[3][0]) / 4;
    }
};

TEST_F(ChassisTest, BikesWithinAHundredArePushedApartWithAnImpactByDistance)
{
    struct {
        float apart;
        float moved;
        const char* impulse;
        const char* rumble;
        const char* sound;
    } cases[] = {
        {100.0f, 0.0f, nullptr, nullptr, nullptr},
        {99.0f, 0.5f, "impulse 1 0.000000", "rumble 1 0 0", "bike 0 sound 29 volume 0"},
        {98.0f, 1.0f, "impulse 1 0.120000", "rumble 1 24 0", "bike 0 sound 29 volume 49152"},
    };
    for (const auto& c : cases) {
        g_calls.clear();
        ChassisBike(0, 0.0f);
        ChassisBike(1, c.apart);
        OSContPad idle{};
        CollideBikes(&idle, 0, 0, 0, &kDefaultRiderControls, 1);
        // The stepped bike moves by the push and again by the push its
        // velocity took; the other only by the push.
        EXPECT_NEAR(CentreX(0), -2.0f * c.moved, 1e-4f) << c.apart;
        EXPECT_NEAR(CentreX(1), c.apart + c.moved, 1e-4f) << c.apart;
        if (!c.impulse) {
            EXPECT_EQ(Count("impulse 1 0.000000"), 0);
            continue;
        }
        EXPECT_EQ(Count(c.impulse), 1) << c.apart;
        EXPECT_EQ(Count(c.rumble), 1) << c.apart;
        EXPECT_EQ(Count(c.sound), 1) << c.apart;
    }
}

TEST_F(ChassisTest, AStepFallsUnderGravityAndWritesThePoseBack)
{
    BikeRecord* bike = ChassisBike(0, 0.0f);
    OSContPad pad{};
    pad.button = static_cast<uint16_t>(kDefaultRiderControls.word[kControlBoost]);
    bike->counterPair[0] = 1;
    CollideBikes(&pad, 0, 0, 0, &kDefaultRiderControls, 1);
    CollideBikes(&pad, 0, 0, 0, &kDefaultRiderControls, 1);
    EXPECT_LT(bike->velocity[1], -1.4f);  // gravity, and the axle springs settling
    EXPECT_TRUE(std::isfinite(bike->velocity[1]));
    EXPECT_EQ(bike->contactState, -1);
    EXPECT_NEAR(bike->axis[2], 1.0f, 1e-5f);
    EXPECT_NEAR(bike->up[1], 1.0f, 1e-5f);
    EXPECT_NEAR(bike->frontPoint[2] - bike->backPoint[2], 100.0f, 1e-3f);
    // One boost for the press; holding the button does not take another.
    EXPECT_EQ(bike->counterPair[0], 0);
    EXPECT_NEAR(bike->boostLevel, 1.2f - 2.0f / 300.0f, 1e-5f);
}

// A placed start's shots leave from the stored copy of the front point: it
// follows the chassis, so a shot fired after the bike has ridden on leaves
// from where the bike is, not from the start grid.
TEST_F(ChassisTest, APlacedStartsShotLeavesFromTheFrontPointWhereverTheBikeRode)
{
    g_PlacedStartMode = 1;
    BikeRecord* bike = ChassisBike(0, 0.0f);
    OSContPad idle{};
    CollideBikes(&idle, 0, 0, 0, &kDefaultRiderControls, 1);
    bike->position[2] += 2000.0f;
    StoreBikeContacts(0, bike);
    for (int tick = 0; tick < 2; ++tick)
        CollideBikes(&idle, 0, 0, 0, &kDefaultRiderControls, 1);
    ResetShots();
    ASSERT_EQ(FireShot(bike, nullptr, 0, 0), 1);
    const float* shot = g_ShotPool.shots[0].position;
    EXPECT_NEAR(shot[0], bike->frontPoint[0], 5.0f);
    EXPECT_NEAR(shot[2], bike->frontPoint[2], 5.0f);
    EXPECT_GT(shot[2], 1900.0f);
}

}  // namespace
}  // namespace rider_test
