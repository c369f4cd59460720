#include <gtest/gtest.h>

#include "common/vector_math.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "present/lighting/object_lights.h"
#include "present/lighting/track_relight.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"

namespace {

class TrackRelight : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_LightFade = 1.0f;
        vertex.x = 10;
        g_ActiveViewLights = nullptr;
    }
    void TearDown() override { g_ActiveViewLights = nullptr; }

    void Shine(DynamicLight& light)
    {
        light.viewLink = g_ActiveViewLights;
        g_ActiveViewLights = &light;
    }

    Vtx vertex{};
    TrackVertexGroup groups[2] = {{0, {0, 0, 0}}, {0, {90, 0, 0}}};
    TrackLightTables tables{groups, 2, &vertex, 1};
    // The vertex lies at (100, 0, 0) once its group's offset is added.
    TrackColourEntry entry{{10, 20, 30, 255}, 1, 0};
};

TEST_F(TrackRelight, PointLightAddsItsShareToTheBaseColour)
{
    // 30 units away, reach 60² in squared distance: 1 - 900 / 3600 = 0.75.
    DynamicLight light{};
    light.colour[0] = 200, light.colour[1] = 100, light.colour[2] = 40;
    Set3(light.position, 100, 0, 30);
    light.limit = 3600;
    Shine(light);
    ASSERT_TRUE(RelightVertexGroup(entry, tables));
    EXPECT_EQ(vertex.rgba[0], 160);
    EXPECT_EQ(vertex.rgba[1], 95);
    EXPECT_EQ(vertex.rgba[2], 60);
    EXPECT_EQ(vertex.rgba[3], 255);  // the entry's alpha stays under the light

    // A spot pointing away, and a kind the track ignores, add nothing; a
    // second bright light saturates at 255.
    light.kind = kLightSpot;
    Set3(light.direction, 0, 0, 1);  // the vertex lies in -z from it
    light.spread = 0.5f;
    DynamicLight other = light;
    other.kind = 3;
    Shine(other);
    ASSERT_TRUE(RelightVertexGroup(entry, tables));
    EXPECT_EQ(vertex.rgba[0], 10);
    DynamicLight bright = light;
    bright.kind = kLightPoint;
    bright.colour[0] = bright.colour[1] = bright.colour[2] = 255;
    bright.limit = 1e6f;
    Shine(bright);
    ASSERT_TRUE(RelightVertexGroup(entry, tables));
    EXPECT_EQ(vertex.rgba[0], 255);
    EXPECT_EQ(vertex.rgba[1], 255);
}

TEST_F(TrackRelight, NoLightRestoresTheBaseAndBadIndicesAreRefused)
{
    vertex.rgba[0] = 99;
    ASSERT_TRUE(RelightVertexGroup(entry, tables));
    EXPECT_EQ(vertex.rgba[0], 10);
    EXPECT_EQ(vertex.rgba[3], 255);
    g_LightFade = 0.5f;
    ASSERT_TRUE(RelightVertexGroup(entry, tables));
    EXPECT_EQ(vertex.rgba[2], 15);
    EXPECT_EQ(vertex.rgba[3], 127);  // and fades with the colour

    vertex.rgba[0] = 99;
    const TrackColourEntry badVertex{{1, 2, 3, 4}, 1, 1};
    const TrackColourEntry badGroup{{1, 2, 3, 4}, 2, 0};
    EXPECT_FALSE(RelightVertexGroup(badVertex, tables));
    EXPECT_FALSE(RelightVertexGroup(badGroup, tables));
    EXPECT_EQ(vertex.rgba[0], 99);
}

// One grid cell of 1000 units holding two placed lights, one of them named
// by a number past the table.
class ObjectLighting : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_LightFade = 1.0f;
        g_FrameCounter = 5;
        g_FrameParity = 0;
        g_DynamicLights = nullptr;
        g_TrackLightGrid = &grid;
    }
    void TearDown() override
    {
        g_TrackLightGrid = nullptr;
        g_DynamicLights = nullptr;
    }

    PlacedLight placed[1] = {{{0, 0, 0}, 200, 100, {90, 60, 30}, 0}};
    uint16_t refs[2] = {0, 7};
    LightCellEntry entries[2] = {{0, 0x8002, 5, 0}, {0, 0, 0, 0}};
    uint32_t cells[1] = {0};
    LightGrid grid{1000, 1, 1, {0, 0, 0}, cells, entries, 2, refs, 2, placed, 1};
    ObjectLights block{};
};

TEST_F(ObjectLighting, PlacedAndDynamicLightsFillTheSlots)
{
    DynamicLight atPoint{};
    atPoint.colour[0] = 255;
    Set3(atPoint.position, 150, 0, 0);
    atPoint.limit = 1e4f;
    DynamicLight near = atPoint;
    Set3(near.position, 150, 0, 50);  // 50 away: 1 - 2500 / 10000
    RegisterDynamicLight(&atPoint);
    RegisterDynamicLight(&near);

    ComputeObjectLights(&block, 150, 0, 0);
    // Halfway between the inner and outer radius: half the colour, lit from -x.
    const ConsoleLight& first = block.parity[0].light[0];
    EXPECT_EQ(first.colour[0], 45);
    EXPECT_EQ(first.colourCopy[1], 30);
    EXPECT_EQ(first.direction[0], 127);
    const ConsoleLight& second = block.parity[0].light[1];
    EXPECT_EQ(second.colour[0], 191);
    EXPECT_EQ(second.direction[2], -128);
    EXPECT_EQ(block.lightCount[0], 2);  // the light at the point adds nothing

    // Once per tick and parity, even at another point.
    ComputeObjectLights(&block, 900, 0, 900);
    EXPECT_EQ(block.parity[0].light[0].colour[0], 45);
}

TEST_F(ObjectLighting, StrongerEighthLightReplacesTheFirstWeakest)
{
    entries[0].countWord = 0x8001;
    DynamicLight lights[7]{};
    for (int i = 0; i < 7; ++i) {
        lights[i].colour[1] = static_cast<uint8_t>(i == 6 ? 200 : 40);
        Set3(lights[i].position, 150, 0, 1);
        lights[i].limit = 1e6f;
        RegisterDynamicLight(&lights[i]);
    }
    // Slot 0 the placed light (45 + 30 + 15 = 90), then the strongest dynamic
    // light, then five of strength 39; the seventh dynamic light (39) is not
    // stronger than the weakest and is left out.
    ComputeObjectLights(&block, 150, 0, 0);
    EXPECT_EQ(block.lightCount[0], 7);
    EXPECT_EQ(block.parity[0].light[1].colour[1], 199);
    for (int i = 2; i < 7; ++i)
        EXPECT_EQ(block.parity[0].light[i].colour[1], 39) << i;
}

}  // namespace
