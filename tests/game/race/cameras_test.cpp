#include "race/cameras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/vector_math.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "race/race_world.h"
#include "race/track_geometry.h"
#include "race/track_section.h"
#include "tests/data/codec_fixtures.h"
#include "tests/game/race/collision_fixture.h"
#include "tools/testdata/track_file.h"

#include "console/os/cont_pad.h"
#include "race/bike_record.h"
#include "race/game_manager.h"
#include "race/object_pool.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "tests/game/race/race_globals.h"

namespace {

class CameraEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRaceGlobals();
        g_NumPlayers = 1;
        g_NumBikes = 1;
        g_ViewCameras[0].followedBike = &g_Bikes[0];
        ClearCameraEvents();
        InitSpecialObjectPool();
        for (SpecialObject*& o : objects) {
            o = AllocSpecialObject(0);
            Set3(o->position, 0.0f, 0.0f, 0.0f);
        }
    }

    SpecialObject* Object(int i, uint16_t kind)
    {
        objects[i]->kind = kind;
        return objects[i];
    }

    // A bike 100 long pointing along +z with its back point at z.
    static void Set(BikeRecord& bike, float z)
    {
        bike.backPoint[2] = z;
        bike.frontPoint[2] = z + 100.0f;
    }

    // The first camera in the chase behind its bike, which stands on a level
    // lane along +z with its back point at 0.
    static ViewCamera& LevelChase(float zoom)
    {
        BikeRecord& bike = g_Bikes[0];
        bike.tracker.gravity[0][1] = -1.0f;
        Set(bike, 0.0f);
        ViewCamera& camera = g_ViewCameras[0];
        camera.mode = 0;
        camera.zoom = zoom;
        camera.clearance = 500.0f;
        return camera;
    }

    SpecialObject* objects[8];  // from the pool, as the events hold them
};

