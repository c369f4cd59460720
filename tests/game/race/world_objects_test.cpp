#include "race/world_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "present/frame/game_frame.h"
#include "render/gbi_command.h"
#include "tests/game/race/world_object_fixture.h"
#include "world/scenes/animated_scenes.h"

namespace {

using namespace world_object_test;

struct TestNode {
    WorldObject head;
    int id;
};

int IdOf(const WorldObject* node)
{
    if (node == g_WorldObjectList)
        return -1;
    return reinterpret_cast<const TestNode*>(node)->id;
}

TestNode* MakeNode(int id, uint16_t flags = 0)
{
    auto* node = reinterpret_cast<TestNode*>(AllocWorldObject(sizeof(TestNode)));
    node->id = id;
    node->head.flags = flags;
    return node;
}

std::vector<int> ListIds()
{
    std::vector<int> ids;
    for (WorldObject* node = g_WorldObjectList->next; node; node = node->next)
        ids.push_back(IdOf(node));
    return ids;
}

// (node, previous) of every update call, and each node's view mask as the
// update found it.
std::vector<std::pair<int, int>> g_updates;
std::vector<uint16_t> g_masksSeen;

void Recorded(WorldObject* object, WorldObject* previous)
{
    g_updates.push_back({IdOf(object), IdOf(previous)});
    g_masksSeen.push_back(object->viewMask);
}

using WorldObjectListTest = WorldObjectTest;

TEST_F(WorldObjectListTest, NodesFollowTheDummyHeadInAllocationOrder)
{
    ASSERT_NE(g_WorldObjectList, nullptr);
    EXPECT_EQ(g_WorldObjectList->flags, kObjectDummyHead);
    EXPECT_EQ(g_WorldObjectList->update, nullptr);
    EXPECT_EQ(g_WorldObjectList->next, nullptr);

    MakeNode(1);
    MakeNode(2);
    TestNode* third = MakeNode(3);
    EXPECT_EQ(g_LastWorldObject, &third->head);
    EXPECT_EQ(ListIds(), (std::vector<int>{1, 2, 3}));

    // The scene builders' nodes stay out of the list but are still the last
    // allocated.
    g_SceneBuildMode = 1;
    TestNode* scene = MakeNode(4);
    g_SceneBuildMode = 0;
    EXPECT_EQ(g_LastWorldObject, &scene->head);
    EXPECT_EQ(scene->head.next, nullptr);
    EXPECT_EQ(ListIds(), (std::vector<int>{1, 2, 3}));
    MakeNode(5);
    EXPECT_EQ(ListIds(), (std::vector<int>{1, 2, 3, 5}));
}

TEST_F(WorldObjectListTest, ANodeComesFromTheArenaWithItsHeadCleared)
{
    // Stale bytes where the next node will be.
    std::memset(console::ToHost(g_ArenaPtr), 0xA5, 256);

    // A creator counting a smaller head still gets room for the whole head.
    WorldObject* node = AllocWorldObject(8);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(g_ArenaPtr - console::ToConsole(node), (sizeof(WorldObject) + 15) & ~size_t{15});
    EXPECT_EQ(node->update, nullptr);
    EXPECT_EQ(node->draw, nullptr);
    EXPECT_EQ(node->flags, 0);
    EXPECT_EQ(node->viewMask, 0);
    EXPECT_EQ(node->radius, 0.0f);
    EXPECT_EQ(node->deferredList, 0u);

    // A node with no update is passed over, not called.
    UpdateWorldObjects();
    EXPECT_EQ(ListIds().size(), 1u);
}

TEST_F(WorldObjectListTest, AllocatingBeforeAnyTrackLoadLinksNothing)
{
    g_WorldObjectList = nullptr;
    WorldObject* node = AllocWorldObject(sizeof(WorldObject));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(g_LastWorldObject, node);
    UpdateWorldObjects();  // no list: only the pool and the shots
    EXPECT_EQ(g_calls, (std::vector<std::string>{"update shots"}));
}

TEST_F(WorldObjectListTest, TheUpdatePassUnlinksDeletedNodesAndReachesNodesAppendedDuringIt)
{
    // 0 appends 5 in its first update and then changes its own update; 1 is
    // not updated; 3 deletes itself.
    TestNode* first = MakeNode(0);
    first->head.update = [](WorldObject* object, WorldObject* previous) {
        Recorded(object, previous);
        TestNode* appended = MakeNode(5);
        appended->head.update = Recorded;
        object->update = [](WorldObject* self, WorldObject* before) {
            g_updates.push_back({100 + IdOf(self), IdOf(before)});
        };
    };
    MakeNode(1, kObjectNotUpdated)->head.update = Recorded;
    MakeNode(2)->head.update = Recorded;
    MakeNode(3)->head.update = [](WorldObject* object, WorldObject* previous) {
        Recorded(object, previous);
        DeleteCurrentWorldObject();
    };
    MakeNode(4)->head.update = Recorded;
    for (WorldObject* node = g_WorldObjectList->next; node; node = node->next)
        node->viewMask = 0xFFFF;

    UpdateWorldObjects();
    // 2 gets its true predecessor, the skipped 1; 4 gets 2, the node before
    // the deleted 3; 5, appended during the pass, is reached in it.
    EXPECT_EQ(g_updates, (std::vector<std::pair<int, int>>{{0, -1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}}));
    EXPECT_EQ(g_masksSeen, (std::vector<uint16_t>(5, 0)));
    EXPECT_EQ(ListIds(), (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ(reinterpret_cast<TestNode*>(g_WorldObjectList->next->next)->head.viewMask, 0xFFFF);

    g_updates.clear();
    UpdateWorldObjects();
    EXPECT_EQ(g_updates, (std::vector<std::pair<int, int>>{{100, -1}, {2, 1}, {4, 2}, {5, 4}}));
    EXPECT_EQ(ListIds(), (std::vector<int>{0, 1, 2, 4, 5}));
}

TEST_F(WorldObjectListTest, TheSpecialObjectsAndTheShotsFollowTheList)
{
    MakeNode(0)->head.update = [](WorldObject*, WorldObject*) { Note("node"); };
    SpecialObject* special = AllocSpecialObject(7);
    special->update = [](SpecialObject*, SpecialObject*) { Note("special"); };
    UpdateWorldObjects();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"node", "special", "update shots"}));
}

