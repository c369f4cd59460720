#include "world/objects/placed_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "common/random.h"
#include "common/vector_math.h"
#include "data/arena.h"
#include "data/resource_bank.h"
#include "present/frame/game_frame.h"
#include "race/race_thread.h"
#include "render/display_list.h"
#include "render/display_list_internal.h"
#include "render/gbi_builders.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/placed_record.h"
#include "world/objects/placed_objects_internal.h"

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

class PlacedObjectsTest : public WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        InstallPlacedModels();
    }

    // A wanderer of the first variant in the world box, at one tick a frame.
    static SceneryNode* SpawnWanderer()
    {
        auto bytes = PlacedRecord(kTrackObjectPlaced, kWorldBox, 2);
        SpawnPlacedObject(AsRecord(bytes));
        g_FrameTicks = 1;
        return reinterpret_cast<SceneryNode*>(g_WorldObjectList->next);
    }
};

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

TEST_F(WorldObjectTest, ASeenKindWhoseModelIsMissingIsNotMade)
{
    // No common bank: the kinds that draw a model are skipped, the unseen
    // jumpers and the sound zones are made.
    struct Case {
        uint8_t type;
        int32_t selector;
        bool made;
    };
    for (const Case& c : {Case{kTrackObjectPlaced, 0, false}, Case{kTrackObjectPlaced, 1, false},
                          Case{kTrackObjectPlaced, 2, false}, Case{kTrackObjectPlaced, 3, false},
                          Case{kTrackObjectPlaced, 8, false}, Case{kTrackObjectPlaced, 4, true},
                          Case{kTrackObjectSoundZone, 2, true}}) {
        SCOPED_TRACE(c.selector);
        const int before = CountObjects();
        auto bytes = PlacedRecord(c.type, kWorldBox, c.selector);
        EXPECT_EQ(SpawnPlacedObject(AsRecord(bytes)), 64u);
        EXPECT_EQ(CountObjects(), before + (c.made ? 1 : 0));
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

TEST_F(PlacedObjectsTest, WanderersStepTowardsTargetsOnTheFloorAndDrawTheirChancesEachTick)
{
    SceneryNode* node = SpawnWanderer();
    ASSERT_NE(node, nullptr);
    g_RandomState = RandomState{0x1234, 0x5678};
    int moves = 0;
    for (g_FrameCounter = 1; g_FrameCounter < 600; ++g_FrameCounter) {
        const RandomState before = g_RandomState;
        float current[3], height = node->height;
        std::copy(node->current, node->current + 3, current);
        node->head.update(&node->head, nullptr);
        // The random numbers drawn: a chance of a new target (and its two
        // coordinates), then a chance of a new height target (and its height).
        const RandomState after = g_RandomState;
        g_RandomState = before;
        if (Random(256) < 3) {
            Random(256);
            Random(256);
        }
        if (Random(256) < 15)
            Random(256);
        EXPECT_EQ(g_RandomState.a, after.a);
        EXPECT_EQ(g_RandomState.b, after.b);
        g_RandomState = after;

        float step = 0;
        for (int k = 0; k < 3; ++k)
            step += (node->current[k] - current[k]) * (node->current[k] - current[k]);
        step = std::sqrt(step);
        EXPECT_TRUE(step < 1e-3f || std::fabs(step - 20.0f) < 1e-2f) << step;
        moves += step > 1.0f;
        // Targets lie on the box floor; the height creeps 8 a tick.
        EXPECT_NEAR(node->target[2], 300.0f, 1e-3);
        EXPECT_GE(node->target[0], 100.0f);
        EXPECT_LE(node->target[0], 1100.0f);
        EXPECT_LE(std::fabs(node->height - height), 8.0f);
        const float lift = std::sin(static_cast<float>(g_FrameCounter) / 96.0f) * 100.0f + node->height;
        EXPECT_NEAR(node->head.position[2], node->current[2] + lift, 1e-2);
    }
    EXPECT_GT(moves, 100);
}

// A wanderer's wings are drawn see-through with an environment alpha of 128;
// the next object that sets no mode of its own (a spin object draws only its
// set-up lists and model) came out see-through after one. The draw puts the
// opaque mode back and leaves the blend presets off.
TEST_F(PlacedObjectsTest, AWanderersSeeThroughWingsLeaveTheNextObjectOpaque)
{
    SceneryNode* node = SpawnWanderer();
    ASSERT_NE(node, nullptr);
    node->head.update(&node->head, nullptr);
    auto* list = static_cast<GbiCommand*>(ArenaAlloc(512 * sizeof(GbiCommand)));
    g_DisplayListPtr = list;
    g_FramePoolPtr = static_cast<uint8_t*>(ArenaAlloc(8192));
    g_FramePoolEnd = g_FramePoolPtr + 8192;
    g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(16 * sizeof(MatrixSlot)));
    g_MatrixCount = 0;
    node->head.draw(&g_ViewCameras[0], &node->head, 0);
    uint32_t mode = 0;
    bool seeThrough = false;
    for (const GbiCommand* c = list; c < g_DisplayListPtr; ++c)
        if (c->w0 == dl::RenderMode(0).w0) {
            mode = c->w1;
            seeThrough = seeThrough || mode == 0xC81049D8u;
        }
    EXPECT_TRUE(seeThrough);  // the wings
    EXPECT_EQ(mode, 0xC8103078u);
    *g_DisplayListPtr = dl::End();
    g_Presets = PresetState{};
    RunDisplayList(list);
    EXPECT_FALSE(g_Presets.premultiplyMode);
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

// The coordinates of p in the box, along each of its axes from its corner.
std::array<float, 3> InBox(const PlacementBox& box, const float p[3])
{
    float d[3];
    Sub3(p, box.corner, d);
    return {Dot3(d, box.axes[0]), Dot3(d, box.axes[1]), Dot3(d, box.axes[2])};
}

// Advances the generator by `draws` numbers from `from`.
RandomState After(RandomState from, int draws)
{
    g_RandomState = from;
    for (int i = 0; i < draws; ++i)
        Random(256);
    return g_RandomState;
}

// The node a record of the sub-type makes in the world box: one that nothing
// draws.
template <class Node> Node* SpawnUnseen(int32_t subType)
{
    auto bytes = PlacedRecord(kTrackObjectPlaced, kWorldBox, subType);
    SpawnPlacedObject(AsRecord(bytes));
    auto* node = reinterpret_cast<Node*>(g_WorldObjectList->next);
    if (node != nullptr) {
        EXPECT_NE(node->scenery.head.flags & kObjectNotDrawn, 0u);
    }
    return node;
}

// The unseen kinds, the jumpers (4) and the three flocks (5 to 7), each load
// the common bank's resource 8 though nothing draws them.
TEST_F(PlacedObjectsTest, TheUnseenKindsLoadTheirResource)
{
    for (const int32_t kind : {4, 5, 6, 7}) {
        SCOPED_TRACE(kind);
        LoadResourceBanks(1);  // no data image: every bank empty, no copies
        InstallPlacedModels();
        const ResourceEntry* entry = FindResourceEntry(0x10008, nullptr);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->copy, 0u);
        auto bytes = PlacedRecord(kTrackObjectPlaced, kWorldBox, kind);
        SpawnPlacedObject(AsRecord(bytes));
        EXPECT_NE(FindResourceEntry(0x10008, nullptr)->copy, 0u);
    }
}

TEST_F(PlacedObjectsTest, JumpersLeapFromTheFloorOverAnArcAndLandInsideTheBox)
{
    auto* node = SpawnUnseen<JumperNode>(4);
    ASSERT_NE(node, nullptr);
    const PlacementBox& box = node->scenery.box;

    // With 64 ticks to cover every idle jumper takes off: one chance draw
    // and six for its jump each.
    g_FrameTicks = 64;
    RandomState before = g_RandomState;
    node->scenery.head.update(&node->scenery.head, nullptr);
    RandomState expected = After(before, 4 * 7);
    EXPECT_EQ(g_RandomState.a, expected.a);
    EXPECT_EQ(g_RandomState.b, expected.b);
    for (const Jumper& j : node->jumpers)
        EXPECT_GE(j.phase, 0.0f);

    // One tick at a time: an idle jumper draws once a tick; every jumper
    // stays in the box, its peak half to all of the box's height, and lands
    // on the floor.
    g_FrameTicks = 1;
    for (Jumper& j : node->jumpers)
        j.phase = -1.0f;
    before = g_RandomState;
    node->scenery.head.update(&node->scenery.head, nullptr);
    int started = 0;
    for (const Jumper& j : node->jumpers)
        started += j.phase >= 0.0f ? 1 : 0;
    expected = After(before, 4 + 6 * started);
    EXPECT_EQ(g_RandomState.a, expected.a);
    EXPECT_EQ(g_RandomState.b, expected.b);
    float peak[4] = {};
    int landings = 0;
    for (int tick = 0; tick < 3000; ++tick) {
        node->scenery.head.update(&node->scenery.head, nullptr);
        for (int i = 0; i < 4; ++i) {
            const Jumper& j = node->jumpers[i];
            const std::array<float, 3> at = InBox(box, j.position);
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(at[k], -0.5f) << "jumper " << i << " tick " << tick;
                ASSERT_LE(at[k], box.extents[k] + 0.5f) << "jumper " << i << " tick " << tick;
            }
            if (j.phase >= 0.0f) {
                peak[i] = std::max(peak[i], at[2]);
                continue;
            }
            if (peak[i] > 0.0f) {
                EXPECT_NEAR(at[2], 0.0f, 0.5f);
                EXPECT_GT(peak[i], 0.45f * box.extents[2]);
                ++landings;
                peak[i] = 0.0f;
            }
        }
    }
    EXPECT_GT(landings, 8);
}

