// The lamps a bike carries: their colours by bike type, how they follow the
// lamp drive, their trail and their light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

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

// Each bike's front lamps sit at its own model's lamp points (z turned
// forward) and the tail lamp between them; a model with damaged points, or a
// rider character's record, takes the default pair.
TEST_F(BikeLampTest, LampsSitAtTheirModelsLampPoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        uint32_t word0;
        float points[2][3];
        bool own;
    };
    const Case cases[] = {
        {"a bike model", 1, {{-20, 30, 40}, {16, 26, -8}}, true},
        {"a damaged model", 1, {{-20, nan, 40}, {16, 26, -8}}, false},
        {"a far-off point", 1, {{-20, 30, 40}, {16, 26, 5000}}, false},
        {"a rider character", 0, {{-20, 30, 40}, {16, 26, -8}}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        BikeModelRoot model{};
        model.displayLists[0] = c.word0;
        std::memcpy(model.lampPoints, c.points, sizeof c.points);
        bike_->model = &model;
        CreateBikeLights(bike_);
        Frames(1);
        const std::vector<WorldObject*> lamps = Lamps();
        ASSERT_EQ(lamps.size(), 3u) << c.what;
        const float(&l)[2][3] = c.own ? c.points : g_DefaultLampPoints;
        const float want[3][3] = {
            {l[0][0], l[0][1], -l[0][2]},
            {l[1][0], l[1][1], -l[1][2]},
            {(l[0][0] + l[1][0]) / 2, (l[0][1] + l[1][1]) / 2, -(l[0][2] + l[1][2]) / 2}};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(lamps[static_cast<size_t>(k)]->position[i], want[k][i], 1e-4f)
                    << c.what << " lamp " << k;
    }
}

// A human rider's bike of a type whose front part swings about the model's
// pivot places its lamps in that part's axes: the pivot 60 to the side turns
// them a quarter round. A pivot on the back point leaves the plain placement.
TEST_F(BikeLampTest, ASwingingFrontPartCarriesItsLampsRoundItsPivot)
{
    ProfileRecord profile{};
    profile.bikeChoice = 2;
    struct Case {
        float pivotX;
        float want[3];
    };
    const Case cases[] = {{60.0f, {40.0f, 30.0f, 20.0f}}, {0.0f, {-20.0f, 30.0f, -40.0f}}};
    for (const Case& c : cases) {
        SetUp();
        g_NumPlayers = 1;
        g_RacerProfiles[0] = &profile;
        BikeModelRoot model{};
        model.displayLists[0] = 1;
        model.pivotX = c.pivotX;
        const float points[2][3] = {{-20, 30, 40}, {20, 30, 40}};
        std::memcpy(model.lampPoints, points, sizeof points);
        bike_->model = &model;
        CreateBikeLights(bike_);
        Frames(1);
        const std::vector<WorldObject*> lamps = Lamps();
        ASSERT_EQ(lamps.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(lamps[0]->position[i], c.want[i], 1e-3f) << "pivot " << c.pivotX << " axis " << i;
    }
    g_RacerProfiles[0] = nullptr;
}

}  // namespace