// Drawing.

std::vector<std::string> g_drawn;

void DrawNode(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    g_drawn.push_back(std::to_string(IdOf(object)) + "@" + std::to_string(camera - g_ViewCameras) + "/" +
                      std::to_string(parity));
}

void DrawUsingMatrix(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    DrawNode(camera, object, parity);
    ++g_MatrixCount;
}

TestNode* Placed(int id, uint16_t flags, float x, float y, float z, float radius = 0.0f,
                 WorldObjectDraw draw = DrawNode)
{
    TestNode* node = MakeNode(id, flags);
    node->head.position[0] = x;
    node->head.position[1] = y;
    node->head.position[2] = z;
    node->head.radius = radius;
    node->head.draw = draw;
    return node;
}

class DrawWorldObjectsTest : public WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        g_MatrixCount = 0;
        g_DisplayListPtr = commands_;
        g_drawn.clear();
    }

    std::vector<uint32_t> CalledLists() const
    {
        std::vector<uint32_t> lists;
        for (const GbiCommand* c = commands_; c < g_DisplayListPtr; ++c) {
            EXPECT_EQ(c->w0, 0x06000000u);
            lists.push_back(c->w1);
        }
        return lists;
    }

    GbiCommand commands_[256] = {};
};

TEST_F(DrawWorldObjectsTest, AViewDrawsWhatItSeesByFlagsRangeAndFacing)
{
    // Camera 0 at the origin looking along +z, range 1000 + 500.
    Placed(0, 0, 0, 0, 100);                     // ahead
    Placed(1, 0, 0, 0, -100);                    // behind
    Placed(2, 0, 0, 0, -100, 150.0f);            // behind by less than its radius
    Placed(3, kObjectNoFacingTest, 0, 0, -100);  // behind, no facing test
    Placed(4, 0, 0, 0, 1501);                    // out of range
    Placed(5, 0, 0, 0, 1500);                    // at the range
    Placed(6, kObjectAllViews, 0, 0, -99999);    // every view
    Placed(7, kObjectAllViews | kObjectNotDrawn, 0, 0, 10);
    Placed(8, kObjectByViewMask, 0, 0, -99999)->head.viewMask = 0x1;
    Placed(9, kObjectByViewMask, 0, 0, 100)->head.viewMask = 0x2;
    Placed(10, 0, 0, 0, 100, 0.0f, nullptr);  // no draw callback

    SpecialObject* seen = AllocSpecialObject(1);
    seen->draw = [](ViewCamera*, SpecialObject*, uint32_t) { g_drawn.push_back("special seen"); };
    seen->viewMask = 0x1;
    SpecialObject* hidden = AllocSpecialObject(2);
    hidden->draw = [](ViewCamera*, SpecialObject*, uint32_t) { g_drawn.push_back("special hidden"); };
    hidden->viewMask = 0x3;
    hidden->flags = kObjectNotDrawn;

    DrawWorldObjects(0, 1);
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"0@0/1", "2@0/1", "3@0/1", "5@0/1", "6@0/1", "8@0/1",
                                                 "special seen"}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"draw shots 0"}));

    g_drawn.clear();
    g_ViewCameras[1].eye[2] = -200000.0f;
    DrawWorldObjects(1, 0);
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"6@1/0", "9@1/0"}));
}

