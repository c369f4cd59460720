// Whole races of eight computer riders on every built track, set up and run
// through the race thread's own messages as the game manager sends them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/random.h"
#include "common/vector_math.h"
#include "console/console_memory_setup.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/boot.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/track_section.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"

namespace {

// Far more than a lap takes at racing speed; a race that runs past it has a
// rider who no longer moves along the course.
constexpr int32_t kTickLimit = 20000;
// A rider farther than this from its lane's centre line has left the course:
// the barriers stand 1120 either side (wider beside the fork's second lane).
constexpr float kCourseReach = 2000.0f;
// The first section of the courses' second lane at the fork.
constexpr int16_t kSecondLaneFirst = 73;

struct RiderResult {
    int32_t bike;
    int32_t finishTime;
    int32_t lapTimes[8];
};

struct RaceResult {
    std::vector<RiderResult> riders;  // in finishing order
    int32_t ticks = 0;
    uint32_t secondLane = 0;  // bit i: rider i rode the fork's second lane
    bool operator==(const RaceResult& o) const
    {
        if (riders.size() != o.riders.size() || ticks != o.ticks || secondLane != o.secondLane)
            return false;
        for (size_t i = 0; i < riders.size(); ++i) {
            const RiderResult &a = riders[i], &b = o.riders[i];
            if (a.bike != b.bike || a.finishTime != b.finishTime)
                return false;
            for (int l = 0; l < 8; ++l) {
                if (a.lapTimes[l] != b.lapTimes[l])
                    return false;
            }
        }
        return true;
    }
};

bool AllFinished()
{
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        if (!g_Bikes[i].computerDriven)
            return false;
    }
    return true;
}

// Out of the race by the others' weapons: the wreck is lifted out of the
// world, and the rider keeps its place in the finishing order.
bool BlownUp(const BikeRecord& bike)
{
    return bike.raceState == kRaceStateOut && bike.finishMarker == 255;
}