TEST(CameraSmooth, BlendsByTicksAndClampsTheWeight)
{
    struct Case {
        float value, target;
        int32_t ticks;
        float k, expected;
    } cases[] = {
        {0.0f, 100.0f, 1, 0.1f, 10.0f},    // one tick: a tenth of the way
        {0.0f, 100.0f, 3, 0.1f, 30.0f},    // three ticks in one step
        {0.0f, 100.0f, 20, 0.1f, 100.0f},  // w capped at 1: never overshoots
        {50.0f, 50.0f, 2, 0.3f, 50.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraSmooth(c.value, c.target, c.ticks, c.k), c.expected);
}

TEST_F(CameraEvents, ObjectKindsGiveTypesAndHolds)
{
    struct Case {
        uint16_t kind;
        int32_t type, hold;
    } cases[] = {{12, 9, -1}, {17, 10, -1}, {18, 11, 600}, {22, 7, -1},
                 {23, 8, -1}, {24, 12, -1}, {29, 13, -1}};
    for (const Case& c : cases) {
        ClearCameraEvents();
        PostObjectCameraEvent(&g_Bikes[0], Object(0, c.kind), nullptr);
        EXPECT_EQ(g_CameraEvents[0].type, c.type) << c.kind;
        EXPECT_EQ(g_CameraEvents[0].hold, c.hold) << c.kind;
    }
    ClearCameraEvents();
    PostObjectCameraEvent(&g_Bikes[0], Object(0, 5), nullptr);   // no camera for this kind
    PostObjectCameraEvent(&g_Bikes[1], Object(1, 12), nullptr);  // only bike 0 posts
    EXPECT_EQ(g_CameraEvents[0].hold, 0);
}

TEST_F(CameraEvents, SeventhEventIsDroppedWhenAllSlotsAreBusy)
{
    for (int i = 0; i < 7; ++i)
        PostObjectCameraEvent(&g_Bikes[0], Object(i, 12), nullptr);
    for (int i = 0; i < kNumCameraEvents; ++i)
        EXPECT_EQ(ResolveSpecialObject(g_CameraEvents[i].object), objects[i]);
}

TEST_F(CameraEvents, PriorityThenLaterPostWins)
{
    g_FrameCounter = 10;
    PostCameraEvent(&g_Bikes[0], 1, nullptr, 9);
    g_FrameCounter = 20;
    PostCameraEvent(&g_Bikes[0], 2, nullptr, 11);
    ChooseCameraEvent();
    EXPECT_EQ(g_CameraEventShown, 1);  // equal priority: the later post
    EXPECT_EQ(g_ViewCameras[1].mode, 11u);
    EXPECT_EQ(g_NumCameras, 2);

    g_FrameCounter = 5;
    PostObjectCameraEvent(&g_Bikes[0], Object(0, 23), nullptr);  // type 8, older
    ChooseCameraEvent();
    EXPECT_EQ(g_CameraEventShown, 2);
    EXPECT_EQ(g_ViewCameras[1].mode, 8u);
}

TEST_F(CameraEvents, EndedTypeNineKeepsTheInsetThirtyTicks)
{
    PostObjectCameraEvent(&g_Bikes[0], Object(0, 12), nullptr);
    ChooseCameraEvent();
    EndObjectCameraEvent(objects[0]);
    for (int t = 0; t < 29; ++t)
        ChooseCameraEvent();
    EXPECT_EQ(g_CameraEventShown, 0);
    ChooseCameraEvent();
    EXPECT_EQ(g_CameraEventShown, -1);
}

TEST_F(CameraEvents, InsetFadesInOverTenTicksAndOutOverTwenty)
{
    PostCameraEvent(&g_Bikes[0], 7, nullptr, 9);
    for (int t = 0; t < 9; ++t)
        ChooseCameraEvent();
    EXPECT_LT(g_InsetScale, 1.0f);
    ChooseCameraEvent();
    EXPECT_FLOAT_EQ(g_InsetScale, 1.0f);

    EndCameraEvent(7);  // hold 1: gone at the next choice
    int ticks = 0;
    while (g_NumCameras == 2 && ticks < 100) {
        ChooseCameraEvent();
        ++ticks;
    }
    EXPECT_EQ(ticks, 20);
    EXPECT_FLOAT_EQ(g_InsetScale, 0.0f);
}

TEST_F(CameraEvents, LookingBackShowsTheChaseViewInTheInset)
{
    g_ViewCameras[0].mode = 7;
    g_ViewCameras[0].zoom = -0.5f;
    ChooseCameraEvent();
    EXPECT_EQ(g_CameraEventShown, -2);
    EXPECT_EQ(g_ViewCameras[1].mode, 1u);
    EXPECT_FLOAT_EQ(g_ViewCameras[1].zoom, -0.5f);
    EXPECT_FLOAT_EQ(g_InsetScale, 1.0f);
}

TEST_F(CameraEvents, RiderMarkerFadesInAndResetsAfterLongHiding)
{
    ViewCamera& camera = g_ViewCameras[0];
    camera.markerFlagB[0] = 1;
    for (int t = 0; t < 20; ++t)
        UpdateRiderMarkers(&camera);
    EXPECT_EQ(camera.markerFade[0], 192);  // capped
    EXPECT_EQ(camera.markerShownTicks[0], 20);

    camera.markerFlagB[0] = 0;
    for (int t = 0; t < 299; ++t)
        UpdateRiderMarkers(&camera);
    EXPECT_EQ(camera.markerShownTicks[0], 0);
    EXPECT_EQ(camera.markerHiddenTicks[0], 299);
    camera.markerShownTicks[0] = 100;  // as if shown again long ago
    camera.markerFade[0] = 150;
    UpdateRiderMarkers(&camera);
    EXPECT_EQ(camera.markerFade[0], 0);
    EXPECT_EQ(camera.markerShownTicks[0], 0);
}

TEST_F(CameraEvents, LookBackSitsAheadOfTheBikeLookingBack)
{
    BikeRecord& bike = g_Bikes[0];
    bike.frontPoint[2] = 100.0f;
    bike.backPoint[2] = 0.0f;
    bike.up[1] = 1.0f;
    ViewCamera& camera = g_ViewCameras[0];
    camera.mode = 7;
    UpdateCamera(&camera, 1);
    EXPECT_FLOAT_EQ(camera.eye[2], 200.0f);
    EXPECT_GT(camera.eye[1], 0.0f);
    EXPECT_LT(camera.target[2], camera.eye[2]);  // facing back towards the bike
    EXPECT_FALSE(std::isnan(camera.up[0]));
}

// The inset films an object through a hold on it: once the pool has taken
// the object back, a camera update before the next choice does not follow
// whatever has taken its slot, even an object of the same kind.
TEST_F(CameraEvents, TheInsetLetsGoOfAFreedObjectWhoeverTakesItsSlot)
{
    SpecialObject* object = Object(0, 23);  // type 8: the inset follows the object
    PostObjectCameraEvent(&g_Bikes[0], object, nullptr);
    ChooseCameraEvent();
    ViewCamera& inset = g_ViewCameras[1];
    ASSERT_EQ(inset.mode, 8u);
    float eye[3];
    Copy3(inset.eye, eye);
    object->update = KillSpecialObject;
    UpdateSpecialObjects();  // the pool ends the object's event as it takes it back
    SpecialObject* other = AllocSpecialObject(23);
    ASSERT_EQ(other, object);
    other->update = nullptr;
    Set3(other->position, 5000.0f, 0.0f, 0.0f);
    UpdateCamera(&inset, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(inset.eye[i], eye[i]) << i;
}

}  // namespace

namespace {

TEST_F(CameraEvents, ChaseCameraFollowsABikeAlongAStraight)
{
    BikeRecord& bike = g_Bikes[0];
    bike.tracker.gravity[0][1] = -1.0f;
    bike.up[1] = 1.0f;
    Set(bike, 0.0f);
    bike.motion[2] = 10.0f;
    ViewCamera& camera = g_ViewCameras[0];
    camera.mode = 0;
    camera.clearance = 500.0f;
    UpdateCamera(&camera, 1);
    // Snapped to the spring target behind the bike, then eased out from the
    // target because it lies nearer than 300.
    const float d = std::hypot(280.0f, 14.0f);
    const float e = 1.0f - d / 300.0f;
    const float pushed = (d + e * e * 256.0f) / d;
    EXPECT_FLOAT_EQ(camera.eye[2], 42.0f - 280.0f * pushed);
    EXPECT_FLOAT_EQ(camera.eye[1], 70.0f + 14.0f * pushed);  // above the target

    for (int t = 1; t <= 300; ++t) {
        Set(bike, 10.0f * t);
        UpdateCamera(&camera, 0);
        EXPECT_FALSE(std::isnan(camera.eye[2]));
    }
    const float spring = 3000.0f + 50.0f - 8.0f - 280.0f;
    EXPECT_NEAR(camera.eye[2], spring, 60.0f);  // lags a little, never overtakes the bike
    EXPECT_LT(camera.eye[2], 3000.0f);
    EXPECT_NEAR(camera.eye[0], 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(camera.target[2], 3042.0f);
}

// The chase camera's up leans to the followed bike's lane up (its negated,
// normalised lane gravity), whatever way the bike itself leans: taken at
// once on a cut, then 0.06 of the way each update.
TEST_F(CameraEvents, ChaseUpLeansToTheLaneUpNotTheBikes)
{
    BikeRecord& bike = g_Bikes[0];
    Set3(bike.tracker.gravity[0], 0.0f, -2.0f, 0.0f);
    Set3(bike.up, 0.6f, 0.8f, 0.0f);  // leaning into a turn
    Set(bike, 0.0f);
    ViewCamera& camera = g_ViewCameras[0];
    camera.mode = 0;
    camera.clearance = 500.0f;
    UpdateCamera(&camera, 1);
    EXPECT_FLOAT_EQ(camera.up[0], 0.0f);
    EXPECT_FLOAT_EQ(camera.up[1], 1.0f);
    EXPECT_FLOAT_EQ(camera.up[2], 0.0f);
    Set3(bike.tracker.gravity[0], -0.5f, -0.5f, 0.0f);  // a banked lane
    UpdateCamera(&camera, 0);
    const float half = std::sqrt(0.5f);
    EXPECT_FLOAT_EQ(camera.up[0], half * 0.06f);
    EXPECT_FLOAT_EQ(camera.up[1], 1.0f + (half - 1.0f) * 0.06f);
}

// The chase spring step by step: the eye is pulled by 0.043 of its distance
// from the spring point, its velocity then damped by 0.8 and drawn towards
// the bike's motion (0.44 of motion - 0.85 velocity).
TEST_F(CameraEvents, ChaseSpringStepsByItsConstants)
{
    BikeRecord& bike = g_Bikes[0];
    bike.tracker.gravity[0][1] = -1.0f;
    Set(bike, 0.0f);
    bike.motion[2] = 10.0f;
    ViewCamera& camera = g_ViewCameras[0];
    camera.mode = 0;
    camera.zoom = 1.0f;
    camera.clearance = 500.0f;
    UpdateCamera(&camera, 1);
    // Snapped to the spring point: 440 behind and 134 above the target
    // (0, 70, 42), far enough not to be pushed out.
    EXPECT_FLOAT_EQ(camera.eye[1], 204.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], -398.0f);
    EXPECT_FLOAT_EQ(camera.eyeVelocity[2], 10.0f);

    float eye = -398.0f, velocity = 10.0f;
    for (int t = 1; t <= 3; ++t) {
        Set(bike, 10.0f * t);
        const float spring = 10.0f * t - 398.0f;
        velocity += (spring - eye) * 0.043f;
        eye += velocity;
        velocity *= 0.8f;
        velocity += (10.0f - velocity * 0.85f) * 0.44f;
        UpdateCamera(&camera, 0);
        EXPECT_NEAR(camera.eye[2], eye, 1e-3f) << t;
        EXPECT_NEAR(camera.eyeVelocity[2], velocity, 1e-4f) << t;
        EXPECT_NEAR(camera.eyeOffset[2], eye - spring, 1e-3f) << t;
        EXPECT_FLOAT_EQ(camera.eye[1], 204.0f) << t;
    }
    // The first steps by hand, so the loop above cannot drift with the code.
    EXPECT_NEAR(camera.eye[2], -367.70f, 0.01f);
}

TEST_F(CameraEvents, FarChaseCheatPullsOnlyHumanCamerasBack)
{
    BikeRecord& bike = g_Bikes[0];
    bike.tracker.gravity[0][1] = -1.0f;
    Set(bike, 0.0f);
    ViewCamera& camera = g_ViewCameras[0];
    camera.mode = 0;
    camera.zoom = 1.0f;  // back 440, 134 above the target: far enough not to be eased out
    camera.clearance = 500.0f;
    struct Case {
        int32_t raceState, placed;
        float back, height;
    } cases[] = {
        {kRaceStateHuman, 0, 440.0f * 1.4f, 134.0f * 1.1f},
        {kRaceStateComputer, 0, 440.0f, 134.0f},
        {kRaceStateHuman, 1, 440.0f, 134.0f},
    };
    g_RaceCheatFlags = kFarChaseCheat;
    for (const Case& c : cases) {
        bike.raceState = c.raceState;
        g_PlacedStartMode = c.placed;
        UpdateCamera(&camera, 1);
        EXPECT_FLOAT_EQ(camera.eye[2], 42.0f - c.back) << c.raceState << c.placed;
        EXPECT_FLOAT_EQ(camera.eye[1], 70.0f + c.height) << c.raceState << c.placed;
    }
    g_RaceCheatFlags = 0;
    g_PlacedStartMode = 0;

    camera.clearance = 100.0f;  // a low roof ahead brings the eye down to 180 - 100 below the target
    UpdateCamera(&camera, 1);
    EXPECT_FLOAT_EQ(camera.eye[1], 70.0f - 80.0f);
}

TEST_F(CameraEvents, ProfileCameraOptionLowersOrPullsBackTheChase)
{
    ViewCamera& camera = LevelChase(1.0f);
    ProfileRecord profile{};
    g_RacerProfiles[0] = &profile;
    struct Case {
        uint32_t option;
        float back, height;
    } cases[] = {
        {0, 440.0f, 134.0f},
        {1, 440.0f * 1.33f, 134.0f * 0.25f},
        {2, 440.0f * 1.33f, 134.0f},
        {3, 440.0f * 1.33f, 134.0f * 0.25f},
    };
    for (const Case& c : cases) {
        profile.insetRequest = c.option;
        UpdateCamera(&camera, 1);
        EXPECT_FLOAT_EQ(camera.eye[2], 42.0f - c.back) << c.option;
        EXPECT_FLOAT_EQ(camera.eye[1], 70.0f + c.height) << c.option;
    }

    // The option also asks for the look-back cut-away in the inset.
    profile.insetRequest = 1;
    ChooseCameraEvent();
    EXPECT_EQ(g_CameraEventShown, -3);
    EXPECT_EQ(g_ViewCameras[1].mode, 7u);
    g_RacerProfiles[0] = nullptr;
}

TEST_F(CameraEvents, ObjectInsetFramesTheObjectByItsKind)
{
    // Kinds 17 and 23 tell their own direction; the others have none.
    SetSpecialObjectCameraQuery(17, [](const SpecialObject*, SpecialObjectCameraInfo* info) {
        Set3(info->direction, 0.0f, 0.0f, 1.0f);  // moving along +z
        return true;
    });
    SetSpecialObjectCameraQuery(23, [](const SpecialObject*, SpecialObjectCameraInfo* info) {
        Set3(info->direction, 1.0f, 0.0f, 0.0f);  // facing +x
        info->sections[0] = 3;
        info->sections[1] = 4;
        info->sections[2] = 5;
        return true;
    });
    struct Case {
        uint16_t kind;
        uint32_t mode;
        float eye[3];
        float target[3];
    } cases[] = {
        // motion negated, 1024 behind it: eye 1024 back along +z, 1536 up
        {17, 10, {0.0f, 1536.0f, 1024.0f}, {0.0f, 1535.0f, 1023.0f}},
        {23, 8, {-200.0f, 70.0f, 0.0f}, {-199.0f, 69.9f, 0.0f}},
        {20, 7, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},  // look-back events film from the bike
    };
    for (const Case& c : cases) {
        ClearCameraEvents();
        SpecialObject* object = Object(0, c.kind);
        PostObjectCameraEvent(&g_Bikes[0], object, nullptr);
        ChooseCameraEvent();
        const ViewCamera& inset = g_ViewCameras[1];
        ASSERT_EQ(inset.mode, c.mode) << c.kind;
        if (c.mode == 7)
            continue;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(inset.eye[i], c.eye[i], 0.01f) << c.kind << " eye " << i;
            EXPECT_NEAR(inset.target[i], c.target[i], 0.01f) << c.kind << " target " << i;
        }
    }
    SetSpecialObjectCameraQuery(17, nullptr);
    SetSpecialObjectCameraQuery(23, nullptr);
}

TEST_F(CameraEvents, FinishedBikeLeavesTheCameraWhereItIs)
{
    BikeRecord& bike = g_Bikes[0];
    bike.computerDriven = 1;
    ViewCamera& camera = g_ViewCameras[0];
    camera.eye[0] = 5.0f;
    camera.extraOffset[1] = 3.0f;
    camera.mode = 0;
    UpdateCamera(&camera, 1);
    EXPECT_FLOAT_EQ(camera.eye[0], 5.0f);
    EXPECT_FLOAT_EQ(camera.extraOffset[1], 0.0f);

    bike.computerDriven = 0;
    bike.forcedCamera = 1;  // held by its owner
    UpdateCamera(&camera, 1);
    EXPECT_EQ(camera.mode, 2u);
    EXPECT_FLOAT_EQ(camera.eye[0], 5.0f);
}

}  // namespace

