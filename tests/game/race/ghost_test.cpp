// The time-trial ghost: what is recorded is what replays, stored records
// survive the trip through their big-endian form, and damaged ones are held
// to the buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/random.h"
#include "console/console_memory_setup.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "present/characters/skeletal_animation.h"
#include "race/bike_record.h"
#include "race/boot.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/ghost.h"
#include "race/ghost_internal.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/track_geometry.h"
#include "tests/data/data_dir.h"
#include "tests/game/race/race_thread_fixture.h"
#include "tools/testdata/character_model.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/ghost_file.h"

namespace {

// A mirrored built-in ghost negates the x fields of its packed samples; the
// most negative value has no opposite in its bits and becomes the largest
// positive one (a kept quirk), and the bits around the field stay.
TEST(GhostMirrorTest, NegatesAFieldAndHoldsItsMostNegativeValue)
{
    struct Case {
        int shift, width;
        int32_t value, negated;
    };
    const Case cases[] = {
        {22, 10, 5, -5},     {22, 10, -5, 5}, {22, 10, 0, 0},   {22, 10, 511, -511},
        {22, 10, -512, 511}, {11, 5, 3, -3},  {11, 5, -16, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const uint32_t mask = ((1u << c.width) - 1u) << c.shift;
        const uint32_t around = 0xA5A5A5A5u & ~mask;
        const uint32_t word = around | ((static_cast<uint32_t>(c.value) << c.shift) & mask);
        const uint32_t out = NegateField(word, c.shift, c.width);
        EXPECT_EQ(out & ~mask, around);
        const auto field =
            static_cast<int32_t>(((out & mask) >> c.shift) << (32 - c.width)) >> (32 - c.width);
        EXPECT_EQ(field, c.negated);
    }
}

class GhostRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConsoleMemorySetup(0x80000);
        InitArenas();
        g_GameMode = 1;
        g_SelectedTrack = 3;
        g_TrackVariant = 1;
        g_StoredGhost[0] = 255;
        g_NumBikes = 1;
        g_Bikes[0] = BikeRecord{};
        g_Bikes[0].tracker.node[0] = g_Bikes[0].tracker.node[1] = -1;
        g_FrameCounter = 0;
        SetupGhost();
        ASSERT_NE(g_GhostRecording, nullptr);
    }

    // Rides `ticks` ticks of lap `lap` along a winding path; the recorder's
    // position after each sample goes to `trail`.
    void RideLap(int32_t lap, int32_t ticks, std::vector<std::array<float, 3>>* trail = nullptr,
                 std::vector<std::array<float, 3>>* ghost = nullptr)
    {
        for (int32_t t = 0; t < ticks; ++t, ++g_FrameCounter) {
            float x = t * 37.3f, z = std::sin(t * 0.01f) * 4000.0f, y = t * 0.7f;
            float back[3] = {x, y, z}, front[3] = {x + 300.0f, y + 2.0f, z + 40.0f}, up[3] = {0, 1, 0};
            int32_t samples = g_GhostRecording->sampleCount;
            RecordGhostSample((lap << 16) | (t * 16), back, front, up);
            if (trail && g_GhostRecording->sampleCount != samples) {
                const float* p = g_GhostRecording->position;
                trail->push_back({p[0], p[1], p[2]});
            }
            if (ghost && g_GhostPlayback->active && g_GhostRecording->sampleCount != samples) {
                const float* p = g_GhostPlayback->position;
                ghost->push_back({p[0], p[1], p[2]});
            }
        }
    }

    // The lap just ridden took `time` ticks.
    void EndLap(int32_t time)
    {
        g_Bikes[0].lapStartTime = g_FrameCounter;
        g_Bikes[0].lastLapTime = time;
    }
};

TEST_F(GhostRecordTest, FirstLapBecomesTheGhostAndReplaysWhatWasRecorded)
{
    RideLap(0, 100);  // from the grid: not a timed lap
    g_Bikes[0].lapStartTime = g_FrameCounter;
    EXPECT_EQ(g_GhostPresent, 0);
    std::vector<std::array<float, 3>> recorded, replayed;
    RideLap(1, 1600, &recorded);
    EndLap(1600);
    RideLap(2, 1600, nullptr, &replayed);
    ASSERT_EQ(g_GhostPresent, 1);
    EXPECT_EQ(g_GhostPlayback->lapTime, 1600);
    EXPECT_EQ(g_GhostPlayback->sampleCount, 200);
    // The replay follows the recorder's own positions exactly: the motion is
    // packed before the recorder advances by it. It holds the pose of the
    // sample ahead, which the drawn pose reaches at that sample's tick, and
    // rests on the last one.
    ASSERT_EQ(replayed.size(), recorded.size());
    for (size_t i = 0; i < replayed.size(); ++i)
        EXPECT_EQ(replayed[i], recorded[std::min(i + 1, recorded.size() - 1)]) << "sample " << i;
    // And the recorder never strays far from the ridden path.
    float x = 199 * 8 * 37.3f + 150.0f;
    EXPECT_NEAR(recorded.back()[0], x, 16.0f);
}

