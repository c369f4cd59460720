// A golden frame of the glowing scenery: a flame, a glow and a spinning
// billboard seen from a camera in front of them, drawn through their own
// deferred lists by the display-list interpreter and the rasteriser.
#include <gtest/gtest.h>

#include <memory>

#include "common/float_matrix.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/track_objects.h"
#include "race/world_object_services.h"
#include "race/world_objects.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/object_view_rig.h"
#include "tests/game/world/objects/scenery_records.h"
#include "tests/golden/golden_frame.h"
#include "tests/render/gbi_rig.h"
#include "tools/testdata/course_scenery.h"
#include "tools/testdata/resource_bank.h"
#include "world/objects/flame_textures.h"
#include "world/objects/model_glows.h"
#include "world/objects/spinning_billboards.h"
#include "world/objects/track_object_nodes_internal.h"

namespace {

using namespace scenery_test;

TEST(TrackObjectsGolden, FlameGlowAndBillboardLookAsTheyDid)
{
    // A 320 by 240 rasteriser rig that runs the built list.
    auto rig = std::make_unique<gbi::Rig>(320, 240);
    // Fresh arenas, race globals, recording services and track 0's object setup, so the frame
    // depends only on what follows.
    InitArenas();
    ResetRaceGlobals();
    g_WorldObjectServices = world_object_test::RecordingServices();
    g_TrackNumber = 0;
    LoadTrackObjects();
    testdata::BankBuilder common;
    // Pads the common bank with blank 16-byte entries so the spinner texture lands at the index
    // the billboard reads.
    while (common.Count() < testdata::kSpinnerTextureIndex)
        common.Add(std::vector<uint8_t>(16, 0));
    common.Add(testdata::BuildSpinnerTexture());
    world_object_test::InstallBank(0, common.Build());
    // A fixed random state makes the animation, and so the frame, repeat from run to run.
    g_RandomState = RandomState{0x1234, 0x5678};

    // Clears cached flame textures so that this flame builds its own.
    ForgetProceduralTextures();
    auto flame = FlameRecord({-220, 0, 600}, 1 << 16, 1 << 16, 5, {255, 255, 255});
    auto glow = GlowRecord({0, 120, 500}, 2 << 16, {80, 160, 255}, 0, 10, 10, 0, 0);
    auto billboard = BillboardRecord({0, 0, -4096}, {220, 120, 700}, 2 << 16, 5 << 16, {255, 200, 64});
    // Each creator returns the record bytes it took: 32 for the flame and the glow, 40 for the
    // billboard.
    ASSERT_EQ(CreateTextureAnimObject(AsRecord(flame)), 32u);
    ASSERT_EQ(CreateModelLinkedObject(AsRecord(glow)), 32u);
    ASSERT_EQ(CreateSpinningBillboard(AsRecord(billboard)), 40u);

    ViewCamera& camera = object_view::LookAlongZ(100, 6000);
    // Advances the objects 60 updates so each is mid-animation when drawn.
    object_view::UpdateObjects(60);

    object_view::ResetDrawPools("effect lists");
    gbi::List list(64);
    object_view::BeginProjection(list, 5000.0f, 1.0f);
    // Walks the world list, skipping objects that have no draw or are flagged not drawn. Objects
    // that write a deferred list are called from the main list.
    for (WorldObject* node = g_WorldObjectList->next; node; node = node->next) {
        if (!node->draw || (node->flags & kObjectNotDrawn))
            continue;
        node->draw(&camera, node, 0);
        if (node->flags & kObjectDeferredList)
            list.Call(node->deferredList);
    }
    list.End();
    // Clears the colour to a fixed background and the depth to 1.0, the far plane, before running
    // the list.
    rig->Fill(0x0841);
    rig->FillDepth(1.0f);
    rig->Run(list);
    golden::ExpectMatchesReference(golden::FromRgb565(320, 240, rig->Pixels()), "track_objects_glows");
    // The rig is released before the console RAM is reset.
    rig.reset();
    console::RamInit();
}

}  // namespace