TEST_F(DrawWorldObjectsTest, WorldObjectsStopAtTheMatrixBudget)
{
    // Already at the budget: nodes passed over by flag 4 or the view mask do
    // not stop the walk; the first node looked at is drawn, then it stops.
    g_MatrixCount = kObjectMatrixBudget;
    Placed(0, kObjectNotDrawn, 0, 0, 100);
    Placed(1, kObjectByViewMask, 0, 0, 100);
    Placed(2, 0, 0, 0, 100, 0.0f, DrawUsingMatrix);
    Placed(3, 0, 0, 0, 100, 0.0f, DrawUsingMatrix);
    SpecialObject* special = AllocSpecialObject(1);
    special->draw = [](ViewCamera*, SpecialObject*, uint32_t) { g_drawn.push_back("special"); };
    special->viewMask = 0x1;

    DrawWorldObjects(0, 0);
    // The special objects have no budget; the shots need room.
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"2@0/0", "special"}));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DrawWorldObjectsTest, ANodeOutOfViewStillCountsTowardsTheBudget)
{
    g_MatrixCount = kObjectMatrixBudget;
    Placed(0, 0, 0, 0, -100);  // looked at but not seen: the walk stops after it
    Placed(1, 0, 0, 0, 100, 0.0f, DrawUsingMatrix);
    DrawWorldObjects(0, 0);
    EXPECT_TRUE(g_drawn.empty());
}

TEST_F(DrawWorldObjectsTest, DeferredListsAreCalledFarthestFirst)
{
    const uint16_t deferred = kObjectDeferredList | kObjectAllViews;
    Placed(0, deferred, 10, 0, 0)->head.deferredList = 0x100;         // 100
    Placed(1, deferred, 20.9f, 0, 0)->head.deferredList = 0x400;      // 400: components are truncated
    Placed(2, deferred, 0, 0, 0)->head.deferredList = 0x000;          // 0
    Placed(3, deferred, 0, 0, -10)->head.deferredList = 0x101;        // 100, after the other 100
    Placed(4, kObjectAllViews, 0, 0, 30)->head.deferredList = 0x999;  // no flag 1: not called
    SpecialObject* special = AllocSpecialObject(1);
    special->draw = [](ViewCamera*, SpecialObject*, uint32_t) {};
    special->viewMask = 0x1;
    special->flags = kObjectDeferredList;
    special->position[0] = 0.0f;
    special->position[1] = 15.0f;  // 225
    special->position[2] = 0.0f;
    special->deferredList = 0x225;

    DrawWorldObjects(0, 0);
    EXPECT_EQ(CalledLists(), (std::vector<uint32_t>{0x400, 0x225, 0x100, 0x101, 0x000}));
}

