#include "race/bike_restart.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/collision_mesh.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"
#include "race/track_geometry.h"
#include "race/track_section.h"
#include "tests/game/race/race_setup_fixture.h"
#include "tools/testdata/track_file.h"

namespace {

constexpr uint32_t kHoverCheat = 0x400;

float Distance(const float a[3], const float b[3])
{
    float d = 0;
    for (int k = 0; k < 3; ++k)
        d += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(d);
}

class BikeRestartTest : public RaceSetupTest {
protected:
    void SetUp() override
    {
        RaceSetupTest::SetUp();
        ChooseRace(2);
        g_RaceCheatFlags = kHoverCheat;
        RaceSetup();
        ASSERT_EQ(g_RaceSetupFailed, 0);
        ASSERT_NE(g_BikeRestartStates, nullptr);
    }
    void TearDown() override { g_RaceCheatFlags = 0; }
};

TEST_F(BikeRestartTest, EveryBikeHasAStateOnlyInARaceWithTheCheat)
{
    const BikeRecord& bike = g_Bikes[3];
    const BikeRestartState* s = RestartStateOf(&bike);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->position[0], bike.position[0]);
    EXPECT_EQ(s->tracker.node[0], bike.tracker.node[0]);
    EXPECT_EQ(s->velocity[0], 0.0f);

    g_RaceCheatFlags = 0;
    RaceSetup();
    EXPECT_EQ(RestartStateOf(&bike), nullptr);
}

TEST_F(BikeRestartTest, ARestoreFromRestHasNoSpeedAndWheelsAWheelbaseApart)
{
    BikeRecord& bike = g_Bikes[1];
    BikeRestartState* s = RestartStateOf(&bike);
    s->forward[0] = 0.6f;
    s->forward[1] = 0.0f;
    s->forward[2] = 0.8f;
    bike.speed = bike.forwardSpeed = 55.0f;
    RestoreBikeRestartState(s, &bike);
    EXPECT_EQ(bike.speed, 0.0f);
    EXPECT_EQ(bike.forwardSpeed, 0.0f);
    EXPECT_NEAR(Distance(bike.frontPoint, bike.backPoint), 128.0f, 1e-3);
    EXPECT_NEAR(bike.frontPoint[0] - bike.backPoint[0], 128.0f * 0.6f, 1e-3);
    EXPECT_EQ(bike.frontHit.topType, -1);
}

TEST_F(BikeRestartTest, TheWorldMovesAStateOnlyUnderTheCheatsConditions)
{
    BikeRecord& bike = g_Bikes[2];
    BikeRestartState* s = RestartStateOf(&bike);
    s->velocity[0] = 10.0f;
    ScaleBikeRestartVelocity(&bike, 0.5f, 1);
    EXPECT_FLOAT_EQ(s->velocity[0], 5.0f);
    ScaleBikeRestartVelocity(&bike, 1.0f, 0);
    EXPECT_FLOAT_EQ(s->velocity[0], 4.0f);
    s->velocity[0] = 0.0f;
    ScaleBikeRestartVelocity(&bike, 1.0f, 0);
    EXPECT_EQ(s->velocity[0], 0.0f) << "a stopped state stays finite and stopped";

    const struct {
        const char* what;
        uint32_t cheats;
        int32_t placed;
        int32_t mode;
        int32_t player;
    } refused[] = {{"no cheat", 0, 0, 0, 2},
                   {"placed start", kHoverCheat, 1, 0, 2},
                   {"challenge, not player 0", kHoverCheat, 0, 2, 2}};
    for (auto c : refused) {
        g_RaceCheatFlags = c.cheats;
        g_PlacedStartMode = c.placed;
        g_GameMode = c.mode;
        bike.playerIndex = c.player;
        s->velocity[0] = 10.0f;
        float before = bike.position[0];
        ScaleBikeRestartVelocity(&bike, 0.5f, 1);
        bike.position[0] += 100.0f;
        SnapBikeToTrack(&bike);
        EXPECT_EQ(s->velocity[0], 10.0f) << c.what;
        EXPECT_EQ(s->position[0], before) << c.what;
        bike.position[0] = before;
    }
}

TEST_F(BikeRestartTest, RespawnLandsOnTheFirstRespawnPointAfterTheMarker)
{
    BikeRecord& bike = g_Bikes[0];
    bike.tracker.marker = 30;
    RespawnAtMarker(&bike);
    EXPECT_EQ(bike.tracker.node[0], 32);
    EXPECT_EQ(bike.tracker.node[1], -1);
    const BikeRestartState* s = RestartStateOf(&bike);
    const TrackSection& section = TrackSections()[32];
    EXPECT_NEAR(s->position[0], static_cast<float>(section.position[0]), 1.0f);
    EXPECT_GT(s->position[1], static_cast<float>(section.position[1]));
    EXPECT_EQ(s->velocity[2], 0.0f);

    // From the lap's last respawn point, the last section before the line,
    // the walk goes on over the start line.
    bike.tracker.marker = 70;
    RespawnAtMarker(&bike);
    EXPECT_EQ(bike.tracker.node[0], 12);
}

