/*
 * Tests race set-up against the fixture's data image: each test picks a race with ChooseRace,
 * calls RaceSetup and checks the globals it fills, such as the bike count, where the grid stands
 * against the start line, the route and mirror, the models shared or not, and the failure flags.
 * ChooseRace sets only the game-data fields it lists, so every other global a test reads is what
 * RaceSetup, or the test itself, leaves behind. The last tests call the start-sequence and
 * finish-order functions directly, with hand-set ticks and progress, to pin their timing and their
 * projected times.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/random.h"
#include "data/rom_image.h"
#include "present/characters/skeletal_animation.h"
#include "race/bike_chassis.h"
#include "race/bike_record.h"
#include "race/bike_types.h"
#include "race/cameras.h"
#include "race/cpu_riders.h"
#include "race/race_order.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "race/track_geometry.h"
#include "race/track_section.h"
#include "tests/game/race/race_setup_fixture.h"

namespace {

// Projects a bike's offset from the start line onto the line's direction or side vector, giving
// distances along and across the track.
float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST_F(RaceSetupTest, EveryBuiltTrackSetsUpEightRidersOnTheGrid)
{
    for (int32_t track = 0; track < kTracksWithFiles; ++track) {
        ChooseRace(track);
        RaceSetup();
        ASSERT_EQ(g_RaceSetupFailed, 0) << track;
        ASSERT_EQ(g_NumBikes, 8);
        EXPECT_EQ(g_FrameCounter, 0);
        EXPECT_EQ(g_StartSequenceState, 3);
        EXPECT_EQ(g_NumCameras, 1) << "the inset counts only while a camera event shows";
        EXPECT_EQ(g_BranchCount, 3u) << "the fork's branch records";
        EXPECT_EQ(g_Bikes[0].camera, &g_ViewCameras[0]) << "the view, not the inset";
        for (int32_t slot = 0; slot < 8; ++slot) {
            const BikeRecord& bike = g_Bikes[GridBike(slot)];
            ASSERT_NE(bike.model, nullptr);
            EXPECT_EQ(bike.raceState, kRaceStateComputer);
            EXPECT_GE(bike.bikeType - g_BikeTypeTable, kComputerKindBase);
            EXPECT_GE(bike.tracker.node[0], 0) << "slot " << slot << " is on the track";
            float offset[3];
            for (int k = 0; k < 3; ++k)
                offset[k] = bike.position[k] - g_StartLinePos[k];
            // The grid stands behind the line, so the projection on the direction is negative;
            // negated it must match the slot's grid distance within one unit, 1300 for slot 0.
            EXPECT_NEAR(-Dot(offset, g_StartLineDir), GridSlotDistance(slot), 1.0f) << track << " " << slot;
            // Odd slots stand 240 units to the positive side of the line and even slots 240 to the
            // negative side.
            EXPECT_NEAR(Dot(offset, g_StartLineSide), (slot & 1) ? 240.0f : -240.0f, 1.0f);
        }
    }
}

TEST_F(RaceSetupTest, VariantsChooseRouteAndMirror)
{
    const struct {
        int32_t variant;
        uint32_t mask;
        int32_t mirror;
    } cases[] = {{0, 1, 0}, {1, 2, 0}, {2, 4, 0}, {3, 1, 1}, {4, 2, 1}, {5, 4, 1}, {9, 1, 0}, {-1, 1, 0}};
    for (auto c : cases) {
        ChooseRace(3, c.variant);
        RaceSetup();
        EXPECT_EQ(g_RouteMask, c.mask) << c.variant;
        EXPECT_EQ(g_MirrorTrack, c.mirror) << c.variant;
        if (c.mirror) {
            // The first slot stands on the other side of the line.
            float offset[3];
            for (int k = 0; k < 3; ++k)
                offset[k] = g_Bikes[GridBike(0)].position[k] - g_StartLinePos[k];
            // Mirroring swaps the sides, so slot 0, at -240 on an unmirrored track, stands at
            // +240.
            EXPECT_NEAR(Dot(offset, g_StartLineSide), 240.0f, 1.0f);
        }
    }
}

TEST_F(RaceSetupTest, ArenaTracksAndBadCountsAreRefusedOrHeld)
{
    // Each of these tracks fails the set-up with no bikes, and the race is marked both over and
    // quit.
    for (int32_t track : {13, 18, 12, -1}) {
        ChooseRace(track);
        RaceSetup();
        EXPECT_EQ(g_RaceSetupFailed, 1) << track;
        EXPECT_EQ(g_NumBikes, 0);
        EXPECT_EQ(g_RaceOver, 1);
        EXPECT_EQ(g_RaceQuit, 1);
    }
    ChooseRace(0);
    // Counts past the limits are held, not refused: twelve bikes with nine humans set up as eight
    // bikes and four players, even with bike 0's old model cleared first.
    g_GameData.bikeCount = 12;
    g_HumanCount = 9;
    g_Bikes[0].model = nullptr;
    RaceSetup();
    EXPECT_EQ(g_RaceSetupFailed, 0);
    EXPECT_EQ(g_NumBikes, 8);
    EXPECT_EQ(g_NumPlayers, 4);
}

TEST_F(RaceSetupTest, BikesOfOneTypeShareOneModel)
{
    ChooseRace(0);
    for (ProfileRecord* profile : g_RacerProfiles)
        profile->bikeChoice = 4;
    g_RacerProfiles[7] = &g_GameData.spareProfile;
    // A choice outside the table falls back to the type at kComputerKindBase, which gives bike 7 a
    // different model.
    g_RacerProfiles[7]->bikeChoice = 99;  // outside the choices: bike 0
    RaceSetup();
    EXPECT_EQ(g_Bikes[0].model, g_Bikes[6].model);
    EXPECT_NE(g_Bikes[0].model, g_Bikes[7].model);
    EXPECT_EQ(g_Bikes[7].bikeType, &g_BikeTypeTable[kComputerKindBase]);
}

// A computer rider on a character choice (every slot takes its profile's
// choice in the demo) rides as a character: the animations are loaded for
// it, and its chassis has a length on the grid and on a placed start.
TEST_F(RaceSetupTest, ARiderCharacterInAnySlotLoadsTheAnimationsAndRidesAChassisOfLength)
{
    for (const int32_t mode : {kGameModeDemo, kGameModeArena}) {
        SCOPED_TRACE(mode);
        // Arenas and the animation bank are reset each pass, so the second mode has to load the
        // animations itself and cannot reuse the first pass's bank.
        InitArenas();
        g_AnimationBank = nullptr;
        ChooseRace(0, 0, mode);
        for (ProfileRecord* profile : g_RacerProfiles)
            profile->bikeChoice = 4;
        // Only slot 5 takes the character choice, so its model must differ from bike 4's.
        g_RacerProfiles[5]->bikeChoice = 13 + 2;
        RaceSetup();
        ASSERT_EQ(g_RaceSetupFailed, 0);
        EXPECT_NE(g_AnimationBank, nullptr);
        const BikeRecord& rider = g_Bikes[5];
        ASSERT_NE(rider.model, nullptr);
        EXPECT_NE(rider.model, g_Bikes[4].model) << "a character, not bike 4";
        EXPECT_GT(rider.wheelbase, 1.0f);
    }
}

// A placed start's bike rides the rider model of its slot, a file of the
// data image; where the slot names no file (the rider table as the original
// image left it, all zero) it rides its own bike model instead.
TEST_F(RaceSetupTest, APlacedStartsBikesRideTheirRiderModelsOrElseTheirBikeModels)
{
    RomFileRef built[kRiderModelSlots];
    // The built rider table is saved, run once as built and once all cleared, then put back so
    // later tests in the process see it intact.
    std::copy(std::begin(g_RiderModelRefs), std::end(g_RiderModelRefs), built);
    for (const int kind : {1, 0}) {
        for (int32_t slot = 0; slot < kRiderModelSlots; ++slot)
            g_RiderModelRefs[slot] = kind == 1 ? built[slot] : RomFileRef{};
        InitArenas();
        ChooseRace(0, 0, kGameModeArena);
        RaceSetup();
        ASSERT_EQ(g_RaceSetupFailed, 0) << kind;
        ASSERT_EQ(g_PlacedStartMode, 1);
        ASSERT_EQ(g_NumBikes, 8);
        for (int32_t i = 0; i < g_NumBikes; ++i) {
            EXPECT_NE(g_Bikes[i].model, nullptr) << kind << " bike " << i;
            EXPECT_EQ(g_BikeChassis[i].riderModel != nullptr, kind == 1) << kind << " bike " << i;
        }
    }
    std::copy(std::begin(built), std::end(built), g_RiderModelRefs);
}

class DamagedTrackTest : public RaceSetupTest {
protected:
    static testdata::DataSet Damaged()
    {
        testdata::DataSet set = testdata::BuildDataSet();
        // Two hundred filler bytes in place of the track file, which track 0 loads as the stderr
        // check shows.
        set.files["tracks/aqua1.pcb"] = std::vector<uint8_t>(200, 0x41);
        return set;
    }
    DamagedTrackTest() : RaceSetupTest(Damaged()) {}
};

TEST_F(DamagedTrackTest, ADamagedTrackFileAbandonsTheRaceWithNoBikeLeft)
{
    ChooseRace(0);
    // Stderr is captured so the message naming both the track and the file can be checked.
    testing::internal::CaptureStderr();
    RaceSetup();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("track 0"), std::string::npos) << said;
    EXPECT_NE(said.find("tracks/aqua1.pcb"), std::string::npos) << said;
    EXPECT_EQ(g_RaceSetupFailed, 1);
    EXPECT_EQ(g_NumBikes, 0);
    for (const BikeRecord& bike : g_Bikes)
        EXPECT_EQ(bike.model, nullptr);
    EXPECT_EQ(g_RaceOver, 1);
}

TEST(StartSequenceTest, LightFadeAndGridDistances)
{
    // Successive slots stand 485, 493 and 485 units further back.
    EXPECT_EQ(GridSlotDistance(0), 1300);
    EXPECT_EQ(GridSlotDistance(1), 1785);
    EXPECT_EQ(GridSlotDistance(2), 2278);
    EXPECT_EQ(GridSlotDistance(3), 2763);
    EXPECT_FLOAT_EQ(StartLightFade(480), 0.0f);
    // The fade runs linearly from 480 to 660: at 570, halfway, it is 0.5.
    EXPECT_FLOAT_EQ(StartLightFade(570), 0.5f);
    EXPECT_FLOAT_EQ(StartLightFade(660), 1.0f);
    EXPECT_EQ(StartLampBrightness(480), 64);
    EXPECT_EQ(StartLampBrightness(780), 0);
    EXPECT_EQ(StartLampBrightness(544), 252);
    EXPECT_EQ(StartLampBrightness(600), 0);
    // One lamp more at each call of the countdown.
    const struct {
        int32_t tick, lamp;
    } lamps[] = {{0, 0}, {539, 0}, {540, 1}, {599, 1}, {600, 2}, {659, 2}, {660, 3}, {5000, 3}};
    for (const auto& l : lamps)
        EXPECT_EQ(StartLampIndex(l.tick), l.lamp) << l.tick;
    // The idle flicker before the countdown leaves the race's random numbers
    // alone: the lamps are worked out with each view of each drawn frame.
    const RandomState before = g_RandomState;
    // Ticks 0 to 420 are the idle flicker: brightness stays in 0 to 23 and the random state is not
    // consumed.
    for (int32_t tick = 0; tick < 421; ++tick) {
        const int32_t b = StartLampBrightness(tick);
        EXPECT_TRUE(b >= 0 && b < 24) << tick;
    }
    EXPECT_EQ(g_RandomState.a, before.a);
    EXPECT_EQ(g_RandomState.b, before.b);
}

TEST_F(RaceSetupTest, CountdownStepsAtItsTicks)
{
    ChooseRace(1);
    RaceSetup();
    const struct {
        int32_t tick;
        int32_t step;
        int32_t state;
    } ticks[] = {{479, 0, 3}, {480, 1, 3}, {481, 1, 1}, {540, 2, 1}, {600, 3, 1}, {659, 3, 1}, {660, 4, 0}};
    for (auto t : ticks) {
        g_FrameCounter = t.tick;
        RunStartCountdown();
        EXPECT_EQ(g_CountdownStep, t.step) << t.tick;
        EXPECT_EQ(g_StartSequenceState, t.state) << t.tick;
    }
    EXPECT_FLOAT_EQ(g_LightFade, 1.0f);
}

TEST(FinishOrderTest, UnfinishedRidersGetProjectedTimesAndSortAfterFinishers)
{
    // This test sets the globals it needs by hand and clears every bike record itself rather than
    // using the fixture.
    g_NumBikes = 4;
    g_HumanCount = 1;
    g_GameMode = 0;
    g_RaceLaps = 2;
    g_PlacedStartMode = 0;
    for (BikeRecord& bike : g_Bikes)
        bike = BikeRecord{};
    g_FinishOrder = FinishOrder{};
    g_Bikes[2].computerDriven = 1;
    AppendFinishOrder(2, 900);
    g_Bikes[0].tracker.progress = 0x18000;  // a human: no time
    // At frame 1000, 340 ticks after the signal means the signal came at tick 660; half a lap in
    // 340 ticks projects 680 a lap.
    g_Bikes[1].tracker.progress = 0x18000;  // half a lap done 340 ticks after the start signal
    g_Bikes[1].raceState = kRaceStateComputer;
    g_Bikes[3].tracker.progress = 0x08000;  // not a lap yet: no time, no write before the table
    g_Bikes[3].raceState = kRaceStateComputer;
    g_FrameCounter = 1000;
    BuildFinishOrder();
    ASSERT_EQ(g_FinishOrder.count, 4);
    // Projected from the start signal, as a finished rider's time is: 680 a
    // lap, 1360 for the two.
    const FinishEntry want[] = {{2, 900}, {1, 1360}, {0, -1}, {3, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_FinishOrder.entry[i].bike, want[i].bike) << i;
        EXPECT_EQ(g_FinishOrder.entry[i].time, want[i].time) << i;
    }
    // The projection also fills every lap's time with the per-lap figure, 680 each.
    EXPECT_EQ(g_Bikes[1].lapTimes[0], 680);
    EXPECT_EQ(g_Bikes[1].lapTimes[1], 680);
}

}  // namespace
