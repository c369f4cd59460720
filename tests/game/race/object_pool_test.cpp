#include "race/object_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/pool_poison.h"
#include "tests/game/race/world_object_fixture.h"

namespace {

using namespace world_object_test;

using SpecialObjectPoolTest = WorldObjectTest;

int IndexOf(const SpecialObject* object)
{
    return object ? static_cast<int>(object - g_SpecialObjectPool) : -1;
}

std::vector<int> ActiveIndices()
{
    std::vector<int> indices;
    for (SpecialObject* object = g_ActiveSpecialObjects; object; object = object->next)
        indices.push_back(IndexOf(object));
    return indices;
}

int FreeListLength()
{
    int n = 0;
    for (SpecialObject* object = g_FreeSpecialObjects; object; object = object->next)
        ++n;
    return n;
}

TEST_F(SpecialObjectPoolTest, TwentyFiveRecordsThenNoneUntilOneIsKilled)
{
    EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects);
    for (int i = 0; i < kSpecialObjects; ++i) {
        SpecialObject* object = AllocSpecialObject(static_cast<uint16_t>(100 + i));
        ASSERT_NE(object, nullptr) << i;
        EXPECT_EQ(IndexOf(object), i);  // the free list is in pool order
        object->update = [](SpecialObject*, SpecialObject*) {};
    }
    EXPECT_EQ(AllocSpecialObject(1), nullptr);
    EXPECT_EQ(AllocSpecialObjectAfterHead(1), nullptr);
    EXPECT_EQ(g_FreeSpecialObjectCount, 0);

    g_SpecialObjectPool[7].update = KillSpecialObject;
    UpdateSpecialObjects();
    EXPECT_EQ(g_SpecialObjectPool[7].kind, kSpecialObjectFree);
    EXPECT_EQ(g_FreeSpecialObjectCount, 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"end event 7"}));

    SpecialObject* again = AllocSpecialObject(3);
    EXPECT_EQ(IndexOf(again), 7);
    EXPECT_EQ(again->kind, 3);
    EXPECT_EQ(ActiveIndices().front(), 7);
    EXPECT_EQ(ActiveIndices().size(), static_cast<size_t>(kSpecialObjects));
}

TEST_F(SpecialObjectPoolTest, AnAllocatedRecordStartsClear)
{
    SpecialObject* object = AllocSpecialObject(4);
    object->flags = kObjectDeferredList;
    object->deferredList = 0x1234;
    object->sound = 9;
    object->viewMask = 3;
    object->radius = 5.0f;
    object->update = KillSpecialObject;
    UpdateSpecialObjects();

    SpecialObject* reused = AllocSpecialObject(5);
    ASSERT_EQ(reused, object);
    EXPECT_EQ(reused->kind, 5);
    EXPECT_EQ(reused->flags, 0);
    EXPECT_EQ(reused->deferredList, 0u);
    EXPECT_EQ(reused->sound, 0u);
    EXPECT_EQ(reused->viewMask, 0u);
    EXPECT_EQ(reused->radius, 0.0f);
}

TEST_F(SpecialObjectPoolTest, AfterHeadPutsTheRecordSecond)
{
    // With no head yet it becomes the head.
    SpecialObject* a = AllocSpecialObjectAfterHead(1);
    SpecialObject* b = AllocSpecialObject(2);
    SpecialObject* c = AllocSpecialObjectAfterHead(3);
    SpecialObject* d = AllocSpecialObject(4);
    EXPECT_EQ(ActiveIndices(), (std::vector<int>{IndexOf(d), IndexOf(b), IndexOf(c), IndexOf(a)}));
    EXPECT_EQ(c->kind, 3);
    EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects - 4);

    // Records given no update stay as they are.
    UpdateSpecialObjects();
    EXPECT_EQ(ActiveIndices().size(), 4u);
}

// (record, previous) of every update call.
std::vector<std::pair<int, int>> g_updates;

void Recorded(SpecialObject* object, SpecialObject* previous)
{
    g_updates.push_back({IndexOf(object), IndexOf(previous)});
}

class SpecialObjectUpdateTest : public WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        g_updates.clear();
    }
};

TEST_F(SpecialObjectUpdateTest, ARecordKilledInItsUpdateIsFreeBeforeTheNextOneRuns)
{
    // Active order 2, 1, 0: record 1 kills itself with its sound attached.
    AllocSpecialObject(10)->update = Recorded;
    SpecialObject* killed = AllocSpecialObject(11);
    killed->sound = 42;
    killed->update = [](SpecialObject* object, SpecialObject* previous) {
        Recorded(object, previous);
        KillSpecialObject(object, previous);
    };
    AllocSpecialObject(12)->update = [](SpecialObject* object, SpecialObject* previous) {
        Recorded(object, previous);
        object->viewMask = 0x3;
    };
    // Record 0, updated after the kill, finds record 1 already back in the pool.
    g_SpecialObjectPool[0].update = [](SpecialObject* object, SpecialObject* previous) {
        Recorded(object, previous);
        EXPECT_EQ(g_FreeSpecialObjects, &g_SpecialObjectPool[1]);
        EXPECT_EQ(g_SpecialObjectPool[1].kind, kSpecialObjectFree);
        EXPECT_EQ(g_SpecialObjectKill, 0);
    };
    g_SpecialObjectPool[0].viewMask = 0x1;

    UpdateSpecialObjects();
    // Record 0 gets record 2, the same previous record 1 had.
    EXPECT_EQ(g_updates, (std::vector<std::pair<int, int>>{{2, -1}, {1, 2}, {0, 2}}));
    EXPECT_EQ(g_SpecialObjectPool[0].viewMask, 0u);  // cleared before its update
    EXPECT_EQ(g_SpecialObjectPool[2].viewMask, 0x3u);
    EXPECT_EQ(ActiveIndices(), (std::vector<int>{2, 0}));
    EXPECT_EQ(killed->sound, 0u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"stop 42", "end event 1"}));
    EXPECT_EQ(FreeListLength(), kSpecialObjects - 2);
    EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects - 2);
}