namespace {

using testdata::TrackSectionDesc;

TrackSectionDesc Section(int32_t x, int32_t z, uint16_t link)
{
    TrackSectionDesc s;
    s.position = {x, 0, z};
    s.link = link;
    s.lap = {1, 1, 1};
    s.flags = 0x1C;
    return s;
}

TrackSectionDesc Link(uint16_t link)
{
    TrackSectionDesc s;
    s.link = link;
    return s;
}

// A closed rectangle of eight sections, up +z along x = 0 and back along
// x = -4000; record 0 continues at 8 and record 9 at 1.
class CameraOnTrack : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
        g_NumBikes = 1;
        testdata::TrackPieceDesc piece = testdata::SampleTrackPiece();
        piece.data.sections = {Link(0x8008),
                               Section(0, 0, 1),
                               Section(0, 2000, 2),
                               Section(0, 4000, 3),
                               Section(0, 6000, 4),
                               Section(-4000, 6000, 5),
                               Section(-4000, 4000, 6),
                               Section(-4000, 2000, 7),
                               Section(-4000, 0, 8),
                               Link(0x8001),
                               Link(0x8000)};
        image_ = std::make_unique<fixtures::ImageWindow>(testdata::BuildTrackFile({piece}));
        g_TrackFiles[3] = image_->Address();
        ASSERT_TRUE(LoadTrackGeometry(3));
        ASSERT_NE(TrackSections(), nullptr);
        for (int i = 1; i <= 8; ++i)
            TrackSections()[i].clearance = 600;
    }
    void TearDown() override { g_Track = nullptr; }

    // A camera chasing bike 0, which sits on section 1 heading +z.
    ViewCamera& Chase(float zoom)
    {
        BikeRecord& bike = g_Bikes[0];
        bike = BikeRecord{};
        bike.backPoint[2] = 900.0f;
        bike.frontPoint[2] = 1000.0f;
        bike.tracker.node[0] = 1;
        bike.tracker.node[1] = -1;
        bike.tracker.gravity[0][1] = -1.0f;
        bike.tracker.forward[0][2] = 1.0f;
        ViewCamera& camera = g_ViewCameras[0];
        camera = ViewCamera{};
        camera.followedBike = &bike;
        camera.zoom = zoom;
        camera.clearance = 500.0f;
        camera.tracker = bike.tracker;
        return camera;
    }

    std::unique_ptr<fixtures::ImageWindow> image_;
};

