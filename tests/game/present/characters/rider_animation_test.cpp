/*
 * Drives SelectRiderAnimation and RiderCameraHeight through tables of bike states. The test
 * animation bank is installed through g_AnimationBank and g_AnimationBankSize, and the rider sound
 * hook is pointed at a recorder. Before each call the case sets the shared globals (start-sequence
 * state, frame counter, placed-start mode) and builds a fresh bike, then compares the chosen
 * animation, its time and the sounds asked for. The first test sets g_AnimationBank back to null
 * at its end, and the last check of the second test depends on running with no bank.
 */
#include "present/characters/rider_animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frontend/game_data.h"
#include "present/characters/skeletal_animation.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "tools/testdata/character_model.h"

namespace {

// Every wav id passed to the sound hook, in order; each case clears it before its call, so only
// that call's sounds are compared.
std::vector<int32_t> g_played;

// Installed as g_RiderSound so that each sound the selection requests is appended to g_played; the
// bike argument is ignored.
void Record(BikeRecord*, int32_t wav)
{
    g_played.push_back(wav);
}

// One row of the cascade table: the inputs set on the bike and globals, then the animation, time
// and sound list expected after one SelectRiderAnimation call.
struct AnimCase {
    const char* what;
    int32_t start;    // g_StartSequenceState
    float speed;      // forward speed
    int32_t contact;  // contact timer
    float boost;
    int32_t anim, time;
    int32_t wantAnim, wantTime;
    std::vector<int32_t> sounds;
};

// Lengths of the test bank: 16, 16, 12, 8, 16, 8, 24, 16 frames.
TEST(RiderAnimation, TheCascadeChoosesByStateSpeedContactAndTime)
{
    // Each row names the rule it checks; for example, "a loop is not cut short" keeps animation 7
    // at time 100, and only the row at time 4000 near that 16-frame loop's end switches to riding
    // at time 0.
    const AnimCase cases[] = {
        {"the start holds every rider waiting", 3, 30, 10, 0, 1, 500, 6, 0, {}},
        {"waiting keeps its time", 3, 0, 10, 0, 6, 100, 6, 164, {}},
        {"the first tick after the start resets", 0, 30, 10, 0, 6, 100, 1, 0, {}},
        {"a boost forces the fast animation", 0, 30, 10, 0.5f, 1, 300, 4, 0, {}},
        {"still below 0.75 stays at time 0", 0, 0.5f, 10, 0, 5, 0, 5, 0, {}},
        {"0.75 rides slowly", 0, 0.75f, 10, 0, 5, 0, 7, 0, {}},
        {"a loop is not cut short", 0, 12, 10, 0, 7, 100, 7, 196, {}},
        {"12 is the riding band, taken at the loop's end", 0, 12, 10, 0, 7, 4000, 1, 0, {39}},
        {"48 is the fast band, the time wrapped", 0, 48, 10, 0, 1, 4000, 4, 48, {39}},
        {"the half of a loop beats", 0, 30, 10, 0, 1, 2000, 1, 2090, {39}},
        {"backwards wraps below 0 to the end", 0, -10, 10, 0, 1, 10, 7, 4076, {39}},
        {"a landing goes straight to riding", 0, 30, 10, 0, 3, 100, 1, 0, {}},
        {"leaving the ground jumps with a voice", 0, 10, 0, 0, 1, 100, 2, 0, {44}},
        {"a jump runs out, then aims", 0, 10, 0, 0, 2, 3060, 0, 0, {}},
        {"a jump in the air goes on", 0, 10, 0, 0, 2, 100, 2, 120, {}},
        {"waiting in the air aims", 0, 10, 0, 0, 6, 100, 0, 0, {}},
        {"still in the air stays", 0, 10, 0, 0, 5, 100, 5, 164, {}},
    };
    std::vector<uint8_t> bank = testdata::BuildAnimationBank();
    // The vector must outlive every call below, because the global points into its storage.
    g_AnimationBank = bank.data();
    g_AnimationBankSize = static_cast<uint32_t>(bank.size());
    g_RiderSound = Record;
    ProfileRecord profile{};
    profile.bikeChoice = 13;  // character 0, whose jump voice is 44
    g_RacerProfiles[0] = &profile;
    // With the frame counter at 100 and lastCueTick 0, 100 ticks have passed since the last cue,
    // so voices are not held back by spacing.
    g_FrameCounter = 100;
    // 0 keeps placed-start silencing out of these cases.
    g_PlacedStartMode = 0;
    for (const AnimCase& c : cases) {
        auto bike = std::make_unique<BikeRecord>();
        bike->forwardSpeed = c.speed;
        bike->contactCounter = c.contact;
        bike->boostLevel = c.boost;
        bike->riderAnimation = c.anim;
        bike->riderAnimationTime = c.time;
        bike->lastCueTick = 0;
        g_StartSequenceState = c.start;
        g_played.clear();
        SelectRiderAnimation(bike.get());
        EXPECT_EQ(bike->riderAnimation, c.wantAnim) << c.what;
        EXPECT_EQ(bike->riderAnimationTime, c.wantTime) << c.what;
        EXPECT_EQ(g_played, c.sounds) << c.what;
    }
    // Clears the bank so later tests start without one.
    g_AnimationBank = nullptr;
}

TEST(RiderAnimation, JumpVoicesAreSpacedAndSilentOnPlacedStarts)
{
    g_RiderSound = Record;
    g_StartSequenceState = 0;
    // A riding bike with contactCounter left at 0 from value-initialisation is off the ground, so
    // every call must turn it into a jump; only the voice varies.
    auto jump = [](int32_t lastCue) {
        BikeRecord bike{};
        bike.riderAnimation = kRiderRiding;
        bike.forwardSpeed = 10;
        bike.lastCueTick = lastCue;
        g_played.clear();
        SelectRiderAnimation(&bike);
        EXPECT_EQ(bike.riderAnimation, kRiderJump);
        return g_played;
    };
    g_FrameCounter = 100;
    g_PlacedStartMode = 0;
    // 100 - 79 = 21 ticks since the last cue allows a voice, while 100 - 80 = 20 does not, so the
    // gap must exceed 20.
    EXPECT_EQ(jump(79).size(), 1u);
    EXPECT_EQ(jump(80).size(), 0u);
    g_PlacedStartMode = 1;
    // A placed start silences the voice even though 100 ticks have passed.
    EXPECT_EQ(jump(0).size(), 0u);
    g_PlacedStartMode = 0;
    // Without a bank every length is 0: the time stays 0 instead of dividing by it.
    BikeRecord still{};
    still.riderAnimation = kRiderStill;
    still.riderAnimationTime = 77;
    still.contactCounter = 0;
    SelectRiderAnimation(&still);
    EXPECT_EQ(still.riderAnimationTime, 0);
}

// The rows fit 100 + |speed| / 80 × sin(2π × time / (frames × 256)): a quarter of riding's 16 ×
// 256 = 4096 is 1024, giving 101 at speed 80, and three quarters at speed -40 gives 100 - 0.5.
TEST(RiderAnimation, TheCloseCameraBobsOncePerLoopWithTheSpeed)
{
    std::vector<uint8_t> bank = testdata::BuildAnimationBank();
    g_AnimationBank = bank.data();
    g_AnimationBankSize = static_cast<uint32_t>(bank.size());
    struct Height {
        int32_t anim, time;
        float speed, height;
    } cases[] = {
        {kRiderRiding, 0, 80.0f, 100.0f},       // 16 frames a loop
        {kRiderRiding, 1024, 80.0f, 101.0f},    // a quarter of the loop: the top
        {kRiderRiding, 3072, -40.0f, 99.5f},    // backwards bobs as much
        {kRiderWaiting, 1536, 160.0f, 102.0f},  // 24 frames: a quarter at 6
        {kRiderRiding, 1024, 0.0f, 100.0f},     // standing still
    };
    for (const Height& c : cases) {
        BikeRecord bike{};
        bike.riderAnimation = c.anim;
        bike.riderAnimationTime = c.time;
        bike.forwardSpeed = c.speed;
        EXPECT_NEAR(RiderCameraHeight(bike), c.height, 1e-4f) << c.anim << " " << c.time;
    }
    // Without a bank the eye holds still.
    g_AnimationBank = nullptr;
    BikeRecord bike{};
    // riderAnimation stays 0 from value-initialisation; a quarter-loop time at speed 80 would bob
    // if a bank were present.
    bike.riderAnimationTime = 1024;
    bike.forwardSpeed = 80.0f;
    EXPECT_FLOAT_EQ(RiderCameraHeight(bike), 100.0f);
}

}  // namespace