TEST_F(SpecialObjectUpdateTest, AHeadThatSpawnsARecordAndDiesKeepsTheNewRecord)
{
    // The head allocates a record (pushed in front of it) and kills itself in
    // the same update; the new record stays active and waits for the next
    // pass.
    AllocSpecialObject(1)->update = Recorded;
    AllocSpecialObject(2)->update = [](SpecialObject* object, SpecialObject* previous) {
        Recorded(object, previous);
        AllocSpecialObject(3)->update = Recorded;
        KillSpecialObject(object, previous);
    };
    UpdateSpecialObjects();
    EXPECT_EQ(g_updates, (std::vector<std::pair<int, int>>{{1, -1}, {0, -1}}));
    EXPECT_EQ(ActiveIndices(), (std::vector<int>{2, 0}));

    g_updates.clear();
    UpdateSpecialObjects();
    EXPECT_EQ(g_updates, (std::vector<std::pair<int, int>>{{2, -1}, {0, 2}}));
}

TEST_F(SpecialObjectPoolTest, TheViewMaskHasTheBitsOfTheCamerasThatSeeTheObject)
{
    // As for world objects, but the range is not cut to an integer, and the
    // mask is cleared first.
    g_ViewCameras[1].eye[0] = 10000.0f;
    g_ViewCameras[1].rangeScale = 0.3333f;
    struct {
        uint16_t flags;
        float x, z, radius;
        uint32_t after;
    } cases[] = {
        {0, 0, 1400, 0, 0x1},
        {0, 0, 1501, 0, 0},
        {0, 0, -100, 0, 0},
        {0, 0, -100, 101, 0x1},
        {kObjectNoFacingTest, 0, -100, 0, 0x1},
        {kObjectAllViews, 0, -1e6f, 0, 0x3},
        {0, 10000, 499.5f, 0, 0x2},  // within 499.95
    };
    SpecialObject* object = AllocSpecialObject(1);
    for (const auto& c : cases) {
        object->flags = c.flags;
        object->position[0] = c.x;
        object->position[2] = c.z;
        object->radius = c.radius;
        object->viewMask = 0x10;
        ComputeSpecialObjectViewMask(object);
        EXPECT_EQ(object->viewMask, c.after) << c.x << " " << c.z;
    }
}

TEST_F(SpecialObjectPoolTest, EveryTrackLoadRebuildsThePool)
{
    AllocSpecialObject(1);
    AllocSpecialObject(2);
    LoadTrackObjects();
    EXPECT_EQ(g_ActiveSpecialObjects, nullptr);
    EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects);
    EXPECT_EQ(FreeListLength(), kSpecialObjects);
    for (const SpecialObject& object : g_SpecialObjectPool)
        EXPECT_EQ(object.kind, kSpecialObjectFree);
    // The draws load from the records by console address.
    EXPECT_NE(console::ToConsole(&g_SpecialObjectPool[kSpecialObjects - 1]), 0u);
}

// A hold on a record resolves while the record lives, and never again once
// the pool has taken it back, even after the slot is handed out anew; in
// sanitizer builds the free record's payload and position are poisoned and
// its pool words are not.
TEST_F(SpecialObjectPoolTest, AHoldLapsesWhenTheRecordGoesAndItsSlotIsPoisonedUntilReused)
{
    SpecialObject* object = AllocSpecialObject(5);
    const SpecialObjectRef hold = SpecialObjectRefOf(object);
    EXPECT_EQ(ResolveSpecialObject(hold), object);
    EXPECT_EQ(ResolveSpecialObject(SpecialObjectRef{}), nullptr);
    EXPECT_EQ(SpecialObjectRefOf(nullptr).slot, -1);
    EXPECT_FALSE(RecordPoisoned(object->payload));

    object->update = KillSpecialObject;
    UpdateSpecialObjects();
    EXPECT_EQ(ResolveSpecialObject(hold), nullptr);
#if defined(QUARNEL_POOL_POISON)
    EXPECT_TRUE(RecordPoisoned(object->payload));
    EXPECT_TRUE(RecordPoisoned(&object->position[2]));
    EXPECT_FALSE(RecordPoisoned(&object->kind));
#endif

    SpecialObject* reused = AllocSpecialObject(5);  // same slot, same kind
    ASSERT_EQ(reused, object);
    EXPECT_FALSE(RecordPoisoned(reused->payload));
    EXPECT_EQ(ResolveSpecialObject(hold), nullptr);
    EXPECT_EQ(ResolveSpecialObject(SpecialObjectRefOf(reused)), reused);

    const SpecialObjectRef again = SpecialObjectRefOf(reused);
    LoadTrackObjects();  // the rebuilt pool lets go of every hold
    EXPECT_EQ(ResolveSpecialObject(again), nullptr);
}

}  // namespace