TEST_F(CameraOnTrack, LookAheadLeansTheChaseTowardsTheTrackAheadByZoom)
{
    ViewCamera& straight = Chase(0.0f);
    UpdateCamera(&straight, 1);
    EXPECT_NEAR(straight.forward[0], 0.0f, 1e-6f);

    ViewCamera& zoomed = Chase(1.0f);
    UpdateCamera(&zoomed, 1);
    EXPECT_FLOAT_EQ(zoomed.lookAheadWeight, 24.0f / 64.0f);
    EXPECT_LT(zoomed.forward[0], -0.1f);  // the course turns to -x
    EXPECT_GT(zoomed.eye[0], 0.0f);       // so the eye swings out to +x
}

// The look-ahead weight is walked sections / 64 x zoom (/ 32 in game mode
// 14): taken at once on a cut or when it falls, else climbed 0.01 a tick.
TEST_F(CameraOnTrack, LookAheadWeightClimbsAHundredthATickAndFallsAtOnce)
{
    ViewCamera& camera = Chase(1.0f);
    UpdateCamera(&camera, 1);
    EXPECT_FLOAT_EQ(camera.lookAheadWeight, 0.375f);
    camera.zoom = 2.0f;
    for (float expected : {0.385f, 0.395f, 0.405f}) {
        UpdateCamera(&camera, 0);
        EXPECT_NEAR(camera.lookAheadWeight, expected, 1e-5f);
    }
    camera.zoom = 0.5f;
    UpdateCamera(&camera, 0);
    EXPECT_FLOAT_EQ(camera.lookAheadWeight, 0.1875f);

    g_GameMode = 14;
    ViewCamera& arena = Chase(1.0f);
    UpdateCamera(&arena, 1);
    EXPECT_FLOAT_EQ(arena.lookAheadWeight, 0.75f);
    g_GameMode = 0;
}