bool Finite(const float v[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Checks every rider after a tick; false (with a failure) when one broke.
bool RidersSound(int32_t track, int32_t tick)
{
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        const BikeRecord& bike = g_Bikes[i];
        // A wreck is lifted out of the world, also one knocked out before
        // the line and blown up after it had finished.
        if (bike.raceState == kRaceStateOut)
            continue;
        bool finite = Finite(bike.position) && Finite(bike.frontPoint) && Finite(bike.backPoint) &&
                      Finite(bike.velocity) && Finite(bike.up);
        const TrackTracker& t = bike.tracker;
        int lane = t.lane & 1;
        float d2 = 0;
        for (int k = 0; k < 3; ++k)
            d2 += (bike.position[k] - t.centre[lane][k]) * (bike.position[k] - t.centre[lane][k]);
        bool onCourse = t.node[lane] >= 0 && d2 < kCourseReach * kCourseReach;
        if (!finite || !onCourse) {
            ADD_FAILURE() << "track " << track << " tick " << tick << " rider " << i
                          << (finite ? " left the course" : " has a non-finite state") << " at ("
                          << bike.position[0] << ", " << bike.position[1] << ", " << bike.position[2]
                          << "), section " << t.node[lane] << ", " << std::sqrt(d2)
                          << " from the centre line at speed " << bike.speed;
            return false;
        }
    }
    return true;
}

// `draws`: the random numbers the race starts from, which a start a frame
// later in the game changes (the weapons picked up and where they land).
RaceResult RunRace(int32_t track, RandomState draws = RandomState{0x1234, 0x5678})
{
    // The set-up draws random numbers too (where the placed scenery
    // starts), and the scenery's later draws depend on them.
    g_RandomState = RandomState{0x1234, 0x5678};
    // One lap: the shortest race the options offer.
    const bool setUp = SetUpComputerRace(0, track, 8, 1);
    RaceResult result;
    EXPECT_TRUE(setUp);
    if (!setUp)
        return result;
    g_RandomState = draws;
    int32_t tick = 0;
    for (; tick < kTickLimit && !AllFinished(); ++tick) {
        // A frame every second tick, as the game manager paces them.
        if (tick % 2 == 0) {
            SendRaceMessage(kMsgTickBeforeFrame);
            SendRaceMessage(kMsgRender);
        } else {
            SendRaceMessage(kMsgLogicTick);
        }
        if (!RidersSound(track, tick))
            return result;
        for (int32_t i = 0; i < g_NumBikes; ++i) {
            const TrackTracker& t = g_Bikes[i].tracker;
            if (t.node[t.lane & 1] >= kSecondLaneFirst)
                result.secondLane |= 1 << i;
        }
    }
    EXPECT_TRUE(AllFinished()) << "track " << track << ": not every rider finished in " << kTickLimit
                               << " ticks";
    result.ticks = tick;
    for (int32_t e = 0; e < g_FinishOrder.count; ++e) {
        const BikeRecord& bike = g_Bikes[g_FinishOrder.entry[e].bike];
        RiderResult r{g_FinishOrder.entry[e].bike, g_FinishOrder.entry[e].time, {}};
        for (int l = 0; l < 8; ++l)
            r.lapTimes[l] = bike.lapTimes[l];
        result.riders.push_back(r);
    }
    return result;
}

void PrintResults(int32_t track, const RaceResult& result)
{
    std::printf("track %2d, %d ticks, second lane taken by riders %#x\n  place rider  time   lap 1\n", track,
                result.ticks, result.secondLane);
    for (size_t p = 0; p < result.riders.size(); ++p) {
        const RiderResult& r = result.riders[p];
        std::printf("  %5zu %5d %5d %7d%s\n", p + 1, r.bike, r.finishTime, r.lapTimes[0],
                    BlownUp(g_Bikes[r.bike]) ? "  blown up" : "");
    }
}

class FullRaceTest : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { ASSERT_TRUE(StartRaceThreadForTest()); }

    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_P(FullRaceTest, EightComputerRidersFinishAndTheRaceRepeatsExactly)
{
    int32_t track = GetParam();
    RaceResult first = RunRace(track);
    ASSERT_EQ(first.riders.size(), 8u) << "track " << track;
    PrintResults(track, first);
    for (const RiderResult& r : first.riders)
        EXPECT_TRUE(r.lapTimes[0] > 0 || BlownUp(g_Bikes[r.bike])) << "rider " << r.bike;
    // The race ended between frames, its last ticks counted towards a frame
    // that never came: the next race starts as the first did all the same.
    for (int32_t tick = 0; tick < 3; ++tick)
        SendRaceMessage(kMsgLogicTick);
    RaceResult second = RunRace(track);
    EXPECT_TRUE(first == second) << "track " << track << ": the second race differs";
}

INSTANTIATE_TEST_SUITE_P(EveryBuiltTrack, FullRaceTest, ::testing::Range(0, kTracksWithFiles));

// Races from draws under which riders are blown into the air on the last bend
// by the others' weapons and put back ahead: each still rides its lap within
// half as long again as the winner's, not most of a lap more.
TEST(LostRiders, AreNotHeldUpForMostOfALap)
{
    struct Case {
        int32_t track;
        RandomState draws;
    };
    const Case cases[] = {
        {9, {0x09AC, 0x5680}},
        {9, {0x8568, 0x5684}},
        {11, {0x8DF0, 0x567C}},
        {11, {0xCBCE, 0x567E}},
    };
    TempDataDir dir{testdata::BuildDataSet()};
    ASSERT_TRUE(StartRaceThreadForTest());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "track " << c.track << ", draws " << c.draws.a << " " << c.draws.b);
        RaceResult result = RunRace(c.track, c.draws);
        ASSERT_EQ(result.riders.size(), 8u);
        PrintResults(c.track, result);
        const int32_t winner = result.riders[0].lapTimes[0];
        for (const RiderResult& r : result.riders) {
            if (!BlownUp(g_Bikes[r.bike])) {
                EXPECT_LT(r.lapTimes[0], winner * 3 / 2) << "rider " << r.bike;
            }
        }
        for (int32_t tick = 0; tick < 3; ++tick)
            SendRaceMessage(kMsgLogicTick);
    }
}

