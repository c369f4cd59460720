#include "world/objects/placed_objects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/random.h"
#include "race/race_thread.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/placed_record.h"

namespace {

using namespace placed_test;
using world_object_test::WorldObjectTest;

int CountObjects()
{
    int n = 0;
    for (WorldObject* node = g_WorldObjectList->next; node; node = node->next)
        ++n;
    return n;
}

using PlacedObjectsTest = WorldObjectTest;

TEST_F(PlacedObjectsTest, RecordIsDecodedOnceAndMirroredByCornerAndAxisX)
{
    g_MirrorTrack = 1;
    auto bytes =
        PlacedRecord(kTrackObjectPlaced, {{10, 20, 30}, {-100, 5, 6}, {{3, 4, 0}, {0, 1, 0}, {0, 0, 2}}}, 0);
    EXPECT_EQ(SpawnPlacedObject(AsRecord(bytes)), 64u);
    EXPECT_EQ(SpawnPlacedObject(AsRecord(bytes)), 64u);  // met again: neither swapped back nor mirrored again
    PlacementBox box;
    BuildPlacementBox(AsRecord(bytes), &box);
    EXPECT_FLOAT_EQ(box.corner[0], 100.0f);
    EXPECT_FLOAT_EQ(box.corner[1], 5.0f);
    EXPECT_FLOAT_EQ(box.axes[0][0], -0.6f);
    EXPECT_FLOAT_EQ(box.axes[0][1], 0.8f);
    EXPECT_FLOAT_EQ(box.axes[2][2], 1.0f);
    EXPECT_FLOAT_EQ(box.extents[0], 10.0f);
    EXPECT_FLOAT_EQ(box.extents[2], 30.0f);
    EXPECT_EQ(CountObjects(), 2);
}

TEST_F(PlacedObjectsTest, SkippedRecordsStillAdvanceTheStream)
{
    struct Case {
        const char* what;
        int32_t players;
        uint8_t routeMask;
        int32_t subType;
    };
    for (const Case& c : {Case{"two players", 2, 1, 0}, Case{"other route", 0, 2, 0},
                          Case{"sub-type 9", 0, 1, 9}, Case{"negative sub-type", 0, 1, -1}}) {
        SCOPED_TRACE(c.what);
        g_NumPlayers = c.players;
        auto bytes = PlacedRecord(kTrackObjectPlaced, kWorldBox, c.subType);
        bytes[1] = c.routeMask;
        auto before = bytes;
        EXPECT_EQ(SpawnPlacedObject(AsRecord(bytes)), 64u);
        EXPECT_EQ(CountObjects(), 0);
        if (c.routeMask != 1) {
            EXPECT_EQ(bytes, before);
        }
    }
}

TEST_F(PlacedObjectsTest, CirclingAndGliderFollowTheirPaths)
{
    auto circling = PlacedRecord(kTrackObjectPlaced, kWorldBox, 0);
    SpawnPlacedObject(AsRecord(circling));
    WorldObject* node = g_WorldObjectList->next;
    ASSERT_NE(node, nullptr);
    g_FrameCounter = 400;
    g_FrameTicks = 1;
    UpdateCirclingScenery(node, g_WorldObjectList);
    float a = std::sin(5.0f) / 2 + 0.5f, b = std::cos(5.0f) / 2 + 0.5f, c = std::sin(1.6f) / 2 + 0.5f;
    EXPECT_NEAR(node->position[0], 100 + 1000 * a, 1e-2);
    EXPECT_NEAR(node->position[1], 200 + 2000 * b, 1e-2);
    EXPECT_NEAR(node->position[2], 300 + 400 * c, 1e-2);
    // The path stays inside its box.
    for (g_FrameCounter = 0; g_FrameCounter < 2000; g_FrameCounter += 7) {
        UpdateCirclingScenery(node, g_WorldObjectList);
        EXPECT_GE(node->position[0], 100.0f);
        EXPECT_LE(node->position[0], 1100.0f);
    }

    auto glider = PlacedRecord(kTrackObjectPlaced, kWorldBox, 1);
    SpawnPlacedObject(AsRecord(glider));
    WorldObject* g = node->next;
    ASSERT_NE(g, nullptr);
    for (g_FrameCounter = 0; g_FrameCounter < 3000; g_FrameCounter += 11) {
        UpdateGliderScenery(g, node);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(g->position[k], kWorldBox.corner[k] - 1e-2f);
            EXPECT_LE(g->position[k], kWorldBox.corner[k] + kWorldBox.extents[k] + 1e-2f);
        }
    }
}

TEST_F(PlacedObjectsTest, FlyByStartsAPassOnItsFirstTickAndRestartsEveryHundredTicks)
{
    auto bytes = PlacedRecord(kTrackObjectPlaced, kWorldBox, 8);
    SpawnPlacedObject(AsRecord(bytes));
    WorldObject* node = g_WorldObjectList->next;
    ASSERT_NE(node, nullptr);
    g_FrameTicks = 1;
    RandomState before = g_RandomState;
    UpdateFlyByScenery(node, g_WorldObjectList);
    RandomState after = g_RandomState;
    // Four draws at a restart: three stops and the spin.
    g_RandomState = before;
    for (int i = 0; i < 4; ++i)
        Random(256);
    EXPECT_EQ(g_RandomState.a, after.a);
    EXPECT_EQ(g_RandomState.b, after.b);
    // Just past the box's start along its first axis.
    EXPECT_NEAR(node->position[0], 100.0f + 1000.0f * 0.01f, 1e-2);
    for (int tick = 0; tick < 98; ++tick)
        UpdateFlyByScenery(node, g_WorldObjectList);
    EXPECT_GT(node->position[0], 1000.0f);
    // Phase reaches 1 within a tick or two (the hundredths add up inexactly):
    // back to the start.
    float x = node->position[0];
    for (int tick = 0; tick < 2 && x > 200.0f; ++tick) {
        UpdateFlyByScenery(node, g_WorldObjectList);
        x = node->position[0];
    }
    EXPECT_LT(x, 200.0f);
}

}  // namespace