TEST_F(CameraOnTrack, GroundClearanceIsTheSmallestOfTheSectionsAlongTheView)
{
    TrackSections()[3].clearance = 200;
    TrackSections()[7].clearance = 300;
    ViewCamera& camera = Chase(0.0f);
    struct Case {
        float forwardZ;
        int32_t expected;
    } cases[] = {
        {0.1f, 500},    // two sections: 1 and 2
        {0.15f, 200},   // three: reaches 3
        {0.0f, 500},    // across the track: one section
        {-0.15f, 300},  // backwards: 1, then on at 8 and 7
    };
    for (const Case& c : cases) {
        camera.forward[0] = camera.forward[1] = 0.0f;
        camera.forward[2] = c.forwardZ;
        EXPECT_EQ(CameraGroundClearance(&camera), c.expected) << c.forwardZ;
    }
}

}  // namespace

namespace {

TEST_F(CameraEvents, HighViewDistancesFollowTheDPadUnlessTheCheatFixesThem)
{
    BikeRecord& bike = g_Bikes[0];
    bike.tracker.gravity[0][1] = -1.0f;
    bike.frontPoint[2] = 100.0f;
    ViewCamera& camera = g_ViewCameras[0];
    camera.mode = 5;
    g_RaceCheatFlags = 0;
    g_FrameTicks = 2;
    g_HighViewBack = 768.0f;
    g_HighViewHeight = 2048.0f;
    g_PlayerPads[0].button = 0x0200 | 0x0400;  // left and down
    UpdateCamera(&camera, 0);
    EXPECT_FLOAT_EQ(g_HighViewBack, 778.0f);
    EXPECT_FLOAT_EQ(g_HighViewHeight, 2040.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], 50.0f - 778.0f);  // behind the middle of the bike
    EXPECT_FLOAT_EQ(camera.eye[1], 2040.0f);
    EXPECT_FLOAT_EQ(camera.target[1], 64.0f);