TEST_F(PlacedObjectsTest, FlockMembersStartInTheBoxMiddleAndTurnBackAtItsFaces)
{
    RandomState before = g_RandomState;
    auto* node = SpawnUnseen<FlockNode>(6);
    ASSERT_NE(node, nullptr);
    const PlacementBox& box = node->scenery.box;
    RandomState expected = After(before, 3 * kFlockMembers);
    EXPECT_EQ(g_RandomState.a, expected.a);
    EXPECT_EQ(g_RandomState.b, expected.b);
    for (const FlockMember& m : node->members) {
        const std::array<float, 3> at = InBox(box, m.position);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(at[k], 0.25f * box.extents[k] - 0.01f);
            EXPECT_LT(at[k], 0.75f * box.extents[k]);
        }
    }

    // A member outside a face is put back onto it and turns inwards.
    g_FrameTicks = 1;
    FlockMember& stray = node->members[5];
    stray.position[0] = box.corner[0] - 300.0f;
    Set3(stray.step, 0.0f, 0.0f, 0.0f);
    node->scenery.head.update(&node->scenery.head, nullptr);
    EXPECT_NEAR(InBox(box, stray.position)[0], 0.0f, 0.01f);
    EXPECT_GT(Dot3(stray.heading, box.axes[0]), 0.0f);
    EXPECT_GT(Dot3(stray.step, box.axes[0]), 0.0f);

    // Over a long run, at one and at three ticks a frame, every member stays
    // in the box and none flies faster than its heading's 12 units a tick.
    for (int tick = 0; tick < 3000; ++tick) {
        g_FrameTicks = tick < 1500 ? 1 : 3;
        node->scenery.head.update(&node->scenery.head, nullptr);
        for (const FlockMember& m : node->members) {
            const std::array<float, 3> at = InBox(box, m.position);
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(at[k], -0.01f) << "tick " << tick;
                ASSERT_LE(at[k], box.extents[k] + 0.01f) << "tick " << tick;
            }
            ASSERT_LE(Length3(m.step[0], m.step[1], m.step[2]), 12.01) << "tick " << tick;
        }
    }
}

}  // namespace
