// A ring track of flat road, bikes placed on it, and recording neighbours
// for the rider update, chassis and computer-rider tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/random.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "race/bike_chassis.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/cpu_riders.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"
#include "race/track_geometry.h"
#include "race/track_section.h"
#include "tests/data/codec_fixtures.h"
#include "tools/testdata/track_file.h"

namespace rider_test {

// Every call recorded so far, in order, as text. SetUp clears it, so a test sees only the calls
// made since its last SetUp.
inline std::vector<std::string> g_calls;

// Each recorded call is one exact string, such as "bike 2 sound 14 volume 80", so a test can count
// it with Count.
inline void Note(const std::string& call)
{
    g_calls.push_back(call);
}

// Every neighbour of the rider update records its call.
inline RiderServices RecordingServices()
{
    // Value-initialised, so any service not assigned below keeps its default-constructed state.
    RiderServices s{};
    // Every play reports sound id 1.
    s.soundPlay = [](int32_t wav, float, int32_t, int32_t, int32_t) -> uint32_t {
        Note("sound " + std::to_string(wav));
        return 1;
    };
    s.soundStop = [](uint32_t) { Note("stop"); };
    // The bike number is the record's offset from g_Bikes, so it only means something for bikes in
    // that array.
    s.playBikeSoundEx = [](BikeRecord* bike, int32_t wav, float, int32_t volume) {
        Note("bike " + std::to_string(bike - g_Bikes) + " sound " + std::to_string(wav) + " volume " +
             std::to_string(volume));
    };
    // Not recorded; each call hands back loop-sound id 7 through id.
    s.updateBikeLoopSound = [](BikeRecord*, int32_t, float, int32_t, uint32_t* id) { *id = 7; };
    s.rumbleSet = [](BikeRecord* bike, int32_t level, int32_t period) {
        Note("rumble " + std::to_string(bike - g_Bikes) + " " + std::to_string(level) + " " +
             std::to_string(period));
    };
    s.applyBikeHitImpulse = [](BikeRecord* bike, float*, float scale) {
        Note("impulse " + std::to_string(bike - g_Bikes) + " " + std::to_string(scale));
    };
    // Only records the call and creates no snapshot; RiderRaceTest::Race replaces it with one that
    // also creates the snapshot.
    s.createRiderSnapshot = [](BikeRecord* bike) { Note("snapshot " + std::to_string(bike - g_Bikes)); };
    // Does nothing and records nothing.
    s.selectRiderAnimation = [](BikeRecord*) {};
    s.queueAnnouncer = [](int32_t wav, int32_t) { Note("announce " + std::to_string(wav)); };
    s.requestWeapon = [](BikeRecord*, int32_t type) { Note("weapon " + std::to_string(type)); };
    return s;
}

// Only whole strings match, so "snapshot 1" is not counted for "snapshot 10".
inline int Count(const std::string& call)
{
    int n = 0;
    for (const std::string& c : g_calls)
        n += c == call;
    return n;
}

// The floor spans -9000 to 9000 in x and z, wider than the ring radius plus any lateral offset a
// test uses.
constexpr int16_t kFloorHalf = 9000;
constexpr int32_t kRingRadius = 6000;
constexpr int kRingSections = 24;

// A flat square of road with a ring of sections on it, all of one surface type.
inline testdata::TrackPieceDesc RingPiece(uint8_t surface = 0)
{
    testdata::TrackPieceDesc piece;
    piece.textures.push_back(testdata::SampleTexture(3, 1));
    piece.texCoords = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
    testdata::TrackGroupDesc group;
    group.corner1 = {-kFloorHalf, -100, -kFloorHalf};
    group.corner2 = {kFloorHalf, 200, kFloorHalf};
    testdata::TrackTokens& t = group.tokens;
    t.Texture(0);
    // The four corners at y 0. The collision triangles index them as 0,2,1 and 0,3,2, which
    // together cover the square.
    t.CompactVertices({{-kFloorHalf, 0, -kFloorHalf},
                       {kFloorHalf, 0, -kFloorHalf},
                       {kFloorHalf, 0, kFloorHalf},
                       {-kFloorHalf, 0, kFloorHalf}});
    piece.groups.push_back(group);
    testdata::TrackDataDesc& data = piece.data;
    data.upper = {kFloorHalf, 200, kFloorHalf};
    data.lower = {-kFloorHalf, -100, -kFloorHalf};
    data.sections = testdata::LoopSections(kRingSections, kRingRadius);
    data.sections[0].link = 0x8000 | kRingSections;  // the walk back from the start line goes on round
    for (testdata::TrackSectionDesc& s : data.sections)
        s.extent1 = s.extent2 = 40;
    // Both triangles carry the same surface, so the whole road has the one surface type passed in.
    data.triangles = {{0, 2, 1, 7, surface, 0, 0}, {0, 3, 2, 7, surface, 0, 0}};
    data.bspNodes = {0, 0xFE00, 0xFE01, 0, 0};
    data.leafLists = {1};
    return piece;
}

class RiderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every global that the rider code reads is reset here. Race calls SetUp again before each
        // race, which is what lets two races repeat exactly.
        InitArenas();
        g_TrackPieces = nullptr;
        g_RiderServices = RecordingServices();
        g_calls.clear();
        // A fixed random state makes the computer riders' choices the same on every run.
        g_RandomState = {0xF676, 0x8770};
        g_RouteMask = 1;
        g_MirrorTrack = 0;
        g_PlacedStartMode = 0;
        g_TrackVariant = 0;
        g_GameMode = 0;
        g_RaceCheatFlags = 0;
        g_NumViews = 1;
        g_NumPlayers = 0;
        g_NumBikes = 0;
        g_StartSequenceState = 0;
        // Run increments the counter before using it, so the first tick here is 662: an even frame
        // and not a render tick.
        g_FrameCounter = 661;
        g_RenderedFrames = 0;
        g_RaceLaps = 3;
        g_HighestLap = -1;
        g_FinishOrder.count = 0;
        for (ViewCamera& camera : g_ViewCameras)
            camera = ViewCamera{};
        for (BikeRecord& bike : g_Bikes)
            bike = BikeRecord{};
        for (ProfileRecord*& profile : g_RacerProfiles)
            profile = nullptr;
        model_ = BikeModelRoot{};
        // Both wheel references lie on z, 60 in front of and 60 behind the centre.
        model_.displayLists[0] = 1;  // a bike, not a rider character
        model_.frontReference[2] = -60.0f;
        model_.rearReference[2] = 60.0f;
    }
    void TearDown() override
    {
        // Restores the services captured in saved_ when the fixture was built, before SetUp
        // replaced them.
        g_Track = nullptr;
        g_TrackPieces = nullptr;
        g_RiderServices = saved_;
    }

    void LoadRing(uint8_t surface = 0)
    {
        // The old image window is freed before the new file is mapped.
        image_.reset();
        image_ = std::make_unique<fixtures::ImageWindow>(testdata::BuildTrackFile({RingPiece(surface)}));
        // Slot 3 is the slot that LoadTrackGeometry(3) reads. A failed ASSERT here returns only
        // from LoadRing; the calling test carries on, with the failure recorded.
        g_TrackFiles[3] = image_->Address();
        ASSERT_TRUE(LoadTrackGeometry(3));
        ASSERT_NE(TrackSections(), nullptr);
    }

    // A bike at `angle` degrees round the ring (0 = the start line),
    // `lateral` outwards, facing along the ring, its wheels on the road.
    BikeRecord* Place(int index, float angle, float lateral = 0.0f, int32_t state = kRaceStateComputer)
    {
        BikeRecord* bike = &g_Bikes[index];
        bike->model = &model_;
        bike->raceState = state;
        bike->counterPair[0] = 3;
        double a = angle * M_PI / 180.0;
        float r = kRingRadius + lateral;
        // Example: angle 90 with lateral 150 gives r = 6150 and a position of about (6150, 50, 0).
        // The direction (cos a, 0, -sin a) is the derivative of the position with respect to the
        // angle, so bikes face towards increasing angle.
        float position[3] = {static_cast<float>(r * std::sin(a)), 50.0f, static_cast<float>(r * std::cos(a))};
        float direction[3] = {static_cast<float>(std::cos(a)), 0.0f, static_cast<float>(-std::sin(a))};
        PlaceRider(bike, direction, position, 1);
        // Placing only bike 5 makes Run update bikes 0 to 5, including records that were never
        // placed.
        g_NumBikes = std::max(g_NumBikes, index + 1);
        return bike;
    }

    // Ticks of the race thread's order: on every second tick the computer
    // riders drive and the race order is rebuilt.
    void Run(int ticks)
    {
        for (int k = 0; k < ticks; ++k) {
            ++g_FrameCounter;
            // Odd frames are render ticks; for example, frame 663 gives 1 and frame 664 gives 0.
            g_RenderTick = (g_FrameCounter & 1) ? 1 : 0;
            if (g_RenderTick)
                ++g_RenderedFrames;
            for (int i = 0; i < g_NumBikes; ++i) {
                // A bike that is out is skipped for both driving and updating.
                if (g_Bikes[i].raceState == kRaceStateOut)
                    continue;
                if (g_RenderTick)
                    CpuRiderDrive(&g_CpuPads[i], &g_Bikes[i], &kDefaultRiderControls);
                RiderUpdate(&g_CpuPads[i], i, i, g_LastButtons[i], &kDefaultRiderControls, g_RenderTick, 0);
                // Saved after the update, so the next call receives this tick's buttons as the
                // previous ones.
                g_LastButtons[i] = g_CpuPads[i].button;
            }
            if (g_RenderTick) {
                // Rebuilt once per render tick, after every bike has moved.
                RebuildProximityBuckets();
                SortRaceOrder();
            }
        }
    }

    // Initialised at construction, before SetUp installs the recording set.
    RiderServices saved_ = g_RiderServices;
    // The one model that every placed bike points to.
    BikeModelRoot model_{};
    std::unique_ptr<fixtures::ImageWindow> image_;
};

}  // namespace rider_test