    g_RaceCheatFlags = kHighViewCheat;
    UpdateCamera(&camera, 0);
    EXPECT_FLOAT_EQ(g_HighViewBack, 768.0f);
    EXPECT_FLOAT_EQ(g_HighViewHeight, 2048.0f);
    g_RaceCheatFlags = 0;
    g_PlayerPads[0].button = 0;
    g_FrameTicks = 1;
}

TEST_F(CameraEvents, CloseCameraSitsOnTheRiderLookingAhead)
{
    BikeRecord& bike = g_Bikes[0];
    bike.up[1] = 1.0f;
    bike.frontPoint[2] = 90.0f;
    ViewCamera& camera = g_ViewCameras[0];
    camera.mode = 1;
    UpdateCamera(&camera, 0);
    EXPECT_FLOAT_EQ(camera.eye[2], 60.0f);
    EXPECT_FLOAT_EQ(camera.eye[1], 60.0f);
    EXPECT_GT(camera.target[2], camera.eye[2]);

    // Placed starts ease the eye half way each update.
    g_PlacedStartMode = 1;
    bike.frontPoint[2] = 390.0f;
    bike.backPoint[2] = 300.0f;
    UpdateCamera(&camera, 0);
    EXPECT_FLOAT_EQ(camera.eye[2], 60.0f + 150.0f);
    g_PlacedStartMode = 0;

    // A rider character's model has no bike parts: the eye sits higher.
    BikeModelRoot character{};
    const BikeModelRoot* vehicle = bike.model;
    bike.model = &character;
    UpdateCamera(&camera, 1);
    EXPECT_FLOAT_EQ(camera.eye[1], 100.0f);
    bike.model = vehicle;
}

}  // namespace

