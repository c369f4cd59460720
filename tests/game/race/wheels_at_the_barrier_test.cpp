// A bike pressed against the outer barrier of a bend at speed, facing into
// it, on a built course: held on the throttle with the steering key away
// from the barrier it comes free, and with the key towards it it slides on
// along it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"
#include "race/track_section.h"
#include "race/vec3.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"

namespace {

constexpr uint32_t kBarrierSurface = 1u << 4;
constexpr int kSecond = 67;  // ticks

bool AtBarrier(const BikeRecord& bike)
{
    return ((bike.frontHit.typeMask | bike.backHit.typeMask) & kBarrierSurface) != 0;
}

// The keyboard's stick on the fixed clock: a held key steps it by 10 a tick
// to full lock.
int8_t KeyStick(int8_t stick, int key)
{
    return static_cast<int8_t>(std::clamp(stick + 10 * key, -70, 70));
}

struct Ride {
    int freeFrom = -1;  // the first tick of the first second without contact
    int contact = 0;    // ticks touching a barrier
    float mostFacing = 0.0f;
    float leastSpeed = 1e9f;
};

// Two seconds from the barrier of the bend after section `section` of the
// first course, the bike `speed` fast and turned 30 degrees into it; `key`
// 1 steers away from the barrier, -1 towards it.
Ride PressedAgainstTheBarrier(int section, float speed, int key)
{
    Ride ride;
    EXPECT_TRUE(SetUpComputerRace(0, 0, 1, 3, 1));
    g_StartSequenceState = 0;
    const TrackSection* sections = TrackSections();
    const int32_t *o = sections[section - 1].position, *p = sections[section].position,
                  *q = sections[section + 1].position;
    float along[3] = {float(q[0] - p[0]), 0, float(q[2] - p[2])};
    float before[3] = {float(p[0] - o[0]), 0, float(p[2] - o[2])};
    Normalise3InPlace(along);
    Normalise3InPlace(before);
    float outer[3] = {before[0] - along[0], 0, before[2] - along[2]};
    Normalise3InPlace(outer);
    const float a = 30.0f * float(M_PI) / 180.0f;
    float heading[3], at[3];
    for (int k = 0; k < 3; ++k) {
        heading[k] = along[k] * std::cos(a) + outer[k] * std::sin(a);
        at[k] = (p[k] + q[k]) / 2.0f + outer[k] * 1030.0f;
    }
    at[1] = p[1] + 50.0f;
    BikeRecord* bike = &g_Bikes[0];
    PlaceRider(bike, heading, at, 1);
    bike->started = 1;
    for (float* v : {bike->velocity, bike->frontVelocity, bike->backVelocity, bike->frontBodyVelocity,
                     bike->backBodyVelocity})
        for (int i = 0; i < 3; ++i)
            v[i] = heading[i] * speed;
    bike->revLevel = speed;
    float right[3];
    Cross3(bike->axis, bike->up, right);
    const int away = Dot3(right, outer) > 0.0f ? -1 : 1;
    OSContPad pad{};
    pad.button = static_cast<uint16_t>(kDefaultRiderControls.word[kControlThrottle]);
    int clear = 0;
    for (int k = 0; k < 2 * kSecond; ++k) {
        ++g_FrameCounter;
        ++g_RenderedFrames;
        pad.stickX = KeyStick(pad.stickX, away * key);
        RiderUpdate(&pad, 0, 0, pad.button, &kDefaultRiderControls, 1, 0);
        const int lane = bike->tracker.lane & 1;
        const float facing =
            std::acos(std::clamp(Dot3(bike->axis, bike->tracker.forward[lane]), -1.0f, 1.0f));
        ride.mostFacing = std::max(ride.mostFacing, facing * 180.0f / float(M_PI));
        const bool touching = AtBarrier(*bike);
        ride.contact += touching;
        clear = touching ? 0 : clear + 1;
        if (clear == kSecond && ride.freeFrom < 0)
            ride.freeFrom = k - kSecond + 1;
        if (k >= kSecond / 2)
            ride.leastSpeed = std::min(ride.leastSpeed, Len3(bike->frontVelocity));
    }
    return ride;
}

class BarrierRelease : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartRaceThreadForTest()); }

    TempDataDir dir_{testdata::BuildDataSet()};
};

// In the two bends of the first course, slow and at speed.
TEST_F(BarrierRelease, TheKeyAwayFreesTheBikeWithinASecondWithoutTurningItRound)
{
    for (int section : {25, 60}) {
        for (float speed : {5.0f, 20.0f}) {
            SCOPED_TRACE(testing::Message() << "section " << section << ", speed " << speed);
            const Ride ride = PressedAgainstTheBarrier(section, speed, 1);
            EXPECT_GE(ride.freeFrom, 0) << "still at the barrier";
            EXPECT_LE(ride.freeFrom, kSecond);
            EXPECT_LE(ride.mostFacing, 90.0f);
        }
    }
}

TEST_F(BarrierRelease, TheKeyTowardsTheBarrierSlidesTheBikeAlongIt)
{
    for (int section : {25, 60}) {
        for (float speed : {5.0f, 20.0f}) {
            SCOPED_TRACE(testing::Message() << "section " << section << ", speed " << speed);
            const Ride ride = PressedAgainstTheBarrier(section, speed, -1);
            EXPECT_GE(ride.contact, kSecond * 3 / 2);
            EXPECT_GT(ride.leastSpeed, 3.0f) << "held fast";
            EXPECT_LE(ride.mostFacing, 90.0f);
        }
    }
}

}  // namespace
