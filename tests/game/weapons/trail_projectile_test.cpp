#include <gtest/gtest.h>

#include "race/cameras.h"
#include "race/object_pool.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "weapons/trail_projectile.h"

namespace {

class PulseTest : public WeaponFixture {
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        InitSpecialObjectPool();
        for (int i = 0; i < 2; ++i) {
            TrackTracker& t = g_Bikes[i].tracker;
            Set3(t.forward[0], 0, 0, 1);
            t.extent1 = 400.0f;
            t.extent2 = 600.0f;
        }
    }
    SpecialObject* Fire(BikeRecord* bike)
    {
        CreateTrailProjectile(bike);
        return g_ActiveSpecialObjects;
    }
};

TEST_F(PulseTest, OthersWithinReachAreStunnedAnewEachTickAndTheOwnerNever)
{
    SpecialObject* pulse = Fire(&g_Bikes[0]);
    ASSERT_NE(pulse, nullptr);
    auto* p = SpecialObjectPayload<TrailProjectile>(pulse);
    EXPECT_EQ(p->reversed, 0);
    EXPECT_EQ(p->life, 600);
    Set3(g_Bikes[1].position, 0, 0, 100);
    UpdateTrailProjectile(pulse, nullptr);
    EXPECT_EQ(p->reach, 400.0f);
    EXPECT_EQ(g_Bikes[0].stunTime, 0);  // right on top of its own pulse
    EXPECT_EQ(g_Bikes[1].stunTime, 240);
    g_Bikes[1].stunTime = 5;
    g_FrameCounter = 77;
    UpdateTrailProjectile(pulse, nullptr);
    EXPECT_EQ(g_Bikes[1].stunTime, 240);
    EXPECT_EQ(g_Bikes[1].stunStartTime, 77);  // the stun runs from the latest catch
    Set3(g_Bikes[1].position, 0, 0, 5000);    // out of reach: left to run down
    g_Bikes[1].stunTime = 5;
    UpdateTrailProjectile(pulse, nullptr);
    EXPECT_EQ(g_Bikes[1].stunTime, 5);
}

TEST_F(PulseTest, ABikeFacingAgainstTheTrackFiresItBackwardsAndALongFrameEndsItAtZero)
{
    Set3(g_Bikes[0].forward, 0, 0, -1);
    SpecialObject* pulse = Fire(&g_Bikes[0]);
    ASSERT_NE(pulse, nullptr);
    auto* p = SpecialObjectPayload<TrailProjectile>(pulse);
    EXPECT_EQ(p->reversed, 1);
    EXPECT_EQ(p->travel[2], -p->tracker.forward[0][2]);  // against its lane
    p->life = 3;
    g_FrameTicks = 5;
    UpdateTrailProjectile(pulse, nullptr);
    EXPECT_EQ(p->life, 0);  // not wrapped round to 65535
    EXPECT_EQ(pulse->update, KillSpecialObject);
}

// A player's pulse is filmed in the inset from ahead of it along its way
// and above, looking back at it: without its way the
// camera looked straight down from above it and showed one flat colour.
TEST_F(PulseTest, TheInsetFilmsThePulseFromAheadAlongItsWay)
{
    g_NumPlayers = 1;
    g_ViewCameras[0].followedBike = &g_Bikes[0];
    ClearCameraEvents();
    SpecialObject* pulse = Fire(&g_Bikes[0]);
    ASSERT_NE(pulse, nullptr);
    ChooseCameraEvent();
    const ViewCamera& inset = g_ViewCameras[1];
    ASSERT_EQ(inset.mode, 10u);
    float way[3], ahead[3], look[3];
    Copy3(SpecialObjectPayload<TrailProjectile>(pulse)->travel, way);
    Normalise3InPlace(way);
    Sub3(inset.eye, pulse->position, ahead);
    Sub3(inset.target, inset.eye, look);
    EXPECT_NEAR(Dot3(ahead, way), 1024.0f, 1.0f);
    EXPECT_NEAR(Dot3(look, way), -1.0f, 0.01f);  // looking back at it
    ClearCameraEvents();
    SetSpecialObjectCameraQuery(kTrailProjectileKind, nullptr);
}

}  // namespace
