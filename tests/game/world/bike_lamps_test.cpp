// The lamps a bike carries: their colours by bike type, how they follow the
// lamp drive, their trail and their light.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/vector_math.h"
#include "frontend/frontend.h"
#include "present/present.h"
#include "race/race.h"
#include "tests/game/race/world_object_fixture.h"
#include "world/world.h"

namespace {

using world_object_test::WorldObjectTest;

class BikeLampTest : public WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        g_FrameTicks = 1;
        g_LightFade = 0.0f;
        bike_ = &g_Bikes[0];
        static BikeModelRoot model{};
        bike_->model = &model;
        Set3(bike_->frontPoint, 0, 0, 100);
        Set3(bike_->backPoint, 0, 0, 0);
        Set3(bike_->backPointPrev, 0, 0, 0);
        Set3(bike_->up, 0, 1, 0);
    }

    // The lamps in the order they were made.
    static std::vector<WorldObject*> Lamps()
    {
        std::vector<WorldObject*> out;
        for (WorldObject* o = g_WorldObjectList ? g_WorldObjectList->next : nullptr; o != nullptr;
             o = o->next)
            out.push_back(o);
        return out;
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            for (WorldObject* o : Lamps())
                o->update(o, nullptr);
    }

    BikeRecord* bike_ = nullptr;
};

TEST_F(BikeLampTest, ColoursFollowTheBikeType)
{
    struct Case {
        int32_t type;
        uint8_t r, g, b;
    };
    const Case cases[] = {{0, 0, 32, 224}, {7, 160, 0, 160}, {8, 0, 128, 160},
                          {12, 255, 0, 0}, {13, 0, 64, 192}, {-1, 0, 64, 192}};
    for (const Case& c : cases) {
        uint8_t rgb[3];
        BikeLampColour(c.type, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.type;
        EXPECT_EQ(rgb[1], c.g) << c.type;
        EXPECT_EQ(rgb[2], c.b) << c.type;
    }
}

TEST_F(BikeLampTest, ABikeWithoutAModelHasNoLampsAndTheOthersHaveThree)
{
    g_Bikes[1].model = nullptr;
    CreateBikeLights(&g_Bikes[1]);
    EXPECT_TRUE(Lamps().empty());
    CreateBikeLights(bike_);
    EXPECT_EQ(Lamps().size(), 3u);
}

// The lights' colours carry the brightness: channel c lights as
// (c / 3 + 64) × brightness / 255.
TEST_F(BikeLampTest, LampsBrightenAndDimWithTheDriveAndLightTheTrackWhileDark)
{
    CreateBikeLights(bike_);
    ASSERT_EQ(Lamps().size(), 3u);
    const auto brightest = [](int channel) {
        int best = -1;
        for (DynamicLight* l = g_DynamicLights; l != nullptr; l = l->frameLink)
            best = std::max(best, static_cast<int>(l->colour[channel]));
        return best;
    };
    g_DynamicLights = nullptr;
    Frames(3);
    EXPECT_EQ(brightest(0), -1) << "undriven lamps give no light";

    bike_->lampDrive = 0.5f;  // the tail aims at 200, the front lamps at 100
    g_DynamicLights = nullptr;
    Frames(1);
    EXPECT_EQ(brightest(0), 149 * 24 / 255);  // the tail rises by 24 a tick
    EXPECT_EQ(brightest(2), 138 * 32 / 255);  // the front lamps by 32
    for (int i = 0; i < 10; ++i) {
        g_DynamicLights = nullptr;
        Frames(1);
    }
    EXPECT_EQ(brightest(0), 149 * 200 / 255);
    EXPECT_EQ(brightest(2), 138 * 100 / 255);

    bike_->lampDrive = 0.0f;
    g_DynamicLights = nullptr;
    Frames(1);
    EXPECT_EQ(brightest(0), 149 * 192 / 255);  // the tail falls by 8

    // In full darkness the lamps give no light, though they still burn.
    g_LightFade = 1.0f;
    g_DynamicLights = nullptr;
    Frames(1);
    EXPECT_EQ(brightest(0), -1);
}

}  // namespace