namespace {

TEST_F(CameraEvents, FixedShotEyeIsPulledInFrontOfAWall)
{
    using namespace collision_fixture;
    InitArenas();
    g_RouteMask = 7;
    // A wall across z = -500 between the object and the shot's eye.
    std::vector<Point> wall = {Point{-2000, -2000, -500}, Point{2000, -2000, -500}, Point{2000, 2000, -500},
                               Point{-2000, 2000, -500}};
    SetPieces({BuildMesh(wall, {Tri{0, 1, 2}, Tri{0, 2, 3}}, 4000)});
    PostObjectCameraEvent(&g_Bikes[0], Object(0, 24), nullptr);  // mode 12
    ChooseCameraEvent();
    const ViewCamera& inset = g_ViewCameras[1];
    EXPECT_EQ(inset.mode, 12u);
    EXPECT_FLOAT_EQ(inset.target[1], 200.0f);
    EXPECT_GT(inset.eye[2], -500.0f);  // would be -1024 without the wall
    EXPECT_LT(inset.eye[2], -400.0f);
    g_TrackPieces = nullptr;

    // Without a wall the eye keeps its shot.
    ClearCameraEvents();
    PostObjectCameraEvent(&g_Bikes[0], Object(1, 24), nullptr);
    ChooseCameraEvent();
    EXPECT_FLOAT_EQ(inset.eye[2], -1024.0f);
    EXPECT_FLOAT_EQ(inset.eye[1], 256.0f);
}

}  // namespace

