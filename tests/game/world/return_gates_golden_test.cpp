// A golden frame of an open return gate: the race is held while the gates'
// updates run, the second gate opens on the track ahead of the followed
// rider, and the race frame draws it in front of the camera.
#include <gtest/gtest.h>

#include <memory>

#include "common/vector_math.h"
#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/track_tracker.h"
#include "render/display_globals.h"
#include "tests/data/data_dir.h"
#include "tests/game/present/race_frame_rig.h"
#include "tests/golden/golden_frame.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"
#include "world/effects/return_gates.h"

namespace {

class ReturnGateGolden : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(frame_.Open("golden gate frame")); }
    void TearDown() override { frame_.Close(); }

    RaceFrameRig frame_;
    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_F(ReturnGateGolden, AnOpenGateStandsOnTheTrackAheadOfTheCamera)
{
    BikeRecord* rider = frame_.RunComputerRace(4);
    ASSERT_NE(rider, nullptr);
    // Another rider lays the first gate where it rides; its second shot is
    // taken on the track ahead of the followed rider, where the second gate
    // opens in front of the camera.
    BikeRecord* layer = rider == &g_Bikes[1] ? &g_Bikes[2] : &g_Bikes[1];
    const TrackTracker own = layer->tracker;
    ASSERT_NE(CreateRiderSnapshotPair(layer), 0u);
    g_FrameTicks = 1;
    for (int32_t tick = 0; tick < 8; ++tick)
        UpdateSpecialObjects();
    TrackTracker ahead = rider->tracker;
    for (int32_t step = 0; step < 6; ++step) {
        const int lane = ahead.lane & 1;
        float at[3], gravity[3];
        for (int i = 0; i < 3; ++i)
            at[i] = ahead.centre[lane][i] + 100.0f * ahead.forward[lane][i];
        TrackTrackerUpdate(&ahead, at, gravity);
    }
    layer->tracker = ahead;
    layer->decoyMark = layer->tracker.progress | 1;
    for (int32_t tick = 0; tick < 24 + 1 + 40; ++tick)
        UpdateSpecialObjects();
    layer->tracker = own;
    EXPECT_EQ(layer->decoyMark, -1);  // the gates are open
    // The camera steps sideways onto the lane's centre line, so the gate
    // stands in the middle of the view with the rider beside it.
    const int lane = ahead.lane & 1;
    float off[3];
    Sub3(ahead.centre[lane], rider->position, off);
    const float across = Dot3(off, ahead.side[lane]);
    ViewCamera& camera = g_ViewCameras[0];
    for (int i = 0; i < 3; ++i) {
        camera.eye[i] += across * ahead.side[lane][i];
        camera.target[i] += across * ahead.side[lane][i];
    }
    // The gate's first frame asks the shared grid for its ripple, which the
    // next frame's grid object writes: the second frame shows the arch.
    frame_.Draw();
    golden::ExpectMatchesReference(frame_.Draw(), "return_gate_open");
}

}  // namespace