TEST_F(GhostRecordTest, OnlyAFasterLapReplacesTheGhost)
{
    RideLap(0, 10);
    g_Bikes[0].lapStartTime = g_FrameCounter;
    RideLap(1, 800);
    EndLap(800);
    RideLap(2, 800);
    GhostRecord* ghost = g_GhostPlayback;
    EndLap(800);  // equal: kept
    RideLap(3, 700);
    EXPECT_EQ(g_GhostPlayback, ghost);
    EXPECT_EQ(g_GhostPlayback->lapTime, 800);
    EndLap(700);  // faster: replaces
    RideLap(4, 10);
    EXPECT_NE(g_GhostPlayback, ghost);
    EXPECT_EQ(g_GhostPlayback->lapTime, 700);
    EXPECT_EQ(g_GhostPlayback->active, 1);
    // A slow lap outlasts the faster ghost's replay; when it ends it is
    // slower still and leaves the ghost alone.
    ghost = g_GhostPlayback;
    RideLap(4, 1400);
    EndLap(1410);
    RideLap(5, 10);
    EXPECT_EQ(g_GhostPlayback, ghost);
    EXPECT_EQ(g_GhostPlayback->lapTime, 700);
}

TEST_F(GhostRecordTest, LongLapStopsSamplingAtTheBufferButStillCounts)
{
    RideLap(0, 10);
    g_Bikes[0].lapStartTime = g_FrameCounter;
    RideLap(1, 6000);
    EXPECT_EQ(g_GhostRecording->sampleCount, kGhostMaxSamples);
    EndLap(6000);
    RideLap(2, 8);
    EXPECT_EQ(g_GhostPlayback->lapTime, 6000);
}

TEST_F(GhostRecordTest, StoredRecordRoundTripsAndDamageIsHeld)
{
    RideLap(0, 10);
    g_Bikes[0].lapStartTime = g_FrameCounter;
    RideLap(1, 400);
    EndLap(400);
    RideLap(2, 8);
    GhostRecord native = *g_GhostPlayback;
    GhostRecord stored = native;
    UnswapGhostRecord(&stored);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&stored);
    EXPECT_EQ(bytes[8] << 24 | bytes[9] << 16 | bytes[10] << 8 | bytes[11], native.sampleCount);
    GhostRecord back = stored;
    ASSERT_EQ(SwapGhostRecord(&back), 1);
    EXPECT_EQ(std::memcmp(&back, &native, sizeof back), 0);

    struct Case {
        const char* what;
        uint32_t count;     // stored count
        int16_t node;       // stored tracker index
        int32_t usable;     // what the swap reports
        int32_t heldCount;  // count after the swap
    };
    const Case cases[] = {
        {"huge count", 100000, -1, 1, kGhostMaxSamples},
        {"negative count", 0xFFFFFFFF, -1, 1, 0},
        {"index outside the track", 50, 4000, 0, 50},
    };
    for (const Case& c : cases) {
        GhostRecord damaged = native;
        damaged.sampleCount = static_cast<int32_t>(c.count);
        damaged.tracker.node[0] = c.node;
        UnswapGhostRecord(&damaged);
        uint8_t* b = reinterpret_cast<uint8_t*>(&damaged);
        for (int k = 0; k < 4; ++k)
            b[8 + k] = static_cast<uint8_t>(c.count >> (24 - 8 * k));
        EXPECT_EQ(SwapGhostRecord(&damaged), c.usable) << c.what;
        EXPECT_EQ(damaged.sampleCount, c.heldCount) << c.what;
    }
}

// A time trial through the race thread: the first run keeps its best lap,
// the next run on the same course replays it.
using GhostRaceTest = RaceThreadTest;

