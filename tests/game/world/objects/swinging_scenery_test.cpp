/*
 * Tests the swinging scenery pieces made from 40-byte track records, where byte 35 picks kind 0 (a
 * swinging piece) or kind 1 (a rotor). SwingAngle is checked at the quarter points of its 16-bit
 * phase. CreateSwingObject is checked for mirroring the record in place, and for skipping pieces
 * whose model is missing and rotors in a three-player race. UpdateSwingMotion is checked for
 * rebuilding the matrix stored just after the WorldObject head only while a view sees the piece.
 * The last two tests check that the draw emits lights taken from the track's placed-light grid and
 * from the lit track under the piece.
 */
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "race/track_objects.h"
#include "race/world_objects.h"
#include "world/objects/swinging_scenery.h"

#include <gtest/gtest.h>

#include <array>

#include "console/os/console_address.h"
#include "render/gbi_builders.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/lit_track.h"
#include "tests/game/world/objects/placed_record.h"

namespace {

using world_object_test::WorldObjectTest;
class SwingingSceneryTest : public WorldObjectTest {
protected:
    // Placed models are installed here so that CreateSwingObject finds a model for both kinds. The
    // missing-model test uses the base fixture to go without them.
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        placed_test::InstallPlacedModels();
    }
};

// Fields are stored big-endian. Bytes 8..11 are 0xFFFFFF9C, which is x = -100 as a 32-bit value.
// Byte 21 set makes the 32-bit scale at 20 equal 65536, that is 1.0 in 16.16. Forward x, up x and
// up z are the 16-bit values at offsets 2, 24 and 28.
std::array<uint8_t, 40> SwingRecord(uint8_t kindByte)
{
    std::array<uint8_t, 40> r{};
    r[0] = kTrackObjectSwing;
    r[1] = 1;
    r[3] = 10;                                             // forward x
    r[8] = 0xFF, r[9] = 0xFF, r[10] = 0xFF, r[11] = 0x9C;  // x -100
    r[21] = 1;                                             // scale 1.0
    r[25] = 20;                                            // up x
    r[29] = 5;                                             // up z
    r[35] = kindByte;
    return r;
}

// The phase spans 65536. A quarter of it gives +15, half returns to 0, and three quarters gives
// -15.
TEST_F(SwingingSceneryTest, SwingAngleAtQuarterPhases)
{
    EXPECT_NEAR(SwingAngle(0), 0.0f, 1e-3);
    EXPECT_NEAR(SwingAngle(16384), 15.0f, 1e-2);
    EXPECT_NEAR(SwingAngle(32768), 0.0f, 1e-2);
    EXPECT_NEAR(SwingAngle(49152), -15.0f, 1e-2);
}

// The record is rewritten in place. x goes from -100 to 100, forward x from 10 to -10 and up x
// from 20 to -20, while up z stays 5 and scale stays 65536. The new object is placed at the
// mirrored x of 100.
TEST_F(SwingingSceneryTest, MirroringNegatesOnlyXForwardXAndUpX)
{
    for (uint8_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        g_MirrorTrack = 1;
        auto r = SwingRecord(kind);
        EXPECT_EQ(CreateSwingObject(reinterpret_cast<TrackObjectRecord*>(r.data())), 40u);
        auto* record = reinterpret_cast<TrackObjectRecord*>(r.data());
        EXPECT_EQ(TrackObjectS32(record, 8), 100);
        EXPECT_EQ(TrackObjectS16(record, 2), -10);
        EXPECT_EQ(TrackObjectS16(record, 24), -20);
        EXPECT_EQ(TrackObjectS16(record, 28), 5);
        EXPECT_EQ(TrackObjectS32(record, 20), 65536);
        ASSERT_NE(g_LastWorldObject, nullptr);
        EXPECT_FLOAT_EQ(g_LastWorldObject->position[0], 100.0f);
    }
}