// A wheel driven at either barrier, halfway between two sections of a
// straight and of a bend, stops a wheel's radius short of it: in the full
// query, and in the cached one that starts from the road under the wheel
// (the query a rider far from the views makes three frames in four). The
// barrier runs straight from section to section, each end set out square to
// the course there, so in a bend it passes a little nearer the chord's
// middle.
TEST(CourseBarriers, StopAWheelRidingAtThemOnEveryQuery)
{
    constexpr float kBarrier = 1120.0f;
    constexpr int32_t kRadius = 40;
    TempDataDir dir{testdata::BuildDataSet()};
    ASSERT_TRUE(StartRaceThreadForTest());
    ASSERT_TRUE(SetUpComputerRace(0, 3, 8, 1));
    const TrackSection* sections = TrackSections();
    ASSERT_NE(sections, nullptr);
    for (int section : {5, 29}) {
        for (float side : {-1.0f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "section " << section << " side " << side);
            const int32_t* p = sections[section].position;
            const int32_t* q = sections[section + 1].position;
            float along[3] = {float(q[0] - p[0]), 0, float(q[2] - p[2])};
            Normalise3InPlace(along);
            const float across[3] = {-along[2] * side, 0, along[0] * side};
            const float mid[3] = {(p[0] + q[0]) / 2.0f, 0, (p[2] + q[2]) / 2.0f};
            const int32_t* o = sections[section - 1].position;
            float course[3] = {float(q[0] - o[0]), 0, float(q[2] - o[2])};
            Normalise3InPlace(course);
            const float barrier = kBarrier * Dot3(course, along);
            auto at = [&](float out, float v[3]) {
                for (int k = 0; k < 3; ++k)
                    v[k] = mid[k] + across[k] * out;
                v[1] = kRadius - 1;
            };
            auto reach = [&](const float v[3]) {
                return (v[0] - mid[0]) * across[0] + (v[2] - mid[2]) * across[2];
            };

            float a[3], b[3];
            at(barrier - 200, a);
            at(barrier + 200, b);
            CollisionHit hit;
            CollideSweptSphere(a, b, kRadius, &hit);
            EXPECT_NEAR(reach(b), barrier - kRadius, 5.0f) << "full query";

            // At rest on the road, then on towards the barrier.
            at(barrier - 150, a);
            Copy3(a, b);
            CollideSweptSphere(a, b, kRadius, &hit);
            ASSERT_GE(hit.triangle, 0);
            Copy3(b, a);
            at(barrier + 100, b);
            b[1] = a[1];
            EXPECT_EQ(CollideSweptSphereCached(a, b, kRadius, &hit), 0u)
                << "the road's walk reaches the barrier";
            EXPECT_NEAR(reach(b), barrier - kRadius, 5.0f) << "cached query";
        }
    }
}

