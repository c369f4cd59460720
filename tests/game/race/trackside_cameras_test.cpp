// Trackside cameras on a built course: each of the first four riders keeps
// its nearest point, and the spectator view films from the points, every
// kind of them, without leaving the finite.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "common/vector_math.h"
#include "race/cameras.h"
#include "race/trackside_cameras.h"
#include "tests/game/race/race_thread_fixture.h"

namespace {

using TracksideCameraTest = RaceThreadTest;

bool Finite(const float v[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

float Distance2(const float a[3], const float b[3])
{
    float d[3];
    Sub3(a, b, d);
    return Dot3(d, d);
}

TEST_F(TracksideCameraTest, NearestPointFollowsTheRidersAndTheViewFilmsFromIt)
{
    StartRace(0, 0, 6);
    ASSERT_EQ(g_RaceSetupFailed, 0);
    ViewCamera camera{};
    camera.followedBike = &g_Bikes[1];
    camera.mode = 4;
    Set3(camera.up, 0.0f, 1.0f, 0.0f);
    std::set<const TracksideCameraPoint*> points;
    std::set<int32_t> kinds;
    int32_t cuts = 0;
    const TracksideCameraPoint* last = nullptr;
    int32_t behind = 0;
    for (int32_t tick = 0; tick < 30000 && g_Bikes[1].lapsCounted < 2; ++tick) {
        Tick(tick);
        for (int32_t r = 0; r < kTracksideRiders; ++r) {
            const TracksideRiderState& s = g_TracksideRiders[r];
            ASSERT_NE(s.nearest, nullptr) << "rider " << r;
            points.insert(s.nearest);
        }
        if (tick % 2)
            continue;
        const TracksideRiderState& s = g_TracksideRiders[1];
        bool cut = s.newPoint != 0;
        UpdateCamera(&camera, 0);
        ASSERT_EQ(g_TracksideRiders[1].newPoint, 0);
        ASSERT_TRUE(Finite(camera.eye) && Finite(camera.target) && Finite(camera.up)) << "tick " << tick;
        kinds.insert(TracksideCameraKind(s.nearest));
        if (cut) {
            ++cuts;
            EXPECT_NE(s.nearest, last);
            // A new point is nearer than the one it replaced.
            if (last) {
                EXPECT_LT(Distance2(TracksideCameraPosition(s.nearest), g_Bikes[1].position),
                          Distance2(TracksideCameraPosition(last), g_Bikes[1].position));
            }
        }
        last = s.nearest;
        int32_t kind = TracksideCameraKind(s.nearest);
        if (kind == 0 || kind == 1) {
            const float* p = TracksideCameraPosition(s.nearest);
            EXPECT_EQ(Distance2(camera.eye, p), 0.0f) << "kind " << kind;
        }
        if (kind == 2) {
            // Behind its rider and above it, looking down at it, with the
            // lane's up as its own: a level picture over the road.
            const BikeRecord& bike = g_Bikes[1];
            const TrackTracker& t = bike.tracker;
            float up[3] = {-t.gravity[t.lane & 1][0], -t.gravity[t.lane & 1][1], -t.gravity[t.lane & 1][2]};
            SafeNormalise3(&up[0], &up[1], &up[2]);
            float rise[3];
            Sub3(camera.eye, camera.target, rise);
            EXPECT_GT(Dot3(rise, up), 100.0f) << "tick " << tick;
            EXPECT_LT(Dot3(rise, t.forward[t.lane & 1]), -500.0f) << "tick " << tick;
            EXPECT_GT(Dot3(camera.up, up), 0.999f) << "tick " << tick;
            ++behind;
        }
    }
    EXPECT_GT(behind, 0);
    EXPECT_EQ(g_Bikes[1].lapsCounted, 2);
    EXPECT_GE(cuts, 7);
    EXPECT_EQ(kinds.size(), 7u);
    // Riders beyond the fourth are never tracked: their view stays put.
    ViewCamera far{};
    far.followedBike = &g_Bikes[5];
    far.mode = 4;
    UpdateCamera(&far, 1);
    EXPECT_EQ(far.eye[0], 0.0f);
    EXPECT_EQ(far.eye[1], 0.0f);
}

}  // namespace