// Without placed models neither kind is made, yet 40 bytes are still reported. Only the kind 0
// record's bytes are compared with the copy.
TEST_F(WorldObjectTest, APieceWhoseModelIsMissingIsNotMadeAndItsRecordStaysAsItWas)
{
    for (uint8_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        auto r = SwingRecord(kind);
        const auto before = r;
        g_LastWorldObject = nullptr;
        EXPECT_EQ(CreateSwingObject(reinterpret_cast<TrackObjectRecord*>(r.data())), 40u);
        EXPECT_EQ(g_LastWorldObject, nullptr);
        if (kind == 0) {
            EXPECT_EQ(r, before);
        }
    }
}

// With three players a rotor record makes nothing, while a swinging record in the same race is
// still made.
TEST_F(SwingingSceneryTest, RotorsAreLeftOutWithThreeHumans)
{
    g_NumPlayers = 3;
    auto rotor = SwingRecord(1);
    g_LastWorldObject = nullptr;
    EXPECT_EQ(CreateSwingObject(reinterpret_cast<TrackObjectRecord*>(rotor.data())), 40u);
    EXPECT_EQ(g_LastWorldObject, nullptr);
    auto swing = SwingRecord(0);
    CreateSwingObject(reinterpret_cast<TrackObjectRecord*>(swing.data()));
    EXPECT_NE(g_LastWorldObject, nullptr);
}

TEST_F(SwingingSceneryTest, MatricesAreRebuiltOnlyWhileSeen)
{
    auto r = SwingRecord(0);
    CreateSwingObject(reinterpret_cast<TrackObjectRecord*>(r.data()));
    WorldObject* node = g_LastWorldObject;
    ASSERT_NE(node, nullptr);
    g_FrameTicks = 1;
    // Both views' eyes are moved 1e7 away along x, so neither sees the piece.
    g_ViewCameras[0].eye[0] = 1e7f;  // far away: unseen
    g_ViewCameras[1].eye[0] = 1e7f;
    // The piece's matrix is read from just past the WorldObject head.
    Mtx before = *reinterpret_cast<Mtx*>(reinterpret_cast<uint8_t*>(node) + sizeof(WorldObject));
    UpdateSwingMotion(node, g_WorldObjectList);
    Mtx after = *reinterpret_cast<Mtx*>(reinterpret_cast<uint8_t*>(node) + sizeof(WorldObject));
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(Mtx)), 0);
    g_ViewCameras[0].eye[0] = -100.0f;
    // The mask is cleared so that this update's sight decides whether the matrix is rebuilt.
    node->viewMask = 0;
    UpdateSwingMotion(node, g_WorldObjectList);
    after = *reinterpret_cast<Mtx*>(reinterpret_cast<uint8_t*>(node) + sizeof(WorldObject));
    EXPECT_NE(std::memcmp(&before, &after, sizeof(Mtx)), 0);
}

