// The colour modes a race's objects leave behind: each world and special
// object's draw, run alone from the modes all off, leaves them off. A mode
// left on colours whatever the frame draws after it: the next object, the
// HUD's figures.
#include <gtest/gtest.h>

#include <string>

#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/world_objects.h"
#include "render/display_list_internal.h"
#include "render/gbi_builders.h"
#include "tests/data/data_dir.h"
#include "tests/game/present/race_frame_rig.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/track_file.h"
#include "weapons/bike_shield.h"
#include "world/effects/bike_sparks.h"
#include "world/effects/blasts.h"
#include "world/objects/lens_flares.h"
#include "world/objects/swarms.h"
#include "world/objects/track_object_nodes_internal.h"

namespace {

class ObjectDrawModes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(frame_.Open("object modes frame")); }
    void TearDown() override { frame_.Close(); }

    // The colour modes on after `draw` ran on its own, named; empty when none.
    template <typename Draw> std::string ModesLeftBy(Draw draw)
    {
        g_Presets = PresetState{};
        frame_.RunAlone(draw);
        return ColourModesOn(g_Presets);
    }

    // Runs a world or special object's draw alone: it leaves no colour mode
    // on. Its name joins `met`.
    template <typename Object> void ExpectLeavesTheModesOff(Object* o, std::string* met)
    {
        if (o->draw == nullptr)
            return;
        const std::string left = ModesLeftBy([&] {
            o->draw(&g_ViewCameras[0], o, g_FrameParity);
            if (o->flags & kObjectDeferredList)
                AppendGbi(dl::Call(o->deferredList));
        });
        EXPECT_EQ(left, "") << NameOf(o->draw);
        *met += NameOf(o->draw) + ";";
    }

    template <typename Draw> static std::string NameOf(Draw draw)
    {
        const struct {
            const void* draw;
            const char* name;
        } kNames[] = {{reinterpret_cast<const void*>(&DrawBikeSparks), "sparks"},
                      {reinterpret_cast<const void*>(&DrawSpinningBillboard), "spinning billboard"},
                      {reinterpret_cast<const void*>(&SwarmObjectDraw), "swarm"},
                      {reinterpret_cast<const void*>(&DrawLensFlareObject), "lens flare"},
                      {reinterpret_cast<const void*>(&DrawBikeShield), "shield"},
                      {reinterpret_cast<const void*>(&DrawSmallBlast), "small blast"},
                      {reinterpret_cast<const void*>(&DrawMediumBlast), "medium blast"},
                      {reinterpret_cast<const void*>(&DrawLargeBlast), "large blast"}};
        const auto* p = reinterpret_cast<const void*>(draw);
        for (const auto& k : kNames)
            if (k.draw == p)
                return k.name;
        return "draw at " + std::to_string(reinterpret_cast<uintptr_t>(p));
    }

    RaceFrameRig frame_;
    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_F(ObjectDrawModes, EveryObjectOfARaceLeavesTheColourModesOff)
{
    BikeRecord* rider = frame_.RunComputerRace(4, testdata::kWeaponsTrack);
    ASSERT_NE(rider, nullptr);
    // The flares find their place in the view as frames are drawn.
    for (int f = 0; f < 4; ++f)
        frame_.Draw();
    // A blast of each size ahead of the rider, and his shield up.
    float at[3];
    for (int i = 0; i < 3; ++i)
        at[i] = rider->position[i] + 250.0f * rider->axis[i];
    ASSERT_NE(CreateSmallBlast(nullptr, at, rider->axis, rider->up), 0u);
    ASSERT_NE(CreateMediumBlast(nullptr, at, rider->axis, rider->up), 0u);
    CreateLargeBlast(nullptr, at, rider->axis, rider->up);
    UpdateSpecialObjects();
    for (WorldObject* o = g_WorldObjectList; o != nullptr; o = o->next)
        if (o->draw == DrawBikeShield && reinterpret_cast<BikeShield*>(o)->bike == rider) {
            reinterpret_cast<BikeShield*>(o)->state = kShieldContact;
            reinterpret_cast<BikeShield*>(o)->shieldAlpha = 128;
        }
    // The directional flares straight ahead, so that their glow sprites show.
    const ViewCamera& camera = g_ViewCameras[0];
    for (int32_t i = 0; i < g_NumLensFlares; ++i)
        if (g_LensFlares[i] != nullptr && g_LensFlares[i]->kind != 0)
            for (int c = 0; c < 3; ++c)
                g_LensFlares[i]->direction[c] = camera.target[c] - camera.eye[c];
    std::string met;
    for (WorldObject* o = g_WorldObjectList; o != nullptr; o = o->next)
        ExpectLeavesTheModesOff(o, &met);
    for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
        ExpectLeavesTheModesOff(o, &met);
    for (const char* draw : {"sparks", "spinning billboard", "swarm", "lens flare", "shield", "small blast",
                             "medium blast", "large blast"})
        EXPECT_NE(met.find(std::string(draw) + ";"), std::string::npos) << draw << " never drawn: " << met;
}

}  // namespace
