#include "world/scenes/animated_scenes.h"
#include "world/scenes/keyframe_player.h"

#include <gtest/gtest.h>

namespace {

int32_t TenFrames(uint32_t)
{
    return 10;
}

TEST(AnimatedScenesTest, ARiderActionRestartsOnANewEventAndWrapsAtItsLength)
{
    const SceneRiderHooks saved = g_SceneRiderHooks;
    g_SceneRiderHooks.animationLength = TenFrames;
    AnimChannel rider{};
    SceneEventSound(24, &rider, 2, 0);  // a new event: time 0
    EXPECT_EQ(rider.scene.eventId, 2u);
    EXPECT_EQ(rider.scene.actionTime, 0);
    for (int i = 0; i < 19; ++i)
        SceneEventSound(24, &rider, 2, 0);  // half a frame each
    EXPECT_EQ(rider.scene.actionTime, 19 * 128);
    SceneEventSound(24, &rider, 2, 0);  // reaches 10 frames: wraps
    EXPECT_EQ(rider.scene.actionTime, 0);
    SceneEventSound(24, &rider, 2, 0);
    SceneEventSound(24, &rider, 7, 0);  // another event restarts it
    EXPECT_EQ(rider.scene.actionTime, 0);
    SceneEventSound(24, &rider, 0, 0);
    SceneEventSound(24, &rider, 0, 0);  // no event: the time stays
    EXPECT_EQ(rider.scene.actionTime, 0);

    // Other channels only take the event id (the camera shakes on 3).
    AnimChannel camera{};
    SceneEventSound(1, &camera, 3, 0);
    EXPECT_EQ(camera.scene.eventId, 3u);
    EXPECT_EQ(camera.scene.actionTime, 0);
    g_SceneRiderHooks = saved;
}

TEST(AnimatedScenesTest, EventsChooseTheRiderAnimation)
{
    EXPECT_EQ(SceneAnimForEvent(2), 4u);
    EXPECT_EQ(SceneAnimForEvent(1), 5u);
    EXPECT_EQ(SceneAnimForEvent(4), 0u);  // the cut-scene's record is not loaded
}

}  // namespace