TEST_F(DrawWorldObjectsTest, FarDeferredListsSortByTheirTrueDistance)
{
    // 50,000 squared no longer fits 31 bits.
    const uint16_t deferred = kObjectDeferredList | kObjectAllViews;
    Placed(0, deferred, 40000, 0, 0)->head.deferredList = 0x40;
    Placed(1, deferred, 50000, 0, 0)->head.deferredList = 0x50;
    Placed(2, deferred, 0, 0, 3.0e12f)->head.deferredList = 0xFF;  // held to the 32-bit range
    DrawWorldObjects(0, 0);
    EXPECT_EQ(CalledLists(), (std::vector<uint32_t>{0xFF, 0x50, 0x40}));
}

TEST_F(DrawWorldObjectsTest, DeferredListsPastTheTableAreCalledAtOnce)
{
    for (int i = 0; i <= kDeferredListsPerView; ++i)
        Placed(i, kObjectDeferredList | kObjectAllViews, static_cast<float>(i), 0, 0)->head.deferredList =
            static_cast<uint32_t>(i);
    DrawWorldObjects(0, 0);
    std::vector<uint32_t> lists = CalledLists();
    ASSERT_EQ(lists.size(), static_cast<size_t>(kDeferredListsPerView + 1));
    EXPECT_EQ(lists[0], static_cast<uint32_t>(kDeferredListsPerView));  // the one that did not fit
    EXPECT_EQ(lists[1], static_cast<uint32_t>(kDeferredListsPerView - 1));
    EXPECT_EQ(lists.back(), 0u);
}

TEST_F(WorldObjectListTest, TheViewMaskHasTheBitsOfTheCamerasThatSeeTheObject)
{
    // Camera 0 at the origin, range box 1500; camera 1 at x = 10000 with a
    // range scale that leaves 499.95, of which only the integer part counts.
    g_ViewCameras[1].eye[0] = 10000.0f;
    g_ViewCameras[1].rangeScale = 0.3333f;
    struct {
        uint16_t flags;
        float x, y, z, radius;
        uint16_t before, after;
    } cases[] = {
        {0, 0, 0, 1400, 0, 0, 0x1},
        {0, 0, 0, 1501, 0, 0, 0},
        {0, 1500, 0, 1, 0, 0, 0x1},    // on the box's edge
        {0, 0, 1501, 1, 0, 0, 0},      // past it in y only
        {0, 0, 0, -100, 0, 0, 0},      // behind
        {0, 0, 0, -100, 101, 0, 0x1},  // behind by less than the radius
        {kObjectNoFacingTest, 0, 0, -100, 0, 0, 0x1},
        {kObjectAllViews, 0, 0, -99999, 0, 0, 0x3},
        {0, 10000, 0, 499, 0, 0, 0x2},
        {0, 10000, 0, 499.5f, 0, 0, 0},  // beyond 499
        {0, 0, 0, 1600, 0, 0x4, 0x4},    // bits are only ever set here
    };
    for (const auto& c : cases) {
        WorldObject object{};
        object.flags = c.flags;
        object.position[0] = c.x;
        object.position[1] = c.y;
        object.position[2] = c.z;
        object.radius = c.radius;
        object.viewMask = c.before;
        ComputeObjectViewMask(&object);
        EXPECT_EQ(object.viewMask, c.after) << c.x << " " << c.y << " " << c.z;
    }
}

}  // namespace