// A wheel driven hard at the outer barrier beside the fork's second lane, so
// that the end of its sweep lies past the barrier's foot, is put back inside;
// then, ridden on at the barrier on the cached query (from the contact the
// push left), it still stops a wheel's radius short of it, not on through.
TEST(CourseBarriers, HoldAWheelDrivenPastTheirFootBesideTheFork)
{
    constexpr float kBarrier = 1120.0f;
    constexpr int32_t kRadius = 50;
    TempDataDir dir{testdata::BuildDataSet()};
    ASSERT_TRUE(StartRaceThreadForTest());
    ASSERT_TRUE(SetUpComputerRace(0, 6, 8, 1));
    const TrackSection* sections = TrackSections();
    ASSERT_NE(sections, nullptr);
    // Main sections 35 and 36 and their twins on the second lane, which the
    // outer barrier follows at the usual distance.
    const int32_t* p = sections[74].position;
    const int32_t* q = sections[75].position;
    float out[3] = {float(p[0] - sections[35].position[0]), 0, float(p[2] - sections[35].position[2])};
    Normalise3InPlace(out);
    float along[3] = {float(q[0] - p[0]), 0, float(q[2] - p[2])};
    Normalise3InPlace(along);
    // The barrier's line, and how far a point lies out past it.
    const float foot[3] = {p[0] + out[0] * kBarrier, 0, p[2] + out[2] * kBarrier};
    float normal[3] = {-along[2], 0, along[0]};
    if (Dot3(normal, out) < 0)
        normal[0] = -normal[0], normal[2] = -normal[2];
    auto past = [&](const float v[3]) { return (v[0] - foot[0]) * normal[0] + (v[2] - foot[2]) * normal[2]; };

    // At rest on the road a little inside the barrier, a sixth of the way on.
    float a[3], b[3];
    for (int k = 0; k < 3; ++k)
        a[k] = foot[k] + along[k] * 200.0f - normal[k] * 150.0f;
    a[1] = kRadius - 1;
    Copy3(a, b);
    CollisionHit hit;
    CollideSweptSphere(a, b, kRadius, &hit);
    ASSERT_GE(hit.triangle, 0);
    // Hard at the barrier: the sweep ends 60 past its foot.
    Copy3(b, a);
    for (int k = 0; k < 3; ++k)
        b[k] = a[k] + normal[k] * 210.0f + along[k] * 40.0f;
    b[1] = a[1] - 1.4f;
    CollideSweptSphere(a, b, kRadius, &hit);
    EXPECT_NEAR(past(b), -kRadius, 5.0f) << "full query";
    // On at the barrier, three queries in four from the cached contact.
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        Copy3(b, a);
        for (int k = 0; k < 3; ++k)
            b[k] = a[k] + normal[k] * 30.0f + along[k] * 20.0f;
        b[1] = a[1] - 1.4f;
        if (step % 4 == 3)
            CollideSweptSphere(a, b, kRadius, &hit);
        else
            CollideSweptSphereCached(a, b, kRadius, &hit);
        ASSERT_LT(past(b), -kRadius + 5.0f) << "the wheel went through the barrier";
    }
}

}  // namespace

// The attract race films its riders from the trackside points: the view keeps
// a rider of its own and cuts from point to point as the riders go round.
TEST(AttractRace, TheViewKeepsFollowingARiderFromPointToPoint)
{
    TempDataDir dir{testdata::BuildDataSet()};
    ASSERT_TRUE(StartRaceThreadForTest());
    ASSERT_TRUE(SetUpComputerRace(14, 4, 4, 7));
    const ViewCamera& view = g_ViewCameras[0];
    std::vector<std::vector<float>> eyes;
    for (int32_t tick = 0; tick < 2000; ++tick) {
        SendRaceMessage(tick % 2 == 0 ? kMsgTickBeforeFrame : kMsgLogicTick);
        if (tick % 2 == 0)
            SendRaceMessage(kMsgRender);
        ASSERT_NE(view.followedBike, nullptr);
        ASSERT_EQ(view.followedBike->camera, &view) << "tick " << tick << ": the view lost its rider";
        for (int32_t i = 0; i < g_NumBikes; ++i)
            ASSERT_NE(g_Bikes[i].camera, &g_ViewCameras[1])
                << "tick " << tick << ": the inset took rider " << i;
        if (eyes.empty() || eyes.back() != std::vector<float>(view.eye, view.eye + 3))
            eyes.emplace_back(view.eye, view.eye + 3);
    }
    EXPECT_GE(eyes.size(), 3u) << "the view stood still";
}
