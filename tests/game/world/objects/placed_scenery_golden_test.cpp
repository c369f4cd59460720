// A golden frame of the lit placed scenery: a swinging piece, a rotor, the
// circling craft, the glider, both wanderers and the fly-by with its
// sparkles, made from their records with the data set's models and drawn
// by the display-list interpreter and the rasteriser.
#include <gtest/gtest.h>

#include <memory>

#include "common/float_matrix.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "present/frame/game_frame.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/track_objects.h"
#include "race/world_object_services.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/object_view_rig.h"
#include "tests/game/world/objects/placed_record.h"
#include "tests/golden/golden_frame.h"
#include "tests/render/gbi_rig.h"
#include "tools/testdata/object_stream.h"
#include "world/objects/placed_objects.h"
#include "world/objects/swinging_scenery.h"

namespace {

using namespace placed_test;

// A box of the world's axes, the third (its up) along y.
std::array<uint8_t, 64> Scenery(int32_t kind, std::array<int32_t, 3> corner, std::array<int16_t, 3> size)
{
    return PlacedRecord(
        kTrackObjectPlaced,
        {{size[0], size[1], size[2]}, {corner[0], corner[1], corner[2]}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        kind);
}

std::vector<uint8_t> Swing(std::array<int32_t, 3> at, int32_t scale, bool rotor)
{
    testdata::ObjectRecord r(kTrackObjectSwing, 0xFF, 40);
    r.S16(6, 4096).S32(8, at[0]).S32(12, at[1]).S32(16, at[2]).S32(20, scale).S16(26, 4096);
    r.S32(32, rotor ? 1 : 0);
    return r.Bytes();
}

TEST(PlacedSceneryGolden, EveryVisibleKindLooksAsItDid)
{
    auto rig = std::make_unique<gbi::Rig>(320, 240);
    InitArenas();
    ResetRaceGlobals();
    g_WorldObjectServices = world_object_test::RecordingServices();
    g_TrackNumber = 0;
    LoadTrackObjects();
    InstallPlacedModels();
    g_RandomState = RandomState{0x1234, 0x5678};

    auto swing = Swing({-900, 0, 3200}, 65536, false);
    auto rotor = Swing({1100, 0, 3600}, 3 * 65536 / 2, true);
    ASSERT_EQ(CreateSwingObject(reinterpret_cast<TrackObjectRecord*>(swing.data())), 40u);
    ASSERT_EQ(CreateSwingObject(reinterpret_cast<TrackObjectRecord*>(rotor.data())), 40u);
    std::array<std::array<uint8_t, 64>, 6> scenery = {
        Scenery(0, {-700, 900, 2400}, {1000, 600, 300}),  Scenery(1, {-200, 1000, 2000}, {900, 500, 200}),
        Scenery(2, {-650, 80, 1400}, {400, 300, 150}),    Scenery(3, {250, 80, 1400}, {400, 300, 150}),
        Scenery(8, {-1400, 250, 2600}, {2800, 400, 400}), Scenery(4, {0, 0, 0}, {100, 100, 100})};
    for (auto& record : scenery)
        ASSERT_EQ(SpawnPlacedObject(AsRecord(record)), 64u);

    ViewCamera& camera = object_view::LookAlongZ(300, 8000);
    object_view::UpdateObjects(64);

    object_view::ResetDrawPools("scenery lights");
    gbi::List list(64);
    object_view::BeginProjection(list, 8000.0f, 0.2f);
    // Clear air: the fog the pieces' render modes blend in starts beyond
    // the far plane, as a view's pass sets it.
    InitFogRamp();
    list.FogColour(0x506070FF).Cmd(dl::MoveWord(kMoveWordFog, 0, 0x3200CF00));
    g_DisplayListPtr = static_cast<GbiCommand*>(console::RamReserve(64 * 1024, 16, "scenery list"));
    const console::Addr objects = console::ToConsole(g_DisplayListPtr);
    int drawn = 0;
    for (WorldObject* node = g_WorldObjectList->next; node; node = node->next) {
        if (!node->draw || (node->flags & kObjectNotDrawn))
            continue;
        node->draw(&camera, node, 0);
        ++drawn;
    }
    AppendGbi(dl::End());
    EXPECT_EQ(drawn, 7);
    list.Call(objects).End();
    rig->Fill(0x530E);
    rig->FillDepth(1.0f);
    rig->Run(list);
    golden::ExpectMatchesReference(golden::FromRgb565(320, 240, rig->Pixels()), "placed_scenery");
    rig.reset();
    console::RamInit();
}

}  // namespace
