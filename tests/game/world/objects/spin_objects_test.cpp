// Spin objects: what the creator makes of a record and how the object turns.
#include <gtest/gtest.h>

#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "race/world_objects.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/lit_track.h"
#include "tests/game/world/objects/scenery_records.h"
#include "tools/testdata/resource_bank.h"
#include "world/objects/spin_objects.h"
#include "world/objects/track_object_nodes_internal.h"

namespace {

using namespace scenery_test;

// Builds a spin record: the axis as three 16-bit values at offsets 2, 4 and 6, the place as 32-bit
// values at 8, 12 and 16, then scale, z factor, speed and model as 32-bit values at 20 to 32.
// Scale, z factor and speed are 16.16 fixed point, so 2 << 16 reads as 2.0 and 5 << 15 as 2.5.
std::vector<uint8_t> SpinRecord(uint8_t route, std::array<int16_t, 3> axis, Point at, int32_t scale,
                                int32_t zFactor, int32_t speed, uint32_t model)
{
    // The 40 here matches the size CreateSpinObject returns for every record in these tests,
    // whether or not an object is made.
    testdata::ObjectRecord r(23, route, 40);
    r.S16(2, axis[0]).S16(4, axis[1]).S16(6, axis[2]).S32(8, at[0]).S32(12, at[1]).S32(16, at[2]);
    r.S32(20, scale).S32(24, zFactor).S32(28, speed).S32(32, static_cast<int32_t>(model));
    return r.Bytes();
}

class SpinObjectTest : public world_object_test::WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        testdata::BankBuilder common;
        // Pads bank 0 with zeroed 16-byte entries until it holds 0x4E of them.
        while (common.Count() < 0x4E)
            common.Add(std::vector<uint8_t>(16, 0));
        world_object_test::InstallBank(0, common.Build());
        // One tick per update, unless a test sets more.
        g_FrameTicks = 1;
    }
};

// A record for route 0x00 still reports its 40 bytes, so the caller can step past it. No object is
// added to the list, and the bytes are left exactly as they were.
TEST_F(SpinObjectTest, ARecordOffTheRouteIsNeitherMadeNorSwapped)
{
    auto record = SpinRecord(0x00, {0, 4096, 0}, {1, 2, 3}, 1 << 16, 1 << 16, 1 << 16, 0);
    const auto before = record;
    WorldObject* last = g_LastWorldObject;
    EXPECT_EQ(CreateSpinObject(AsRecord(record)), 40u);
    EXPECT_EQ(g_LastWorldObject, last);
    EXPECT_EQ(record, before);
}

TEST_F(SpinObjectTest, FieldsScalesAndMirroring)
{
    struct Case {
        bool mirror;
        int32_t zFactor;
        float x, axisX, zScale;
    };
    // Worked cases: axis {3, 4, 0} has length 5, so it normalises to 0.6 and 0.8. Mirroring
    // negates the x of both the place and the axis. The z scale is the scale times the z factor:
    // 2.0 × 1.0 = 2.0, and 2.0 × 1.5 = 3.0.
    for (const Case& c :
         {Case{false, 1 << 16, 100.0f, 0.6f, 2.0f}, Case{true, 3 << 15, -100.0f, -0.6f, 3.0f}}) {
        SCOPED_TRACE(c.mirror);
        g_MirrorTrack = c.mirror;
        auto record = SpinRecord(0xFF, {3, 4, 0}, {100, 200, 300}, 2 << 16, c.zFactor, 5 << 15, 1);
        ASSERT_EQ(CreateSpinObject(AsRecord(record)), 40u);
        auto* node = reinterpret_cast<SpinObject*>(g_LastWorldObject);
        EXPECT_FLOAT_EQ(node->head.position[0], c.x);
        EXPECT_FLOAT_EQ(node->axis[0], c.axisX);
        EXPECT_FLOAT_EQ(node->axis[1], 0.8f);
        EXPECT_FLOAT_EQ(node->scale[0], 2.0f);
        EXPECT_FLOAT_EQ(node->scale[2], c.zScale);
        EXPECT_FLOAT_EQ(node->speed, 2.5f);
        EXPECT_EQ(node->head.flags, kObjectByViewMask);
    }
    // Clears the mirror flag so that later tests start unmirrored.
    g_MirrorTrack = false;
}

