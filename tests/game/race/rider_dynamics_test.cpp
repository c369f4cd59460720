#include "race/rider_dynamics.h"

#include <algorithm>
#include <cmath>

#include "frontend/game_data.h"
#include "race/bike_handling.h"
#include "race/bike_types.h"
#include "race/collision_mesh.h"
#include "race/rider_dynamics_internal.h"
#include "race/vec3.h"
#include "tests/game/race/rider_fixture.h"

namespace rider_test {
namespace {

TEST(RiderRules, CountdownRevsClimbAndCloseOnTheTopWithoutPassingIt)
{
    struct {
        float rev;
        bool throttle;
        float next;
    } cases[] = {
        {0.0f, true, 2.0f},      {100.0f, true, 102.0f}, {107.5f, true, 109.5f}, {108.0f, true, 108.2f},
        {109.5f, true, 109.55f}, {115.0f, true, 115.0f}, {5.0f, false, 4.0f},    {1.5f, false, 0.5f},
        {1.0f, false, 0.9f},     {-2.0f, false, -2.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CountdownRev(c.rev, c.throttle), c.next) << c.rev << (c.throttle ? " throttle" : "");
    float rev = 0.0f;
    for (int tick = 0; tick < 400; ++tick)
        rev = CountdownRev(rev, true);
    EXPECT_LE(rev, 110.0f);
    EXPECT_GT(rev, 109.99f);
}

TEST(RiderRules, StrongGravityIsLimitedBySpeed)
{
    struct {
        float strength, speed, felt;
    } cases[] = {
        {1.0f, 0, 0.7f},  {1.0f, 20, 0.7f}, {1.0f, 35, 0.85f},
        {1.0f, 50, 1.0f}, {1.0f, 80, 1.0f}, {0.5f, 0, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(LimitedGravity(c.strength, c.speed), c.felt) << c.strength << " at " << c.speed;
}

// The first state pair from (1, 1) up whose next Random(70) is below `below`,
// or at least `atLeast`.
RandomState SeedFor(int below, int atLeast)
{
    for (uint16_t a = 1;; ++a) {
        g_RandomState = {a, 1};
        int16_t draw = Random(70);
        if (draw < below || draw >= atLeast)
            return {a, 1};
    }
}

TEST_F(RiderTest, AComputerRiderLaunchesAtARandomRevAndAnOverRevvedStartGetsNoSpeed)
{
    LoadRing();
    OSContPad idle{};
    struct {
        RandomState seed;
        bool launched;
    } cases[] = {{SeedFor(20, 70), true}, {SeedFor(0, 50), false}};
    for (const auto& c : cases) {
        BikeRecord* cpu = Place(0, 10.0f);
        g_RandomState = c.seed;
        float rev = 50.0f + Random(70);
        g_RandomState = c.seed;
        RiderUpdate(&idle, 0, 0, 0, &kDefaultRiderControls, 1, 0);
        EXPECT_EQ(cpu->started, 1);
        if (c.launched)
            EXPECT_NEAR(Len3(cpu->velocity), rev / 3.0f, 1.0f) << rev;
        else
            EXPECT_LT(Len3(cpu->velocity), 1.0f) << rev;
    }
    BikeRecord* human = Place(1, 20.0f, 0.0f, kRaceStateHuman);
    human->revLevel = 95.0f;  // a human keeps the rev of the countdown
    RiderUpdate(&idle, 1, 1, 0, &kDefaultRiderControls, 1, 0);
    EXPECT_NEAR(Len3(human->velocity), 95.0f / 3.0f, 1.0f);
}

// A stick pushed right turns the bike and leans its rider towards the side
// axis (forward x up), the way the picture shows as right; left the other way.
TEST_F(RiderTest, TheStickTurnsAndLeansTheBikeTheWayItIsPushed)
{
    LoadRing();
    for (int stick : {70, -70}) {
        BikeRecord* bike = Place(0, 0.0f, 0.0f, kRaceStateHuman);
        bike->started = 1;
        const float up[3] = {0.0f, 1.0f, 0.0f};
        float forward[3], side[3];
        Copy3(bike->axis, forward);
        Cross3(forward, up, side);
        OSContPad pad{};
        pad.button = static_cast<uint16_t>(kDefaultRiderControls.word[kControlThrottle]);
        pad.stickX = static_cast<int8_t>(stick);
        for (int k = 0; k < 20; ++k)
            RiderUpdate(&pad, 0, 0, 0, &kDefaultRiderControls, 1, 0);
        const float sign = stick > 0 ? 1.0f : -1.0f;
        EXPECT_GT(sign * Dot3(bike->axis, side), 0.05f) << "stick " << stick;
        EXPECT_GT(sign * Dot3(bike->up, side), 0.05f) << "stick " << stick;
    }
}

// The keyboard's stick on the fixed clock: a held key steps it by 10 a pass
// up to full lock, a released one lets it fall back by 27 a pass.
int8_t KeyStick(int8_t stick, bool held)
{
    return static_cast<int8_t>(held ? std::min(stick + 10, 70) : std::max(stick - 27, 0));
}

// The first bike ridden from a steady speed with the throttle held and the
// steering key held for a second (60 ticks, a tick a pass), then let go for
// a second. At racing speed it turns on a radius a little tighter than the
// courses' bends (4,000), so two firm presses take a bend without throwing
// the bike against its inner barrier; at a crawl it comes round slowly
// enough to be stopped before it faces the wrong way, and once the key is
// let go it stops turning at any speed.
TEST_F(RiderTest, AHeldSteeringKeyTurnsOnARadiusNearTheBendsAndStopsWhenLetGo)
{
    LoadRing();
    InstallBikeTypes();
    struct {
        float speed;
        float leastRadius, mostRadius;    // over the second held
        float leastDegrees, mostDegrees;  // turned in it
    } cases[] = {
        {8.0f, 0.0f, 1500.0f, 30.0f, 65.0f},
        {30.0f, 1500.0f, 3500.0f, 30.0f, 65.0f},
        {45.0f, 2000.0f, 3500.0f, 30.0f, 65.0f},
        {60.0f, 2500.0f, 4000.0f, 30.0f, 65.0f},
    };
    for (const auto& c : cases) {
        for (BikeRecord& b : g_Bikes)
            b = BikeRecord{};
        g_NumBikes = 0;
        BikeRecord* bike = Place(0, 0.0f, -8000.0f, kRaceStateHuman);
        bike->bikeType = g_BikeTypes[0];
        bike->started = 1;
        for (float* v : {bike->velocity, bike->frontVelocity, bike->backVelocity, bike->frontBodyVelocity,
                         bike->backBodyVelocity})
            for (int i = 0; i < 3; ++i)
                v[i] = bike->axis[i] * c.speed;
        bike->revLevel = c.speed;
        OSContPad pad{};
        pad.button = static_cast<uint16_t>(kDefaultRiderControls.word[kControlThrottle]);
        float heading[3], from[3];
        Copy3(bike->axis, heading);
        Copy3(bike->position, from);
        float ridden = 0.0f, held = 0.0f, letGo = 0.0f;
        for (int k = 0; k < 120; ++k) {
            pad.stickX = KeyStick(pad.stickX, k < 60);
            RiderUpdate(&pad, 0, 0, pad.button, &kDefaultRiderControls, 1, 0);
            float step[3];
            Sub3(bike->position, from, step);
            ridden += k < 60 ? Len3(step) : 0.0f;
            Copy3(bike->position, from);
            const float turned = std::acos(std::clamp(Dot3(heading, bike->axis), -1.0f, 1.0f));
            (k < 60 ? held : letGo) = turned;
        }
        const float radius = ridden / held;
        const float degrees = held * 180.0f / M_PI;
        const float after = (letGo - held) * 180.0f / M_PI;
        SCOPED_TRACE("from " + std::to_string(c.speed) + ": radius " + std::to_string(radius) + ", " +
                     std::to_string(degrees) + " degrees held, " + std::to_string(after) + " after");
        EXPECT_GE(radius, c.leastRadius);
        EXPECT_LE(radius, c.mostRadius);
        EXPECT_GE(degrees, c.leastDegrees);
        EXPECT_LE(degrees, c.mostDegrees);
        EXPECT_LE(after, 10.0f);
    }
}

// A braked bike rolling slowly backwards on a heavy surface (the barriers'
// drag): whatever the drag, its motion along its axis dies away and never
// turns round and grows.
TEST_F(RiderTest, AHeavyDragStopsABikeRollingBackwardsWithoutSwingingIt)
{
    constexpr int kHeavy = 4;
    const float saved = g_RideTables.surfaceDrag[kHeavy];
    LoadRing(kHeavy);
    for (float drag : {1.0f, 4.0f, 16.0f}) {
        SCOPED_TRACE(drag);
        g_RideTables.surfaceDrag[kHeavy] = drag;
        for (BikeRecord& b : g_Bikes)
            b = BikeRecord{};
        g_NumBikes = 0;
        BikeRecord* bike = Place(0, 0.0f, 0.0f, kRaceStateHuman);
        bike->started = 1;
        for (float* v : {bike->velocity, bike->frontVelocity, bike->backVelocity, bike->frontBodyVelocity,
                         bike->backBodyVelocity})
            for (int i = 0; i < 3; ++i)
                v[i] = bike->axis[i] * -5.0f;
        OSContPad pad{};
        pad.button = static_cast<uint16_t>(kDefaultRiderControls.word[kControlBrake]);
        float most = 0.0f, last = 0.0f;
        for (int k = 0; k < 60; ++k) {
            RiderUpdate(&pad, 0, 0, pad.button, &kDefaultRiderControls, 1, 0);
            EXPECT_GE(bike->frontHit.topType, 0);
            last = std::fabs(Dot3(bike->frontVelocity, bike->axis));
            most = std::max(most, last);
        }
        EXPECT_LE(most, 5.0f);
        EXPECT_LT(last, 0.5f);
    }
    g_RideTables.surfaceDrag[kHeavy] = saved;
}

TEST_F(RiderTest, SkippedTicksAreIntegratedInOneUpdateWithTheSpringsLocked)
{
    LoadRing();
    BikeRecord* bike = Place(0, 30.0f);
    for (float* p :
         {bike->frontPoint, bike->backPoint, bike->frontPointPrev, bike->backPointPrev, bike->position})
        p[1] = 1000.0f;  // in the air
    bike->started = 1;
    g_ViewCameras[0].eye[0] = 1e6f;  // no view near the bike
    float y = bike->frontPoint[1];
    OSContPad idle{};
    for (int k = 0; k < 3; ++k)
        RiderUpdate(&idle, 0, 0, 0, &kDefaultRiderControls, 0, 0);
    EXPECT_EQ(bike->pendingTicks, 3);
    EXPECT_FLOAT_EQ(bike->frontPoint[1], y);

    RiderUpdate(&idle, 0, 0, 0, &kDefaultRiderControls, 1, 0);
    EXPECT_EQ(bike->pendingTicks, 0);
    // Four ticks of 0.7 gravity from rest: 0.7 × (1 + 2 + 3 + 4).
    EXPECT_NEAR(bike->frontPoint[1], y - 7.0f, 1e-3f);
    EXPECT_NEAR(bike->frontVelocity[1], -2.8f, 1e-4f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bike->frontBody[i], bike->frontPoint[i]);
        EXPECT_EQ(bike->backBody[i], bike->backPoint[i]);
    }
}

TEST_F(RiderTest, BoostsNeedANewPressAnEmptyLevelAndABoostLeft)
{
    g_NumPlayers = 1;
    BikeRecord* bike = &g_Bikes[0];
    bike->model = &model_;
    ResetRiderMotion(bike);
    for (int32_t& slot : bike->slots)
        slot = -1;
    bike->counterPair[0] = 2;
    const uint16_t boost = static_cast<uint16_t>(kDefaultRiderControls.word[kControlBoost]);

    RiderBoost(bike, 0, boost, &kDefaultRiderControls, 1);
    EXPECT_FLOAT_EQ(bike->boostLevel, 1.2f - 1.0f / 300.0f);
    EXPECT_EQ(bike->slots[0], kBoostSlotTicks - 1);
    EXPECT_EQ(bike->actionFlags & 1, 1u);
    EXPECT_EQ(Count("bike 0 sound 50 volume 65536"), 1);

    // Refused while the level is 0.1 or more, and without a new press.
    RiderBoost(bike, 0, boost, &kDefaultRiderControls, 1);
    EXPECT_LT(bike->boostLevel, 1.2f);
    bike->boostLevel = 0.1f;
    RiderBoost(bike, 0, boost, &kDefaultRiderControls, 1);
    EXPECT_LT(bike->boostLevel, 0.1f);
    bike->boostLevel = 0.0f;
    RiderBoost(bike, 0, 0, &kDefaultRiderControls, 1);
    EXPECT_EQ(bike->boostLevel, 0.0f);

    // The used slot runs out after 360 updates and takes its boost with it.
    for (int k = 0; k < 400; ++k)
        RiderBoost(bike, 0, 0, &kDefaultRiderControls, 1);
    EXPECT_EQ(bike->slots[0], -1);
    EXPECT_EQ(bike->counterPair[0], 1);

    // The cheat keeps the slots free; no boosts left refuses the press.
    g_RaceCheatFlags = kCheatKeepBoosts;
    RiderBoost(bike, 0, boost, &kDefaultRiderControls, 1);
    EXPECT_GT(bike->boostLevel, 1.0f);
    EXPECT_EQ(bike->slots[0], -1);
    bike->boostLevel = 0.0f;
    bike->counterPair[0] = 0;
    RiderBoost(bike, 0, boost, &kDefaultRiderControls, 1);
    EXPECT_EQ(bike->boostLevel, 0.0f);

    // A boost strip under the back wheel gives a burst of its own.
    bike->backHit.typeMask = 1u << 12;
    RiderBoost(bike, 0, 0, &kDefaultRiderControls, 1);
    EXPECT_FLOAT_EQ(bike->boostLevel, 1.2f);
}

TEST_F(RiderTest, ExtendingBoostsShiftsTheSlotsUntilAllSixAreTaken)
{
    BikeRecord* bike = &g_Bikes[0];
    for (int32_t& slot : bike->slots)
        slot = -1;
    bike->slots[0] = 100;
    bike->counterPair[0] = 1;
    EXPECT_EQ(RiderExtendBoost(bike), 1);
    EXPECT_EQ(bike->slots[0], -1);
    EXPECT_EQ(bike->slots[1], 100);
    EXPECT_EQ(bike->counterPair[0], 2);
    bike->slots[kBoostSlots - 1] = 5;
    EXPECT_EQ(RiderExtendBoost(bike), 0);
}

// Rides the front point of a bike to `angle` degrees round the ring.
void RideTo(BikeRecord* bike, float angle)
{
    double a = angle * M_PI / 180.0;
    Set3(bike->frontPoint, static_cast<float>(kRingRadius * std::sin(a)), 0.0f,
         static_cast<float>(kRingRadius * std::cos(a)));
    Set3(bike->axis, static_cast<float>(std::cos(a)), 0.0f, static_cast<float>(-std::sin(a)));
    float g[3];
    UpdateLapCount(bike, g);
}

TEST_F(RiderTest, LapsCountForwardsOnceAndTheFinishPlacesLeaveEliminatedRidersOut)
{
    LoadRing();
    g_RaceLaps = 1;
    BikeRecord* bike = Place(0, -10.0f);
    Place(1, 90.0f)->raceState = kRaceStateOut;
    g_Bikes[1].finishMarker = kEliminatedMarker;
    AppendFinishOrder(1, 5);  // blown up before its line: no place
    g_FrameCounter = 1000;
    RideTo(bike, 5.0f);  // over the line: the race clock of the bike starts
    EXPECT_EQ(bike->lapsCounted, 1);
    EXPECT_EQ(bike->lapStartTime, 1000);

    g_FrameCounter = 1100;
    RideTo(bike, -5.0f);  // back over it
    EXPECT_EQ(bike->tracker.progress >> 16, 0);
    RideTo(bike, 5.0f);  // and on again: no second count
    EXPECT_EQ(bike->lapsCounted, 1);
    EXPECT_EQ(bike->lapStartTime, 1000);

    for (float angle : {90.0f, 180.0f, 270.0f, 350.0f}) {
        g_FrameCounter += 100;
        RideTo(bike, angle);
    }
    EXPECT_EQ(bike->computerDriven, 0);
    g_FrameCounter = 2000;
    RideTo(bike, 5.0f);
    EXPECT_EQ(bike->lapsCounted, 2);
    EXPECT_EQ(bike->lastLapTime, 1000);
    EXPECT_EQ(bike->bestLap, 1000);
    EXPECT_EQ(bike->computerDriven, 1);
    EXPECT_EQ(bike->finishTime, 2000);
    ASSERT_EQ(g_FinishOrder.count, 2);
    EXPECT_EQ(g_FinishOrder.entry[1].bike, 0);
    EXPECT_EQ(g_FinishOrder.entry[1].time, 2000 - 660);
    EXPECT_EQ(Count("announce 110"), 1);  // first place: the wreck is not counted

    RideTo(bike, 90.0f);
    RideTo(bike, 5.0f + 360.0f);
    EXPECT_EQ(g_FinishOrder.count, 2);  // a finisher is entered once

    // Knocked out on its last lap, the winner blew up after its line: it
    // keeps its place, and the next rider over the line is second.
    bike->raceState = kRaceStateOut;
    BikeRecord* next = Place(2, -10.0f);
    g_calls.clear();
    for (float angle : {5.0f, 90.0f, 180.0f, 270.0f, 350.0f, 5.0f}) {
        g_FrameCounter += 100;
        RideTo(next, angle);
    }
    EXPECT_EQ(next->computerDriven, 1);
    EXPECT_EQ(Count("announce 111"), 1);
    EXPECT_EQ(Count("announce 110"), 0);
}

TEST_F(RiderTest, TheTimeTrialCountsDownToTheLapToBeat)
{
    LoadRing();
    g_GameMode = 1;
    BikeRecord* bike = Place(0, 90.0f);
    // The record to beat, or the rider's own best lap once that is faster.
    const struct {
        uint32_t record;
        int32_t bestLap;
        int32_t toBeat;
    } targets[] = {{500, 0, 500}, {800, 500, 500}, {500, 800, 500}};
    for (const auto& target : targets) {
        g_RecordToBeat.time = target.record;
        bike->lapsCounted = 0;
        bike->bestLap = target.bestLap;
        bike->lapStartTime = 1000;
        struct {
            int32_t frame;
            const char* sound;
        } cases[] = {{1000 + target.toBeat - 529, "sound 21"},
                     {1000 + target.toBeat - 4, "sound 21"},
                     {1000 + target.toBeat, "sound 9"}};
        for (const auto& c : cases) {
            g_calls.clear();
            g_FrameCounter = c.frame;
            bike->pendingTicks = 1;
            RideTo(bike, 90.0f);
            EXPECT_EQ(Count(c.sound), 1) << c.frame << " record " << target.record;
            g_calls.clear();
            g_FrameCounter = c.frame + 1;
            RideTo(bike, 90.0f);
            EXPECT_TRUE(g_calls.empty()) << c.frame + 1 << " record " << target.record;
        }
    }
    g_RecordToBeat = RecordEntry{};
}

TEST_F(RiderTest, ATimeTrialLapUnderTheRecordIsAnnounced)
{
    LoadRing();
    g_GameMode = 1;
    g_RaceLaps = 3;
    const struct {
        int32_t lapTime;
        int32_t announced;
    } laps[] = {{999, 1}, {1000, 0}, {1200, 0}};
    for (const auto& lap : laps) {
        g_RecordToBeat.time = 1000;
        BikeRecord* bike = Place(0, -10.0f);
        g_FrameCounter = 1000;
        RideTo(bike, 5.0f);  // over the line: the lap clock starts
        for (float angle : {90.0f, 180.0f, 270.0f, 350.0f})
            RideTo(bike, angle);
        g_calls.clear();
        g_FrameCounter = 1000 + lap.lapTime;
        RideTo(bike, 5.0f);
        EXPECT_EQ(bike->lastLapTime, lap.lapTime);
        EXPECT_EQ(Count("announce 114"), lap.announced) << lap.lapTime;
    }
    g_RecordToBeat = RecordEntry{};
}

TEST_F(RiderTest, BikesSideBySideArePushedApartAndShoved)
{
    LoadRing();
    BikeRecord* a = Place(0, 30.0f, -30.0f);
    BikeRecord* b = Place(1, 30.0f, 30.0f);
    a->started = b->started = 1;
    OSContPad idle{};
    RiderUpdate(&idle, 0, 0, 0, &kDefaultRiderControls, 1, 0);
    float apart[3];
    Sub3(a->position, b->position, apart);
    float reach = (a->wheelbase + b->wheelbase) / 2.5f;
    EXPECT_GT(Len3(apart), reach - 2.0f);
    EXPECT_EQ(a->pushTimer, 19);  // 20 less the update's own tick
    EXPECT_EQ(b->pushTimer, 20);
    EXPECT_EQ(Count("impulse 0 0.000000"), 1);
    EXPECT_EQ(Count("impulse 1 0.000000"), 1);
    EXPECT_EQ(Count("bike 0 sound 29 volume 0"), 1);
}

TEST_F(RiderTest, ABikePlacedJustBehindTheLineStartsOnLapZero)
{
    LoadRing();
    // Near the line the nearest section is the start section itself, from
    // which the tracker backs over the line.
    for (float angle : {-0.5f, -2.0f, -10.0f}) {
        BikeRecord* bike = Place(0, angle);
        EXPECT_EQ(bike->tracker.progress >> 16, 0) << angle;
        RideTo(bike, 5.0f);
        EXPECT_EQ(bike->lapsCounted, 1) << angle << ": the first crossing counts";
    }
}

TEST(RiderRules, TheBrakesDragFallsWithSpeedAndNeverPushes)
{
    const struct {
        float speed, factor;
    } cases[] = {{0.0f, 9.0f},  {19.9f, 9.0f}, {20.0f, 18.0f}, {50.0f, 3.0f},
                 {55.0f, 0.5f}, {56.0f, 0.0f}, {60.0f, 0.0f},  {100.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(BrakeDragFactor(c.speed), c.factor) << c.speed;
}

TEST_F(RiderTest, AShoveSharesThePushByEachBikesOwnMass)
{
    LoadRing();
    const struct {
        float massA, massB;
        int32_t timerA, timerB;  // 20 x the share; A's less the update's own tick
    } cases[] = {{1.0f, 1.0f, 19, 20}, {3.0f, 1.0f, 29, 10}, {1.0f, 3.0f, 9, 30}};
    for (const auto& c : cases) {
        BikeTypeRecord typeA = g_DefaultHandling, typeB = g_DefaultHandling;
        typeA.mass = c.massA;
        typeB.mass = c.massB;
        BikeRecord* a = Place(0, 30.0f, -30.0f);
        BikeRecord* b = Place(1, 30.0f, 30.0f);
        a->bikeType = &typeA;
        b->bikeType = &typeB;
        a->started = b->started = 1;
        a->pushTimer = b->pushTimer = 0;
        OSContPad idle{};
        RiderUpdate(&idle, 0, 0, 0, &kDefaultRiderControls, 1, 0);
        EXPECT_EQ(a->pushTimer, c.timerA) << c.massA << " " << c.massB;
        EXPECT_EQ(b->pushTimer, c.timerB) << c.massA << " " << c.massB;
        a->bikeType = b->bikeType = nullptr;
    }
}

// The sparks' way is kept only on a sparking road.
TEST_F(RiderTest, WheelsOnASparkingRoadKeepTheWayTheirSparksFly)
{
    for (uint8_t surface : {uint8_t{0}, uint8_t{kSurfaceOwnPush}}) {
        SCOPED_TRACE(surface);
        LoadRing(surface);
        BikeRecord* bike = Place(0, 0.0f);
        Run(60);
        ASSERT_GE(bike->frontHit.topType, 0);
        if (surface == 0) {
            EXPECT_EQ(Len3(bike->sparkDirection), 0.0f);
            continue;
        }
        // The sparks keep most of the ride and leap up off the road.
        const float along = -Dot3(bike->sparkDirection, bike->axis);
        EXPECT_GT(along, 0.6f * Len3(bike->frontVelocity));
        EXPECT_LT(along, 0.9f * Len3(bike->frontVelocity));
        EXPECT_NEAR(bike->sparkDirection[1], -3.0f, 0.1f);
        // Set-up forgets it with the contacts.
        ResetWheelContacts(bike);
        EXPECT_EQ(Len3(bike->sparkDirection), 0.0f);
    }
}

TEST_F(RiderTest, TheCameraKeysZoomSwitchAndLookBack)
{
    BikeRecord* bike = &g_Bikes[0];
    ViewCamera* camera = &g_ViewCameras[0];
    bike->camera = camera;
    camera->mode = 0;
    camera->zoom = 0.01f;
    const RiderControlMap& map = kDefaultRiderControls;
    OSContPad pad{};
    pad.button = static_cast<uint16_t>(map.word[kControlCameraA]);
    RiderCameraControl(bike, &pad, pad.button, &map);  // held: stops at the nearest chase
    EXPECT_EQ(camera->zoom, 0.0f);
    EXPECT_EQ(camera->mode, 0u);
    RiderCameraControl(bike, &pad, 0, &map);  // pressed again: the close camera
    EXPECT_EQ(camera->mode, 1u);
    EXPECT_EQ(camera->zoom, -1.0f);
    EXPECT_EQ(camera->cut, 1u);

    pad.button = static_cast<uint16_t>(map.word[kControlLookBack]);
    RiderCameraControl(bike, &pad, 0, &map);
    EXPECT_EQ(camera->mode, 7u);
    pad.button = 0;
    RiderCameraControl(bike, &pad, 0, &map);
    EXPECT_EQ(camera->mode, 1u);

    pad.button = static_cast<uint16_t>(map.word[kControlCameraB]);
    RiderCameraControl(bike, &pad, 0, &map);
    EXPECT_EQ(camera->mode, 0u);
    EXPECT_EQ(camera->zoom, 0.0f);
}

TEST(RiderRules, ScorchingDarkensByDistanceAndSurvivesAZeroDistanceSum)
{
    InitArenas();
    auto* vertices = static_cast<Vtx*>(ArenaAlloc(3 * sizeof(Vtx)));
    for (int v = 0; v < 3; ++v) {
        vertices[v] = Vtx{};
        vertices[v].rgba[0] = vertices[v].rgba[1] = vertices[v].rgba[2] = 100;
    }
    auto* block = static_cast<VertexBlock*>(ArenaAlloc(sizeof(VertexBlock)));
    *block = VertexBlock{console::ToConsole(vertices), {0, 0, 0}};
    const uint32_t packed = 0 | 1 << 5 | 2 << 10;
    const float origin[3] = {0, 0, 0};
    ScorchTriangle(packed, console::ToConsole(block), origin);  // all three on the point
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(vertices[v].rgba[0], 94) << v;

    vertices[1].x = 30;
    vertices[2].x = 10;
    ScorchTriangle(packed, console::ToConsole(block), origin);
    EXPECT_EQ(vertices[0].rgba[1], 94);  // no distance, no darkening
    EXPECT_EQ(vertices[1].rgba[1], 80);  // 94 - trunc(94 × 0.2 × 0.75)
    EXPECT_EQ(vertices[2].rgba[1], 90);

    block->vertices |= kVertexBlockCompact;  // compact vertices have no colour
    ScorchTriangle(packed, console::ToConsole(block), origin);
    EXPECT_EQ(vertices[1].rgba[1], 80);
}

}  // namespace
}  // namespace rider_test
