#include "world/effects/bike_sparks.h"

#include <gtest/gtest.h>

#include "data/arena.h"
#include "tests/game/race/race_globals.h"

namespace {

class BikeSparksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
        g_FrameTicks = 1;
        bike = &g_Bikes[0];
        sparks.bike = bike;
        sparks.contactRadius = 10.0f;
        bike->frontPoint[2] = 100.0f;
    }
    void Spark(CollisionHit& hit) const
    {
        hit.typeMask = kSparkContact;
        hit.push[1] = 1.0f;  // pushed up out of the ground
    }
    BikeRecord* bike = nullptr;
    BikeSparks sparks{};
};

TEST_F(BikeSparksTest, TheContactsThatSparkChooseThePoint)
{
    float p[3];
    EXPECT_EQ(GetBikeSparkPoint(&sparks, bike, p), 0u);
    Spark(bike->frontHit);
    ASSERT_EQ(GetBikeSparkPoint(&sparks, bike, p), 1u);
    EXPECT_FLOAT_EQ(p[1], -10.0f);
    EXPECT_FLOAT_EQ(p[2], 100.0f);
    Spark(bike->backHit);
    ASSERT_EQ(GetBikeSparkPoint(&sparks, bike, p), 1u);
    EXPECT_FLOAT_EQ(p[2], 50.0f);
    bike->backHit.push[1] = -1.0f;  // the directions cancel
    EXPECT_EQ(GetBikeSparkPoint(&sparks, bike, p), 0u);
    // The road under the plate pushes too: only the plate's push counts.
    bike->backHit = CollisionHit{};
    bike->frontHit.push[0] = bike->frontHit.wallPush[0] = 3.0f;
    bike->frontHit.typeMask |= 1u;
    ASSERT_EQ(GetBikeSparkPoint(&sparks, bike, p), 1u);
    EXPECT_FLOAT_EQ(p[0], 0.0f);
    EXPECT_FLOAT_EQ(p[1], -10.0f);
    // A road part larger than the push never throws the sparks from above.
    bike->frontHit.push[0] = 0.0f;
    bike->frontHit.wallPush[0] = 0.0f;
    bike->frontHit.wallPush[1] = 2.0f;
    ASSERT_EQ(GetBikeSparkPoint(&sparks, bike, p), 1u);
    EXPECT_FLOAT_EQ(p[1], -10.0f);
}

TEST_F(BikeSparksTest, AFrameOfThreeTicksLaysThreeSparksAfterTheLast)
{
    Spark(bike->backHit);
    bike->sparkDirection[0] = 4.0f;  // scraping sideways: the sparks fly the other way
    UpdateBikeSparks(&sparks.head, nullptr);
    EXPECT_EQ(sparks.newest, 9);
    EXPECT_EQ(sparks.timer[9], 10);
    EXPECT_FLOAT_EQ(sparks.velocity[9][0], -4.0f);
    bike->backPoint[2] = 30.0f;
    g_FrameTicks = 3;
    UpdateBikeSparks(&sparks.head, nullptr);
    EXPECT_EQ(sparks.timer[9], 7);
    EXPECT_EQ(sparks.timer[8], 8);
    EXPECT_EQ(sparks.timer[7], 9);
    EXPECT_EQ(sparks.timer[6], 10);
    EXPECT_FLOAT_EQ(sparks.position[8][2], 10.0f);
    EXPECT_FLOAT_EQ(sparks.position[6][2], 30.0f);
    // A long frame never gives a spark more than its life.
    g_FrameTicks = 14;
    UpdateBikeSparks(&sparks.head, nullptr);
    for (uint16_t t : sparks.timer)
        EXPECT_LE(t, kSparkLife);
    // Out of play: every spark goes at once, and no contact means no spark.
    bike->snapshotState = 1;
    bike->backHit = CollisionHit{};
    UpdateBikeSparks(&sparks.head, nullptr);
    for (uint16_t t : sparks.timer)
        EXPECT_EQ(t, 0);
    EXPECT_EQ(sparks.emitting, 0);
}

}  // namespace
