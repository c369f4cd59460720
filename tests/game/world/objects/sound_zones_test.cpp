/*
 * Checks sound zones made from placed records and from scripted pieces by swapping the zone's
 * sound calls for recorders that log each play, change and stop. SetUp installs the recorders and
 * clears the log, and TearDown puts the default calls back. Each test places bike 0 and the view's
 * eye, runs UpdateSoundZone and compares the log against the expected samples and volumes. The
 * g_playing switch decides whether a started sample still counts as playing.
 */
#include "world/objects/sound_zones.h"
#include "world/objects/transform_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/vector_math.h"
#include "frontend/game_data.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/placed_record.h"
#include "world/objects/placed_objects.h"

namespace {

using namespace placed_test;
using world_object_test::WorldObjectTest;

// One logged call; for a stop, wav holds the sample id instead of a sample number.
struct Call {
    std::string what;
    int32_t wav;
    int32_t volume;
    int32_t extra;
};
// The lambdas capture nothing, so they reach the log and the playing switch through these globals.
std::vector<Call> g_soundCalls;
bool g_playing = true;

SoundZoneCalls RecordingCalls()
{
    SoundZoneCalls c{};
    // Play always hands back id 7, and isPlaying echoes that id until g_playing is cleared, which
    // makes the zone see its sample as having ended.
    c.play = [](int32_t wav, float, int32_t volume, int32_t, int32_t extra) -> uint32_t {
        g_soundCalls.push_back({"play", wav, volume, extra});
        return 7;
    };
    c.change = [](uint32_t, float, int32_t volume, int32_t, int32_t extra) {
        g_soundCalls.push_back({"change", 0, volume, extra});
    };
    c.stop = [](uint32_t id) { g_soundCalls.push_back({"stop", static_cast<int32_t>(id), 0, 0}); };
    c.isPlaying = [](uint32_t id) { return g_playing ? id : 0u; };
    return c;
}

class SoundZonesTest : public WorldObjectTest {
protected:
    // The base SetUp runs first, then the recorders replace the calls; the single view follows
    // bike 0, whose position RiderAt sets.
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        g_SoundZoneCalls = RecordingCalls();
        g_soundCalls.clear();
        g_playing = true;
        g_NumViews = 1;
        g_ViewCameras[0].followedBike = &g_Bikes[0];
    }
    void TearDown() override { g_SoundZoneCalls = DefaultSoundZoneCalls(); }

    WorldObject* Zone(int32_t selector, uint8_t volume = 255, uint8_t edge = 0)
    {
        // The record lives in a member so its bytes outlive the spawn, and clearing
        // g_LastWorldObject first makes a selector that builds nothing return null instead of an
        // earlier zone.
        record = PlacedRecord(kTrackObjectSoundZone, kWorldBox, selector, volume, edge);
        g_LastWorldObject = nullptr;
        SpawnPlacedObject(AsRecord(record));
        return g_LastWorldObject;
    }
    void RiderAt(float x, float y, float z)
    {
        Set3(g_Bikes[0].position, x, y, z);
        // The listener sits on the zone's centre, so distance takes nothing away.
        Set3(g_ViewCameras[0].eye, 600, 1200, 500);
    }
    std::array<uint8_t, 64> record{};
};

TEST_F(SoundZonesTest, BoxZoneStartsChangesRestartsAndStopsItsSample)
{
    WorldObject* zone = Zone(13);  // sound 95
    ASSERT_NE(zone, nullptr);
    // x = 0 lies before the box's corner at 100, so nothing is played.
    RiderAt(0, 0, 0);
    UpdateSoundZone(zone, g_WorldObjectList);
    EXPECT_TRUE(g_soundCalls.empty());

    RiderAt(600, 1200, 500);  // the middle: full gain
    UpdateSoundZone(zone, g_WorldObjectList);
    ASSERT_EQ(g_soundCalls.size(), 1u);
    EXPECT_EQ(g_soundCalls[0].what, "play");
    EXPECT_EQ(g_soundCalls[0].wav, 95);
    EXPECT_NEAR(g_soundCalls[0].volume, 65536, 2);

    // While the sample is still playing, a second tick adjusts it instead of starting it again.
    UpdateSoundZone(zone, g_WorldObjectList);
    EXPECT_EQ(g_soundCalls.back().what, "change");

    g_playing = false;  // ended by itself: dropped, then started again a tick later
    // Once isPlaying answers 0, this tick logs nothing, so the size stays at 2.
    UpdateSoundZone(zone, g_WorldObjectList);
    EXPECT_EQ(g_soundCalls.size(), 2u);
    g_playing = true;
    UpdateSoundZone(zone, g_WorldObjectList);
    EXPECT_EQ(g_soundCalls.back().what, "play");

    // 1101 is one unit past the face at 100 + 1000.
    RiderAt(1101, 1200, 500);  // just out through a face
    UpdateSoundZone(zone, g_WorldObjectList);
    EXPECT_EQ(g_soundCalls.back().what, "stop");
    size_t calls = g_soundCalls.size();
    // After the stop, further ticks outside the box make no calls.
    UpdateSoundZone(zone, g_WorldObjectList);
    EXPECT_EQ(g_soundCalls.size(), calls);
}

