// Golden frames of the effects on the synthetic course, made in front of the
// followed rider while the race is held: a medium blast swelling on the road
// ahead beside the rider, and the sparks its back wheel throws on a sparking
// surface; and the riders' own wheels throwing sparks on the spark track's
// steel plate, seen behind the followed rider.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/vector_math.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/game_message.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/world_objects.h"
#include "tests/data/data_dir.h"
#include "tests/game/present/race_frame_rig.h"
#include "tests/golden/golden_frame.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"
#include "tools/testdata/track_file.h"
#include "world/effects/bike_sparks.h"
#include "world/effects/blasts.h"

namespace {

enum class Effect { kBlast, kSparks };

struct EffectShot {
    const char* name;
    Effect effect;
    int32_t frames;  // updates before the frame is drawn
};

class EffectsGolden : public ::testing::TestWithParam<EffectShot> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(frame_.Open("golden effect frame")); }
    void TearDown() override { frame_.Close(); }

    static BikeSparks* SparksOf(const BikeRecord* bike)
    {
        for (WorldObject* o = g_WorldObjectList; o != nullptr; o = o->next)
            if (o->update == UpdateBikeSparks && reinterpret_cast<BikeSparks*>(o)->bike == bike)
                return reinterpret_cast<BikeSparks*>(o);
        return nullptr;
    }

    static int32_t LiveSparks(const BikeSparks* sparks)
    {
        int32_t live = 0;
        for (uint16_t timer : sparks->timer)
            live += timer > 0;
        return live;
    }

    RaceFrameRig frame_;
    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_P(EffectsGolden, TheEffectLooksAsItDid)
{
    const EffectShot& shot = GetParam();
    BikeRecord* rider = frame_.RunComputerRace(4);
    ASSERT_NE(rider, nullptr);
    g_FrameTicks = 1;
    if (shot.effect == Effect::kBlast) {
        float at[3];
        for (int i = 0; i < 3; ++i)
            at[i] =
                rider->position[i] + 250.0f * rider->axis[i] - 110.0f * rider->side[i] + 70.0f * rider->up[i];
        ASSERT_NE(CreateMediumBlast(rider, at, rider->axis, rider->up), 0u);
        for (int32_t f = 0; f < shot.frames; ++f) {
            g_DynamicLights = nullptr;  // each frame registers its lights afresh
            UpdateSpecialObjects();
        }
    } else {
        // The back wheel scrapes a sparking surface pushing it up off the road.
        BikeSparks* sparks = SparksOf(rider);
        ASSERT_NE(sparks, nullptr);
        rider->backHit.typeMask |= kSparkContact;
        Copy3(rider->up, rider->backHit.push);
        // The race is held: the sparks are shown as they move from the
        // riding bike, whose speed is taken out of theirs.
        KeepSparkDirection(rider);
        for (int c = 0; c < 3; ++c)
            rider->sparkDirection[c] += rider->backVelocity[c];
        for (int32_t f = 0; f < shot.frames; ++f)
            UpdateBikeSparks(&sparks->head, nullptr);
        float point[3];
        EXPECT_EQ(GetBikeSparkPoint(sparks, rider, point), 1u);
    }
    golden::ExpectMatchesReference(frame_.Draw(), shot.name);
}

INSTANTIATE_TEST_SUITE_P(Shots, EffectsGolden,
                         ::testing::Values(EffectShot{"effects_blast", Effect::kBlast, 4},
                                           EffectShot{"effects_sparks", Effect::kSparks, 8}),
                         [](const ::testing::TestParamInfo<EffectShot>& shot) {
                             return std::string(shot.param.name);
                         });

// Nothing puts the contacts in: the riders' own wheels find the plate. The
// followed rider is shown half way across it.
TEST_F(EffectsGolden, EveryRiderThrowsSparksCrossingThePlate)
{
    constexpr int32_t kShotTick = 1014;
    BikeRecord* followed = frame_.RunComputerRace(4, testdata::kSparkTrack, 0);
    ASSERT_NE(followed, nullptr);
    std::vector<int32_t> firstSpark(static_cast<size_t>(g_NumBikes), -1);
    int32_t sparking = 0;
    for (int32_t tick = 0; tick < 1500 && sparking < g_NumBikes; ++tick) {
        SendRaceMessage(tick % 2 == 0 ? kMsgLogicTick : kMsgTickBeforeFrame);
        for (int32_t i = 0; i < g_NumBikes; ++i) {
            const BikeSparks* sparks = SparksOf(&g_Bikes[i]);
            ASSERT_NE(sparks, nullptr) << "rider " << i;
            if (firstSpark[static_cast<size_t>(i)] < 0 && LiveSparks(sparks) > 0) {
                firstSpark[static_cast<size_t>(i)] = tick;
                ++sparking;
                // Thrown where the wheels meet the plate (the wheel points
                // are a wheel's radius above it), not left at the start.
                EXPECT_LT(std::fabs(sparks->head.position[1]), 10.0f) << "rider " << i;
                EXPECT_FLOAT_EQ(sparks->contactRadius,
                                (FrontWheelRadius(&g_Bikes[i]) + BackWheelRadius(&g_Bikes[i])) / 2.0f);
            }
        }
        if (tick == kShotTick) {
            ASSERT_GT(LiveSparks(SparksOf(followed)), 0);
            golden::ExpectMatchesReference(frame_.Draw(), "effects_sparks_race");
        }
    }
    for (int32_t i = 0; i < g_NumBikes; ++i)
        EXPECT_GT(firstSpark[static_cast<size_t>(i)], 0) << "rider " << i << " threw no sparks";
}

}  // namespace