namespace {

TEST_F(CameraEvents, FreeCameraFliesFromTheFourthPad)
{
    ViewCamera& camera = g_ViewCameras[0];
    camera.mode = 6;
    camera.target[2] = 100.0f;
    camera.up[1] = 1.0f;
    g_FrameTicks = 1;
    g_ContPads[3] = OSContPad{};

    g_ContPads[3].stickY = 8;  // 8 x 8 / 128 is under a unit: no move
    UpdateCamera(&camera, 0);
    EXPECT_FLOAT_EQ(camera.eye[2], 0.0f);
    g_ContPads[3].stickY = -64;
    UpdateCamera(&camera, 0);
    EXPECT_FLOAT_EQ(camera.eye[2], -32.0f);
    EXPECT_FLOAT_EQ(camera.target[2], 68.0f);  // the view keeps its length

    g_ContPads[3].stickY = 0;
    g_ContPads[3].button = 0x0200;  // left a degree, then right again
    UpdateCamera(&camera, 0);
    EXPECT_GT(std::fabs(camera.target[0]), 1.0f);
    g_ContPads[3].button = 0x0100;
    UpdateCamera(&camera, 0);
    EXPECT_NEAR(camera.target[0], 0.0f, 1e-3f);
    EXPECT_NEAR(camera.target[2], 68.0f, 1e-3f);
    g_ContPads[3] = OSContPad{};
}

}  // namespace

namespace {

TEST_F(CameraEvents, PausedChaseMovesOnlyWhenItsPauseWordIsSet)
{
    ViewCamera& camera = LevelChase(1.0f);
    UpdateCamera(&camera, 1);
    const float restZ = camera.eye[2];

    g_RacePaused = 1;
    camera.eye[2] = restZ - 100.0f;
    UpdateCamera(&camera, 0);
    EXPECT_FLOAT_EQ(camera.eye[2], restZ - 100.0f);  // left alone
    camera.pauseWord = 1;
    UpdateCamera(&camera, 0);
    EXPECT_NEAR(camera.eye[2], restZ - 90.0f, 1e-3f);  // a tenth of the way back
    g_RacePaused = 0;
    UpdateCamera(&camera, 0);
    EXPECT_EQ(camera.pauseWord, 0u);
}

}  // namespace

namespace {

// A bike backing towards a wall across the road behind it: the chase eye,
// which the spring would take 280 behind the target, is swept from the
// target and held the sphere's radius in front of the wall, on every tick
// and without swinging once the bike stops. With no wall it goes the whole
// way.
TEST_F(CameraEvents, ChaseEyeIsHeldInFrontOfAWallBehindTheBike)
{
    using namespace collision_fixture;
    constexpr int16_t kWall = -450;
    for (const bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "a wall behind" : "no wall");
        InitArenas();
        g_RouteMask = 7;
        std::vector<Point> points = {Point{-2000, -2000, kWall}, Point{2000, -2000, kWall},
                                     Point{2000, 2000, kWall}, Point{-2000, 2000, kWall}};
        if (wall)
            SetPieces({BuildMesh(points, {Tri{0, 1, 2}, Tri{0, 2, 3}}, 4000)});
        BikeRecord& bike = g_Bikes[0];
        ViewCamera& camera = LevelChase(0.0f);
        UpdateCamera(&camera, 1);
        float most = 0.0f, last = camera.eye[2];
        for (int t = 1; t <= 90; ++t) {
            Set(bike, -10.0f * std::min(t, 30));
            bike.motion[2] = t <= 30 ? -10.0f : 0.0f;
            UpdateCamera(&camera, 0);
            if (wall) {
                ASSERT_GE(camera.eye[2], kWall + 49.0f) << t;
            }
            if (t > 80)
                most = std::max(most, std::fabs(camera.eye[2] - last));
            last = camera.eye[2];
        }
        EXPECT_NEAR(camera.eye[2], wall ? kWall + 50.0f : -300.0f + 42.0f - 280.0f, 10.0f);
        EXPECT_LT(most, 0.5f);  // at rest, not swinging against the wall
        g_TrackPieces = nullptr;
    }
}

}  // namespace