TEST_F(SoundZonesTest, FaceIsInsideAtNoVolumeAndEdgeGainWidensTheLoudMiddle)
{
    WorldObject* zone = Zone(0, 255, 0);
    RiderAt(1100, 1200, 500);  // on the far face of axis 1
    UpdateSoundZone(zone, g_WorldObjectList);
    ASSERT_EQ(g_soundCalls.size(), 1u);
    EXPECT_EQ(g_soundCalls[0].wav, 17);
    EXPECT_EQ(g_soundCalls[0].volume, 0);

    g_soundCalls.clear();
    WorldObject* wide = Zone(0, 255, 255);  // gain x (16 + 1): loud a sixteenth in from each face
    ASSERT_NE(wide, nullptr);
    // x = 225 lies 125 units, an eighth of the axis, inside the near face.
    RiderAt(100 + 1000 / 8, 1200, 500);
    UpdateSoundZone(wide, g_WorldObjectList);
    ASSERT_EQ(g_soundCalls.size(), 1u);
    EXPECT_NEAR(g_soundCalls[0].volume, 65536, 2);
}

TEST_F(SoundZonesTest, SelectorsPastTheSoundTableMakeNoZone)
{
    for (int32_t selector : {18, 99, -1}) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(Zone(selector), nullptr);
    }
}

TEST_F(SoundZonesTest, LapWindowRampsOverFiveHundredProgressUnits)
{
    WorldObject* zone = Zone(100, 255);
    ASSERT_NE(zone, nullptr);
    g_TrackVariant = 0;  // window 20800 .. 33200
    struct Case {
        int32_t progress;
        int32_t volume;  // -1: no sample
    };
    for (Case c : {Case{20799, -1}, Case{20800, 0}, Case{21050, 32768}, Case{21300, 65536},
                   Case{27000, 65536}, Case{32950, 32768}, Case{33199, 131}, Case{33200, -1}}) {
        SCOPED_TRACE(c.progress);
        g_soundCalls.clear();
        // Progress is offset by 0x30000 before the window value is added. The ramp is 500 units
        // long: 21050 is half-way and gives 32768, and 33199 is 1/500 from the end and gives 65536
        // / 500 ≈ 131.
        g_ViewCameras[0].tracker.progress = 0x30000 + c.progress;
        UpdateSoundZone(zone, g_WorldObjectList);
        if (c.volume < 0) {
            for (const Call& call : g_soundCalls)
                EXPECT_EQ(call.what, "stop");
            continue;
        }
        ASSERT_EQ(g_soundCalls.size(), 1u);
        // The log is cleared on each case, but the sample keeps playing from the case before, so
        // the first call is either a play of sample 87 or a change.
        EXPECT_EQ(g_soundCalls[0].wav == 87 || g_soundCalls[0].what == "change", true);
        EXPECT_NEAR(g_soundCalls[0].volume, c.volume, 1);
        EXPECT_EQ(g_soundCalls[0].extra, 48);
    }
}

TEST_F(SoundZonesTest, ScriptZoneIsACubeOnThePointOnMirroredTracksToo)
{
    for (int32_t mirror : {0, 1}) {
        SCOPED_TRACE(mirror);
        g_MirrorTrack = mirror;
        // Emptying the list makes the new zone its first node.
        g_WorldObjectList->next = nullptr;
        const int32_t point[3] = {-5000, 1000, 20000};
        BuildScriptSoundZoneAt(point);
        WorldObject* zone = g_WorldObjectList->next;
        ASSERT_NE(zone, nullptr);
        // The zone's x sits 8192 below the point under both mirror settings.
        EXPECT_FLOAT_EQ(zone->position[0], -5000 - 8192);
        g_soundCalls.clear();
        RiderAt(-5000, 1000, 20000);
        Set3(g_ViewCameras[0].eye, -5000, 1000, 20000);
        UpdateSoundZone(zone, g_WorldObjectList);
        ASSERT_EQ(g_soundCalls.size(), 1u);
        EXPECT_EQ(g_soundCalls[0].wav, 94);  // selector 12
        // Full gain scaled by 200/255 is about 51400.
        EXPECT_NEAR(g_soundCalls[0].volume, 65536 * 200 / 255, 2);
    }
}

// One zone for each moving piece whose script is the gentle bob (99), on
// its pivot; other pieces, and a race with two players, get none.
TEST_F(SoundZonesTest, EveryGentleBobPieceGetsAZoneOnItsPivot)
{
    // A leading 99 marks the gentle bob, and the next three values, 3000, 700 and -4000, are the
    // pivot the zones are expected on; the rock's leading 2 gets no zone.
    int32_t bob[13] = {99, 3000, 700, -4000, 4096, 0, 0, 0, 0, 4096, 0, 4096, 0};
    int32_t rock[10] = {2, 100, 100, 100, 4096, 0, 0, 0, 0, 4096};
    ScriptedPiece pieces[3] = {};
    pieces[0].script = {rock, 10};
    pieces[1].script = {bob, 13};
    pieces[2].script = {bob, 13};
    g_ScriptedPieces = pieces;
    struct Case {
        int32_t players;
        int32_t zones;
    } cases[] = {{1, 2}, {2, 0}};
    for (const Case& c : cases) {
        g_NumPlayers = c.players;
        // Both the list and the piece count are reset for each case.
        g_WorldObjectList->next = nullptr;
        g_ScriptedPieceCount = 3;
        BuildScriptSoundZones();
        int32_t zones = 0;
        for (WorldObject* o = g_WorldObjectList->next; o; o = o->next) {
            EXPECT_FLOAT_EQ(o->position[0], 3000 - 8192);
            EXPECT_FLOAT_EQ(o->position[2], -4000 - 8192);
            ++zones;
        }
        EXPECT_EQ(zones, c.zones) << c.players << " players";
    }
    // The globals are put back so nothing keeps pointing at the local pieces array after the test
    // returns.
    g_NumPlayers = 1;
    g_ScriptedPieces = nullptr;
    g_ScriptedPieceCount = 0;
}

}  // namespace