TEST_F(GhostRaceTest, KeptLapRacesAsTheGhostNextTime)
{
    StartRace(1, 0, 1);
    ASSERT_EQ(g_RaceSetupFailed, 0);
    EXPECT_EQ(g_GhostPresent, 0);
    EXPECT_EQ(KeepNewGhost(), 0);  // no lap replayed yet: nothing to keep
    ASSERT_TRUE(RunToLap(2));
    ASSERT_TRUE(RunToLap(3));
    // The recording sees a lap end at its next sample, up to 8 ticks on.
    for (int32_t tick = 0; tick < 16; ++tick)
        Tick(tick);
    ASSERT_EQ(g_GhostPresent, 1);
    int32_t lapTime = g_GhostPlayback->lapTime;
    EXPECT_EQ(lapTime, g_Bikes[0].bestLap);
    int32_t diff = 0;
    EXPECT_EQ(GetGhostTimeDiff(&diff), 1);
    EXPECT_LT(std::abs(diff), lapTime);

    HandleHeapInit();  // after the race's own arena use
    uint16_t handle = KeepNewGhost();
    ASSERT_NE(handle, 0);
    std::memcpy(g_StoredGhost, HandleToPointer(handle), kGhostRecordSize);
    HandleFree(handle);

    // As at the first race of a run, no track is loaded before the set-up:
    // the kept ghost's places are checked against the track it races on.
    g_Track = nullptr;
    StartRace(1, 0, 1);
    ASSERT_EQ(g_GhostPresent, 1);
    EXPECT_EQ(g_GhostPlayback->lapTime, lapTime);
    ASSERT_TRUE(RunToLap(2));
    // The same computer rider on the same course: the ghost is drawn where
    // the rider rides, tick by tick, not trailing it (eight ticks behind at
    // racing speed is where the chase camera rides, and a ghost there hides
    // the view).
    const BikeRecord& bike = g_Bikes[0];
    float farthest = 0;
    GhostDrawInfo info{};
    for (int32_t tick = 0; tick < 400; ++tick) {
        Tick(tick);
        if (tick % 2 == 1 || tick < 40)
            continue;
        ASSERT_EQ(GetGhostDrawInfo(&info), 1) << tick;
        const float middle[3] = {(bike.backPoint[0] + bike.frontPoint[0]) * 0.5f,
                                 (bike.backPoint[1] + bike.frontPoint[1]) * 0.5f,
                                 (bike.backPoint[2] + bike.frontPoint[2]) * 0.5f};
        float d2 = 0;
        for (int k = 0; k < 3; ++k)
            d2 += (info.position[k] - middle[k]) * (info.position[k] - middle[k]);
        farthest = std::max(farthest, std::sqrt(d2));
    }
    EXPECT_LT(farthest, 60.0f);
    int32_t progress = 0;
    EXPECT_EQ(GetGhostProgress(&progress), 1);
    // A kept ghost carries no lap count, only its place within the lap.
    EXPECT_LT(std::abs((progress & 0xFFFF) - (bike.tracker.progress & 0xFFFF)), 0x2000);
}

// A ghost of a rider character rides animation 0, one frame a tick round
// its loop.
TEST(GhostCharacterTest, IsPosedAtAnimation0AtTheTickRoundItsLength)
{
    std::vector<uint8_t> bank = testdata::BuildAnimationBank();
    g_AnimationBank = bank.data();
    g_AnimationBankSize = static_cast<uint32_t>(bank.size());
    const uint32_t length = GetAnimationLength(0);
    ASSERT_GT(length, 2u);
    const struct {
        uint32_t tick;
        int32_t frame;
    } cases[] = {
        {0, 0}, {1, 1}, {length - 1, static_cast<int32_t>(length) - 1}, {length, 0}, {2 * length + 3, 3}};
    for (auto c : cases) {
        GhostCharacterPose pose = GhostCharacterPoseAt(c.tick);
        EXPECT_EQ(pose.animation, 0) << c.tick;
        EXPECT_EQ(pose.time, c.frame * 256) << c.tick;
    }
    g_AnimationBank = nullptr;
}

TEST_F(GhostRaceTest, BuiltInGhostRidesTheCourseAndFollowsItsMirror)
{
    g_RecordIsGhost = 1;
    float startX[2] = {};
    for (int32_t variant : {0, 3}) {
        StartRace(1, 2, 1);
        g_TrackVariant = variant;  // set up again on the mirrored course
        Send(kMsgSetUp);
        ASSERT_EQ(g_RaceSetupFailed, 0);
        ASSERT_EQ(g_GhostPresent, 1) << variant;
        EXPECT_EQ(g_GhostRiderCharacter, -1);
        EXPECT_EQ(g_GhostPlayback->lapTime, testdata::BuiltInGhostLapTime(2));
        startX[variant / 3] = g_GhostPlayback->startPosition[0];
        ASSERT_TRUE(RunToLap(2));
        // Round the lap it stays on the course, beside the rider's own line.
        int32_t last = -1;
        int32_t forward = 0;
        for (int32_t tick = 0; tick < 1200; ++tick) {
            Tick(tick);
            GhostDrawInfo info{};
            int32_t progress = 0;
            if (tick % 2 == 1 || GetGhostDrawInfo(&info) == 0 || GetGhostProgress(&progress) == 0)
                continue;
            EXPECT_GT(info.position[1], -50.0f) << tick;
            EXPECT_LT(info.position[1], 200.0f) << tick;
            if (last >= 0 && (progress & 0xFFFF) > last)
                ++forward;
            last = progress & 0xFFFF;
        }
        EXPECT_GT(forward, 500) << variant;
    }
    EXPECT_FLOAT_EQ(startX[1], -startX[0]);
    EXPECT_NE(startX[0], 0.0f);
    g_RecordIsGhost = 0;
}

}  // namespace
