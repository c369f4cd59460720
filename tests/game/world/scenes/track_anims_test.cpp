#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "world/scenes/track_anims.h"

#include <gtest/gtest.h>

#include "tests/game/world/scenes/anim_fixture.h"
#include "tools/testdata/scene_anims.h"

namespace {

constexpr uint32_t kKeys = 5;

// A play-once object (table row 0: laps 0, 3, ...) whose model channel sits
// at the origin of its trigger point, and a view beside it.
class TrackAnimsTest : public AnimFixture {
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        Bind(testdata::BuildAnimData(
            kKeys, {testdata::PathChannel(40, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {1, 0, 0},
                                          kKeys, {}, {})}));
        object_.anim = anim_;
        object_.row = &kTrackAnimTable[0];
        object_.lastTriggered = object_.lastUpdate = -65536;
        object_.lastLap = -1;
        object_.triggerPoint[0] = 5000;
        g_TrackAnimList = &object_;
        view_.followedBike = &g_Bikes[0];
        view_.farDistance = 1000;
        view_.eye[0] = 5000 - 900;  // within range 1000 * 1.0
        g_MirrorTrack = 0;
        g_FrameTicks = 4;  // one key per update
        Lap(1);
    }
    void TearDown() override
    {
        g_TrackAnimList = nullptr;
        AnimFixture::TearDown();
    }

    static void Lap(int32_t lap) { g_Bikes[0].tracker.progress = lap << 16; }
    void Frame(int32_t tick)
    {
        g_FrameCounter = tick;
        TrackAnimsDrawView(&view_);
        TrackAnimsUpdate();
    }

    TrackAnimObject object_{};
    ViewCamera view_{};
};

TEST_F(TrackAnimsTest, ATriggerPlaysOnceThenWaitsForTheNextEnabledLap)
{
    Frame(1000);  // in range on lap 0 (lap 1 counts as 0): triggered, then started
    EXPECT_EQ(object_.lastLap, 0);
    EXPECT_EQ(object_.playing, 1u);
    EXPECT_TRUE(drawn_.empty());
    for (int32_t t = 1001; object_.playing && t < 1100; ++t)
        Frame(t);
    EXPECT_EQ(drawn_.size(), kKeys - 1);  // drawn while playing
    EXPECT_EQ(object_.playing, 0u);
    EXPECT_EQ(object_.anim.key, 0u);  // rewound

    // The same lap again and lap 2 (mask bit 1 clear) do nothing.
    for (int32_t lap : {1, 3}) {
        Lap(lap);
        Frame(1100);
        EXPECT_EQ(object_.playing, 0u) << lap;
    }
    // Lap 4 (bit 0 again) triggers, but within 300 ticks of the last update
    // it only prolongs the wait.
    Lap(4);
    Frame(1200);
    EXPECT_EQ(object_.lastLap, 3);
    EXPECT_EQ(object_.playing, 0u);
    // Once the object has gone 300 ticks without an update, a trigger of a
    // new enabled lap starts it.
    Lap(7);
    Frame(1900);
    EXPECT_EQ(object_.playing, 1u);
}

TEST_F(TrackAnimsTest, OutOfRangeOrWithoutAFollowedBikeNothingHappens)
{
    view_.eye[0] = 5000 - 1100;
    Frame(1000);
    EXPECT_EQ(object_.lastLap, -1);
    view_.eye[0] = 5000 - 900;
    view_.followedBike = nullptr;
    Frame(1001);
    EXPECT_EQ(object_.lastLap, -1);
    // On a mirrored track the point is reflected about the view's eye.
    view_.followedBike = &g_Bikes[0];
    g_MirrorTrack = 1;
    Frame(1002);
    EXPECT_EQ(object_.lastLap, -1);
}

TEST_F(TrackAnimsTest, ALoopingRowHoldsAtItsFirstKeyUntilAnEnabledLap)
{
    object_.row = &kTrackAnimTable[4];  // loops on laps whose bit is in 6
    object_.playing = 1;
    Frame(1000);  // lap 0: held
    EXPECT_EQ(object_.anim.key, 0u);
    EXPECT_TRUE(drawn_.empty());
    Lap(2);  // lap 1: bit 1
    for (int32_t t = 1001; t < 1001 + static_cast<int32_t>(kKeys); ++t)
        Frame(t);
    EXPECT_EQ(object_.playing, 1u);  // looped round and goes on
    EXPECT_EQ(object_.anim.key, 1u);
}

}  // namespace