// A course with no respawn point at all: the walk goes once round and the
// bike goes back to the section it started from.
TEST_F(BikeRestartTest, WithoutARespawnPointTheBikeGoesBackWhereTheWalkStarted)
{
    TrackSection* sections = TrackSections();
    for (uint32_t i = 0; i < TrackSectionCount(); ++i)
        sections[i].flags &= static_cast<uint16_t>(~(1u << 1));
    BikeRecord& bike = g_Bikes[0];
    bike.tracker.marker = 30;
    ASSERT_TRUE(RespawnAtMarker(&bike));
    EXPECT_EQ(bike.tracker.node[0], 30);
    EXPECT_NEAR(RestartStateOf(&bike)->position[0], static_cast<float>(sections[30].position[0]), 1.0f);
}

}  // namespace

namespace {

// A human rider on the hover ride, past the start: bike 0 on track 2.
class HoverTest : public BikeRestartTest {
protected:
    void SetUp() override
    {
        BikeRestartTest::SetUp();
        g_NumPlayers = 1;
        g_Bikes[0].raceState = kRaceStateHuman;
        g_StartSequenceState = 0;
        g_FrameCounter = 700;
    }

    static void Ride(const OSContPad& pad, int32_t ticks)
    {
        for (int32_t t = 0; t < ticks; ++t, ++g_FrameCounter)
            RiderAltUpdate(&pad, 0, 0, pad.button, &g_RiderControlMaps[0], t & 1);
    }
};

TEST_F(HoverTest, ASkipPressEarlyInTheStartSequenceAsksForTheEarlyStart)
{
    g_RiderControlMaps[0] = kDefaultRiderControls;
    OSContPad skip{};
    skip.button = static_cast<uint16_t>(kDefaultRiderControls.word[kControlSkip]);
    g_StartSequenceState = 1;
    for (auto [tick, request] : {std::pair{400, 4}, std::pair{430, 0}}) {
        g_IntroSkip = 0;
        g_FrameCounter = tick;
        RiderAltUpdate(&skip, 0, 0, 0, &g_RiderControlMaps[0], 1);
        EXPECT_EQ(g_IntroSkip, request) << "at tick " << tick;
    }
    g_StartSequenceState = 0;
    g_IntroSkip = 0;
}

// On a track 10 whose table ends before section 774 (the test data's own),
// the window leaves the lost bike at the respawn point the walk found.
TEST_F(BikeRestartTest, AShortTrack10KeepsTheRespawnPointInsideTheWindow)
{
    ChooseRace(10, 0);
    g_RaceCheatFlags = kHoverCheat;
    RaceSetup();
    ASSERT_EQ(g_RaceSetupFailed, 0);
    ASSERT_LT(TrackSectionCount(), 775u);
    BikeRecord& bike = g_Bikes[0];
    bike.tracker.marker = 30;
    bike.tracker.progress = (1 << 16) | 5000;
    RespawnAtMarker(&bike);
    EXPECT_EQ(bike.tracker.node[0], 32);
}

// Track 10 with a section 774 in its table: the lap window of the course
// puts a lost bike back there instead of at the next respawn point.
testdata::DataSet WithSection774()
{
    testdata::DataSet set = testdata::BuildDataSet();
    set.files[std::string("tracks/") + testdata::kTrackNames[10] + ".pcb"] =
        testdata::BuildSampleTrackFile(10, 774);
    return set;
}

class LapWindowRespawnTest : public RaceSetupTest {
protected:
    LapWindowRespawnTest() : RaceSetupTest(WithSection774()) {}
    void SetUp() override
    {
        RaceSetupTest::SetUp();
        ChooseRace(10, 0);
        g_RaceCheatFlags = kHoverCheat;
        RaceSetup();
        ASSERT_EQ(g_RaceSetupFailed, 0);
        ASSERT_GT(TrackSectionCount(), 774u);
        g_NumPlayers = 1;
        g_Bikes[0].raceState = kRaceStateHuman;
        g_StartSequenceState = 0;
        g_FrameCounter = 700;
        g_RiderControlMaps[0] = kDefaultRiderControls;
    }
    void TearDown() override { g_RaceCheatFlags = 0; }
};

TEST_F(LapWindowRespawnTest, ALostHoverBikeInsideTheWindowIsPutBackAtSection774)
{
    const struct {
        int32_t within;  // the progress's low 16 bits when the bike is lost
        int32_t section;
    } cases[] = {{999, 32}, {1000, 774}, {5000, 774}, {13300, 774}, {13301, 32}};
    BikeRecord& bike = g_Bikes[0];
    BikeRestartState* s = RestartStateOf(&bike);
    for (auto c : cases) {
        bike.tracker.marker = 30;
        bike.tracker.progress = (1 << 16) | c.within;
        s->tracker = bike.tracker;
        s->position[1] += 5000.0f;
        OSContPad idle{};
        RiderAltUpdate(&idle, 0, 0, 0, &g_RiderControlMaps[0], 1);
        EXPECT_EQ(bike.tracker.node[0], c.section) << "progress within the lap " << c.within;
        const TrackSection& at = TrackSections()[c.section];
        EXPECT_NEAR(bike.position[0], static_cast<float>(at.position[0]), 200.0f) << c.within;
        EXPECT_NEAR(bike.position[2], static_cast<float>(at.position[2]), 200.0f) << c.within;
        // Put back facing the course, and the forward axis's copy (what the
        // wrong-way warning and the launches read) says so too.
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(bike.forward[k], bike.axis[k]) << c.within;
        EXPECT_GT(Dot3(bike.forward, bike.tracker.forward[0]), 0.9f) << c.within;
    }
}

// Flown far off the course, the bike's tracker has lost both lanes and
// holds no marker: the bike is put back once, at the respawn point after the
// section nearest it, and rides on from there.
TEST_F(HoverTest, ABikeWhoseTrackerHoldsNoSectionIsPutBackOnceAfterTheNearestSection)
{
    g_RiderControlMaps[0] = kDefaultRiderControls;
    BikeRecord& bike = g_Bikes[0];
    BikeRestartState* s = RestartStateOf(&bike);
    const TrackSection* sections = TrackSections();
    const TrackSection& near = sections[20];
    for (TrackTracker* t : {&bike.tracker, &s->tracker}) {
        t->marker = -1;
        t->node[0] = t->node[1] = -1;
        for (int k = 0; k < 3; ++k)
            t->centre[0][k] = t->centre[1][k] = 0.0f;
    }
    // 5,000 above section 20, far from the stale centre point.
    for (int k = 0; k < 3; ++k)
        s->position[k] = static_cast<float>(near.position[k]);
    s->position[1] += 5000.0f;
    OSContPad throttle{};
    throttle.button = static_cast<uint16_t>(kDefaultRiderControls.word[kControlThrottle]);
    Ride(throttle, 1);
    ASSERT_EQ(bike.tracker.node[0], 32) << "the respawn point after section 20";
    const TrackSection& back = sections[32];
    EXPECT_NEAR(bike.position[0], static_cast<float>(back.position[0]), 200.0f);
    EXPECT_NEAR(bike.position[2], static_cast<float>(back.position[2]), 200.0f);
    // Put back once: with the throttle held it gathers speed from there
    // rather than being stopped at the respawn point tick after tick.
    Ride(throttle, 40);
    EXPECT_GT(bike.forwardSpeed, 10.0f);
    float away = 0;
    for (int k = 0; k < 3; ++k)
        away += (bike.position[k] - static_cast<float>(back.position[k])) *
                (bike.position[k] - static_cast<float>(back.position[k]));
    EXPECT_GT(std::sqrt(away), 300.0f);
    EXPECT_GE(bike.tracker.node[0], 0);
}

// A lost bike on a course whose sections are gone has nowhere to go: it is
// left as it is, with no flash, no respawn sound and no line in the log.
TEST_F(HoverTest, ALostBikeWithNoSectionToGoBackToIsLeftAlone)
{
    static int32_t respawnSounds;
    respawnSounds = 0;
    const RiderServices saved = g_RiderServices;
    g_RiderServices.soundPlay = [](int32_t wav, float, int32_t, int32_t, int32_t) -> uint32_t {
        respawnSounds += wav == 9;
        return 0;
    };
    g_RiderControlMaps[0] = kDefaultRiderControls;
    BikeRecord& bike = g_Bikes[0];
    RestartStateOf(&bike)->position[1] += 5000.0f;
    const uint32_t count = g_Track->mesh->sectionCount;
    g_Track->mesh->sectionCount = 0;
    bike.viewFlashStrength = 0.0f;
    Ride(OSContPad{}, 3);
    g_Track->mesh->sectionCount = count;
    g_RiderServices = saved;
    EXPECT_EQ(respawnSounds, 0);
    EXPECT_EQ(bike.viewFlashStrength, 0.0f);
}

TEST_F(HoverTest, AnIdleBikeHoversOverTheFloorAndAThrottledOneGoesWhereItFaces)
{
    g_RiderControlMaps[0] = kDefaultRiderControls;
    BikeRecord& bike = g_Bikes[0];
    Ride(OSContPad{}, 200);
    EXPECT_GT(bike.position[1], 0.0f);
    EXPECT_LT(bike.position[1], 512.0f);
    EXPECT_LT(bike.speed, 1.0f);
    EXPECT_NEAR(Distance(bike.frontPoint, bike.backPoint), 128.0f, 1e-2);

    float start[3] = {bike.position[0], bike.position[1], bike.position[2]};
    float facing[3] = {bike.axis[0], bike.axis[1], bike.axis[2]};
    OSContPad throttle{};
    throttle.button = static_cast<uint16_t>(kDefaultRiderControls.word[kControlThrottle]);
    Ride(throttle, 60);
    EXPECT_GT(bike.forwardSpeed, 20.0f);
    float moved = 0;
    for (int k = 0; k < 3; ++k)
        moved += (bike.position[k] - start[k]) * facing[k];
    EXPECT_GT(moved, 500.0f);
    for (float c : bike.position)
        EXPECT_TRUE(std::isfinite(c));
}

}  // namespace
