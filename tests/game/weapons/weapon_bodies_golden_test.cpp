// Golden frames of weapon bodies on the synthetic course: the homing rack
// unfolded on the followed rider, the other riders carrying their bodies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/random.h"
#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/game_message.h"
#include "race/race_order.h"
#include "race/viewports.h"
#include "render/display_globals.h"
#include "tests/data/data_dir.h"
#include "tests/game/present/race_frame_rig.h"
#include "tests/golden/golden_frame.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"
#include "weapons/bike_hits.h"
#include "weapons/pickups.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"

namespace {

struct BodyShot {
    const char* name;
    int32_t types[6];         // handed to riders 0..5 (the view follows rider 0)
    int32_t fireAfter;        // ticks after the request at which rider 0 fires, -1 never
    int32_t ticks;            // ticks run after the request
    int32_t hitAfter = -1;    // ticks after the request at which rider 0 is hit, -1 never
    bool aheadFires = false;  // the rider just ahead of rider 0 fires instead
};

class WeaponBodiesGolden : public ::testing::TestWithParam<BodyShot> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(frame_.Open("golden body frame")); }
    void TearDown() override { frame_.Close(); }

    // A frame every second tick, as the game manager paces them.
    void Ticks(int32_t n)
    {
        for (int32_t k = 0; k < n; ++k)
            SendRaceMessage(++tick_ % 2 == 0 ? kMsgTickBeforeFrame : kMsgLogicTick);
    }

    void Run(const BodyShot& shot)
    {
        ASSERT_TRUE(SetUpComputerRace(0, 0, 6, 1));
        // Only the bodies handed out below: the riders take no pickups.
        for (PickupRecord*& bucket : g_PickupBuckets)
            bucket = nullptr;
        SetViewportScale(320, 240);
        Ticks(900);
        BikeRecord* rider = g_ViewCameras[0].followedBike;
        ASSERT_NE(rider, nullptr);
        for (int32_t i = 0; i < 6; ++i) {
            BikeRecord* bike = i == 0 ? rider : &g_Bikes[i == rider - g_Bikes ? 0 : i];
            PreloadResourceList(shot.types[i]);
            RequestWeapon(bike, shot.types[i]);
        }
        for (int32_t t = 0; t < shot.ticks; ++t) {
            if (t == shot.fireAfter)
                (shot.aheadFires ? RiderAhead(rider) : rider)->fireLatch = 1;
            if (t == shot.hitAfter) {
                float from[3] = {1, 0, 0};
                ApplyBikeHitImpulse(rider, from, 5.0f);
            }
            Ticks(1);
        }
    }

    // The rider just ahead on the track.
    static BikeRecord* RiderAhead(BikeRecord* rider)
    {
        for (int32_t i = 0; i < g_NumBikes; ++i)
            if (g_RaceOrderByFraction[i] == rider - g_Bikes)
                return &g_Bikes[g_RaceOrderByFraction[(i + 1) % g_NumBikes]];
        return rider;
    }

    RaceFrameRig frame_;
    int32_t tick_ = 0;
    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_P(WeaponBodiesGolden, TheBodiesLookAsTheyDid)
{
    const BodyShot& shot = GetParam();
    Run(shot);
    golden::ExpectMatchesReference(frame_.Draw(), shot.name);
}

INSTANTIATE_TEST_SUITE_P(
    Shots, WeaponBodiesGolden,
    ::testing::Values(BodyShot{"bodies_mounted", {11, 3, 6, 13, 18, 24}, -1, 200},
                      BodyShot{"bodies_field_open", {14, 30, 27, 20, 22, 28}, 100, 260},
                      BodyShot{"bodies_lamp_lit", {26, 19, 21, 17, 30, 14}, 60, 200},
                      BodyShot{"bodies_bubble_mines", {21, 29, 29, 29, 29, 29}, 60, 300},
                      BodyShot{"bodies_hit_shimmer", {29, 29, 29, 29, 29, 29}, 30, 200, 196},
                      BodyShot{"bodies_laser_beam", {25, 6, 23, 9, 12, 5}, 180, 230},
                      BodyShot{"bodies_thrown_bomb", {24, 14, 14, 14, 14, 14}, 150, 206},
                      BodyShot{"bodies_flame_trail", {20, 14, 14, 14, 14, 14}, 150, 330},
                      BodyShot{"bodies_shockwave", {27, 14, 14, 14, 14, 14}, 150, 240},
                      BodyShot{"bodies_ion_beams", {19, 14, 14, 14, 14, 14}, 180, 260},
                      BodyShot{"bodies_decoy_mounted", {15, 14, 14, 14, 14, 14}, -1, 200},
                      BodyShot{"bodies_shockwave_core", {27, 14, 14, 14, 14, 14}, -1, 200},
                      BodyShot{"bodies_shockwave_sphere", {27, 14, 14, 14, 14, 14}, 150, 238},
                      BodyShot{"bodies_auto_gun", {30, 14, 14, 14, 14, 14}, 200, 290},
                      BodyShot{"bodies_cloak", {28, 14, 14, 14, 14, 14}, 200, 290},
                      BodyShot{"bodies_smoke", {22, 14, 14, 14, 14, 14}, 60, 170},
                      BodyShot{"bodies_static_pulse", {17, 14, 14, 14, 14, 14}, 60, 70},
                      BodyShot{"bodies_smoke_burst", {22, 14, 14, 14, 14, 14}, 150, 300},
                      // The field across the track, caught by rider 0 coming up behind its dropper.
                      BodyShot{"bodies_mine_field", {29, 29, 29, 29, 29, 29}, 30, 190, -1, true}),
    [](const ::testing::TestParamInfo<BodyShot>& shot) { return std::string(shot.param.name); });

}  // namespace