TEST_F(SwingingSceneryTest, BothPiecesAreLitByTheTracksPlacedLights)
{
    // One grid cell of 1000 units with one placed light at its corner; the
    // pieces stand 150 units from it, half way between its radii: half its
    // colour, coming from -x.
    PlacedLight placed[1] = {{{0, 0, 0}, 200, 100, {90, 60, 30}, 0}};
    uint16_t refs[1] = {0};
    LightCellEntry entries[2] = {{0, 0x8001, 5, 0}, {0, 0, 0, 0}};
    uint32_t cells[1] = {0};
    // A grid of one 1000-unit cell that refers to the one placed light, with radii 200 and 100 and
    // colour 90, 60, 30.
    LightGrid grid{1000, 1, 1, {0, 0, 0}, cells, entries, 2, refs, 1, placed, 1};
    g_TrackLightGrid = &grid;
    g_LightFade = 1.0f;
    g_FramePoolPtr = static_cast<uint8_t*>(ArenaAlloc(8192));
    g_FramePoolEnd = g_FramePoolPtr + 8192;
    auto* list = static_cast<GbiCommand*>(ArenaAlloc(256 * sizeof(GbiCommand)));
    g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(16 * sizeof(MatrixSlot)));
    g_FrameTicks = 1;
    // The command word that loads light 0. The first such command in the list is the light that
    // gets checked.
    const uint32_t firstLight = dl::MoveMem(MoveMemLight(0), 0).w0;
    for (uint8_t kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "swinging piece" : "rotor piece");
        auto r = SwingRecord(kind);
        r[8] = r[9] = r[10] = 0, r[11] = 150;  // x 150
        CreateSwingObject(reinterpret_cast<TrackObjectRecord*>(r.data()));
        WorldObject* node = g_LastWorldObject;
        ASSERT_NE(node, nullptr);
        g_ViewCameras[0].eye[0] = 100.0f;
        node->viewMask = 0;
        node->update(node, g_WorldObjectList);  // no track: the node colours stay mid-grey
        ++g_FrameCounter;
        g_DisplayListPtr = list;
        g_MatrixCount = 0;
        node->draw(&g_ViewCameras[0], node, 0);
        const ConsoleLight* light = nullptr;
        for (GbiCommand* at = list; at < g_DisplayListPtr && !light; ++at) {
            if (at->w0 == firstLight)
                light = console::ToHostAs<ConsoleLight>(at->w1);
        }
        ASSERT_NE(light, nullptr);
        // Worked: 150 lies half way between radii 100 and 200, giving half of 90, 60, 30, that is
        // 45, 30, 15.
        EXPECT_EQ(light->colour[0], 45);
        EXPECT_EQ(light->colour[1], 30);
        EXPECT_EQ(light->colour[2], 15);
        EXPECT_EQ(light->direction[0], 127);
        // At least two matrices are drawn per piece.
        EXPECT_GE(g_MatrixCount, 2);
    }
    // The grid is detached so that later tests draw without placed lights.
    g_TrackLightGrid = nullptr;
}

// Made while the start lamps hold the track dark, a piece takes the faded-out
// colour of the track under it; once the lights are up it is drawn in the
// sections' colour, not the start's black for the whole race.
TEST_F(SwingingSceneryTest, BothPiecesAreLitByTheTrackUnderThemOnceTheStartIsOver)
{
    const scenery_test::LitTrack track({200, 160, 120});
    g_FramePoolPtr = static_cast<uint8_t*>(ArenaAlloc(8192));
    g_FramePoolEnd = g_FramePoolPtr + 8192;
    auto* list = static_cast<GbiCommand*>(ArenaAlloc(256 * sizeof(GbiCommand)));
    g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(16 * sizeof(MatrixSlot)));
    g_FrameTicks = 1;
    for (uint8_t kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "swinging piece" : "rotor piece");
        auto r = SwingRecord(kind);
        r[8] = r[9] = r[10] = r[11] = 0;
        // Bytes 18 and 19 are 0x0258, a big-endian z of 600, which stands the piece over the first
        // section.
        r[18] = 0x02, r[19] = 0x58;  // z 600, over the first section
        // Made and first updated with the fade at 0. The second update, with the fade at 1 and the
        // mask cleared, must take up the track colour.
        g_LightFade = 0.0f;
        CreateSwingObject(reinterpret_cast<TrackObjectRecord*>(r.data()));
        WorldObject* node = g_LastWorldObject;
        ASSERT_NE(node, nullptr);
        node->update(node, g_WorldObjectList);
        g_LightFade = 1.0f;
        node->viewMask = 0;
        node->update(node, g_WorldObjectList);
        ++g_FrameCounter;
        g_DisplayListPtr = list;
        g_MatrixCount = 0;
        node->draw(&g_ViewCameras[0], node, 0);
        bool lit = false;
        for (GbiCommand* at = list; at < g_DisplayListPtr; ++at) {
            // Any of the eight light slots may carry the track colour, so every one is checked.
            for (uint32_t n = 0; n < 8; ++n) {
                if (at->w0 != dl::MoveMem(MoveMemLight(n), 0).w0)
                    continue;
                const auto* light = console::ToHostAs<ConsoleLight>(at->w1);
                lit = lit || (light->colour[0] == 200 && light->colour[1] == 160 && light->colour[2] == 120);
            }
        }
        EXPECT_TRUE(lit);
    }
}

}  // namespace