TEST_F(SpinObjectTest, TheAngleGrowsUnwrappedAndTheMatrixIsBuiltOnlyWhileSeen)
{
    // A speed of 90 with 3 ticks per update turns 270 each update. The four updates after the
    // first add up to 1080, which is kept rather than wrapped into one turn.
    auto record = SpinRecord(0xFF, {0, 0, 4096}, {0, 0, 200}, 1 << 16, 1 << 16, 90 << 16, 0);
    ASSERT_EQ(CreateSpinObject(AsRecord(record)), 40u);
    auto* node = reinterpret_cast<SpinObject*>(g_LastWorldObject);
    g_FrameTicks = 3;
    // The first update places the object and does not turn it.
    node->head.viewMask = 0;
    node->head.update(&node->head, nullptr);
    EXPECT_FLOAT_EQ(node->angle, 0.0f);
    EXPECT_EQ(node->head.viewMask, 0);
    // After the first update the object's update becomes SpinObjectThink.
    EXPECT_EQ(node->head.update, SpinObjectThink);
    for (int i = 0; i < 4; ++i) {
        node->head.viewMask = 0;
        node->head.update(&node->head, nullptr);
    }
    EXPECT_FLOAT_EQ(node->angle, 1080.0f);
    // Seen by no view: the matrix stays as it was; seen, it is rebuilt.
    const Mtx kept = node->matrix;
    // At z -5000 no view sees the object, so its view mask stays 0. The mask is cleared before
    // every update so that only that update's sight sets it.
    node->head.position[2] = -5000.0f;
    node->head.viewMask = 0;
    node->head.update(&node->head, nullptr);
    EXPECT_EQ(std::memcmp(&kept, &node->matrix, sizeof(Mtx)), 0);
    node->head.position[2] = 200.0f;
    node->head.viewMask = 0;
    node->head.update(&node->head, nullptr);
    ASSERT_NE(node->head.viewMask, 0);
    EXPECT_NE(std::memcmp(&kept, &node->matrix, sizeof(Mtx)), 0);
}

// Made while the start lamps hold the track dark, the object takes the
// faded-out colour of the track under it; seen once the lights are up, it
// takes the sections' colour, not the start's black for the whole race.
TEST_F(SpinObjectTest, SeenAfterTheStartItIsLitByTheTrackUnderIt)
{
    const scenery_test::LitTrack track({200, 160, 120});
    auto record = SpinRecord(0xFF, {0, 0, 4096}, {0, 0, 600}, 1 << 16, 1 << 16, 1 << 16, 0);
    // With the fade at 0 when the object is made, the first update gives it a black ambient
    // colour.
    g_LightFade = 0.0f;
    ASSERT_EQ(CreateSpinObject(AsRecord(record)), 40u);
    auto* node = reinterpret_cast<SpinObject*>(g_LastWorldObject);
    node->head.update(&node->head, nullptr);
    ASSERT_TRUE(node->tracked);
    // The lights are read from the slot for the current frame parity.
    EXPECT_EQ(node->lights.parity[g_FrameParity].ambient.colour[0], 0);

    // Raising the fade and updating while seen replaces the black with the track colour 200, 160,
    // 120.
    g_LightFade = 1.0f;
    node->head.viewMask = 0;
    node->head.update(&node->head, nullptr);
    ASSERT_NE(node->head.viewMask, 0);
    const uint8_t* lit = node->lights.parity[g_FrameParity].ambient.colour;
    EXPECT_EQ(lit[0], 200);
    EXPECT_EQ(lit[1], 160);
    EXPECT_EQ(lit[2], 120);
}

TEST_F(SpinObjectTest, AModelIndexOutsideAnyTableIsNeverDrawn)
{
    // The largest 32-bit model index still makes an object, but one flagged as not drawn.
    auto record = SpinRecord(0xFF, {0, 4096, 0}, {0, 0, 0}, 1 << 16, 1 << 16, 0, 0x7FFFFFFF);
    ASSERT_EQ(CreateSpinObject(AsRecord(record)), 40u);
    EXPECT_TRUE(g_LastWorldObject->flags & kObjectNotDrawn);
}

}  // namespace
