// Flames, glows, spinning billboards and track lights: what their creators
// make of a record and how they move from tick to tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "common/float_matrix.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "frontend/menu_scene.h"
#include "present/frame/game_frame.h"
#include "present/frame/screen_overlays.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/display_list_internal.h"
#include "render/gbi_builders.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/scenery_records.h"
#include "tools/testdata/object_stream.h"
#include "tools/testdata/resource_bank.h"
#include "world/objects/flame_textures.h"
#include "world/objects/model_glows.h"
#include "world/objects/spinning_billboards.h"
#include "world/objects/track_lights.h"
#include "world/objects/track_object_nodes_internal.h"
#include "world/objects/transform_scripts.h"

namespace {

using namespace scenery_test;
using world_object_test::WorldObjectTest;

// Returns the newest world object as a T without checking its type, so it is only meaningful right
// after a creator that really added an object; after a refused record it still returns whatever
// object was created before.
template <class T> T* Last()
{
    return reinterpret_cast<T*>(g_LastWorldObject);
}

// Each tick bumps the frame counter and clears viewMask before the update, so the viewMask seen
// afterwards is only what that one update set; the glow test reads it as "shown this tick".
void Tick(WorldObject* object, int ticks = 1)
{
    for (int i = 0; i < ticks; ++i) {
        ++g_FrameCounter;
        object->viewMask = 0;
        object->update(object, nullptr);
    }
}

using GlowingSceneryTest = WorldObjectTest;

// ---- Flames ----

TEST_F(GlowingSceneryTest, FlamePalettesRampFromTheirBaseToWhite)
{
    // bases[p] is the entry each palette must hold at index 2; entries 0 and 1 must be 0 and entry
    // 48 must be 0xFFFF, the top of every ramp.
    const uint16_t bases[6] = {0xE3C1, 0x05BF, 0x179F, 0xC3FF, 0x94A5, 0xD55D};
    for (int p = 0; p < kFlamePalettes; ++p) {
        EXPECT_EQ(g_FlamePalettes[p][0], 0);
        EXPECT_EQ(g_FlamePalettes[p][1], 0);
        EXPECT_EQ(g_FlamePalettes[p][2], bases[p]);
        EXPECT_EQ(g_FlamePalettes[p][48], 0xFFFF);
    }
}

TEST_F(GlowingSceneryTest, PaletteBytesOutsideFiveToTenGivePaletteZero)
{
    ForgetProceduralTextures();
    // Each pair is a record byte and the palette it must give: 5 gives 0, 7 gives 2 and 10 gives
    // 5, so bytes in range map to byte − 5, while 4 and 11 fall outside and both give palette 0.
    for (auto [byte, palette] : {std::pair{5, 0}, {10, 5}, {4, 0}, {11, 0}, {7, 2}}) {
        SCOPED_TRACE(byte);
        auto flame = FlameRecord({0, 0, 0}, 1 << 16, 1 << 16, static_cast<uint8_t>(byte), {255, 255, 255});
        // Cleared before every case so each flame makes texture 0 afresh instead of reusing one
        // made for an earlier case with another palette.
        ForgetProceduralTextures();
        ASSERT_EQ(CreateTextureAnimObject(AsRecord(flame)), 32u);
        ASSERT_NE(g_ProceduralTextures, nullptr);
        EXPECT_EQ(g_ProceduralTextures->textures[0]->paletteNumber, palette);
    }
}

TEST_F(GlowingSceneryTest, HeatStaysInRangeAndAColdFieldIsBlackIn48Steps)
{
    ForgetProceduralTextures();
    ProceduralTexture* t = GetProceduralTexture(0);
    ASSERT_NE(t, nullptr);
    // 300 steps with the hot spots feeding heat: no cell may ever pass kFlameMaxHeat, and at least
    // one cell must still be hot afterwards.
    for (int step = 0; step < 300; ++step) {
        StepFlameHeat(t);
        for (uint8_t h : t->heat)
            ASSERT_LE(h, kFlameMaxHeat);
    }
    int hot = 0;
    for (uint8_t h : t->heat)
        hot += h > 0;
    EXPECT_GT(hot, 0);
    // Zeroing each spot's strength and half width removes every heat source, so the 48 steps that
    // follow must cool every cell to 0.
    for (FlameHotSpot& spot : t->spots)
        spot.strength = spot.halfWidth = 0;
    for (int step = 0; step < 48; ++step)
        StepFlameHeat(t);
    for (uint8_t h : t->heat)
        ASSERT_EQ(h, 0);
}

TEST_F(GlowingSceneryTest, TexelsFollowTheHeatOncePerFrameParity)
{
    ForgetProceduralTextures();
    ProceduralTexture* t = GetProceduralTexture(1);
    ASSERT_NE(t, nullptr);
    // One hot cell, heat 20, at row 47 column 3, with rowMax[47] raised to match; after a
    // conversion, row 46 of that column must hold palette entry 20 and row 47 entry 21.
    t->heat[47 * kFlameWidth + 3] = 20;
    t->rowMax[47] = 20;
    auto* manager = reinterpret_cast<WorldObject*>(g_ProceduralTextures);
    RefreshProceduralTextures(nullptr, manager, 0);
    EXPECT_EQ(t->texels[46 * kFlameWidth + 3], g_FlamePalettes[1][20]);
    EXPECT_EQ(t->texels[47 * kFlameWidth + 3], g_FlamePalettes[1][21]);
    // In the 4-bit copy two texels share a byte, so column 3 is in byte 1 of row 46; its low
    // nibble must be 15.
    EXPECT_EQ(t->texels4[46 * kFlameWidth / 2 + 1] & 0xF, 15);
    // The heat drops to 2, but a refresh with parity 0 again leaves the texels alone; only the
    // call with parity 1 converts, giving palette entry 2.
    t->heat[47 * kFlameWidth + 3] = 2;
    RefreshProceduralTextures(nullptr, manager, 0);  // the same parity: not converted again
    EXPECT_EQ(t->texels[46 * kFlameWidth + 3], g_FlamePalettes[1][20]);
    RefreshProceduralTextures(nullptr, manager, 1);
    EXPECT_EQ(t->texels[46 * kFlameWidth + 3], g_FlamePalettes[1][2]);
}

TEST_F(GlowingSceneryTest, TheFirstFourQuadsMakeTheirOwnTexturesAndLaterOnesShareByPalette)
{
    ForgetProceduralTextures();
    std::vector<std::vector<uint8_t>> records;
    // Bytes 5, 5, 6, 7, 5, 9 give palettes 0, 0, 1, 2, 0 and 4: the first four quads fill all
    // kMaxProceduralTextures slots, the fifth shares a palette-0 texture and the sixth, palette 4,
    // has to take one of the four.
    for (uint8_t byte : {5, 5, 6, 7, 5, 9})
        records.push_back(FlameRecord({0, 0, 0}, 1 << 16, 1 << 16, byte, {255, 255, 255}));
    for (auto& r : records)
        CreateTextureAnimObject(AsRecord(r));
    std::vector<FlameNode*> nodes;
    // Flames are picked out of the world list by their draw callback, in list order, so nodes[i]
    // is expected to match records[i].
    for (WorldObject* node = g_WorldObjectList->next; node; node = node->next)
        if (node->draw == DrawTextureAnimObject)
            nodes.push_back(reinterpret_cast<FlameNode*>(node));
    ASSERT_EQ(nodes.size(), records.size());
    EXPECT_EQ(g_ProceduralTextures->count, kMaxProceduralTextures);
    // The first two quads of one palette each have a texture of their own.
    EXPECT_NE(nodes[0]->texels, nodes[1]->texels);
    // The fifth quad takes one of the textures of its palette.
    EXPECT_TRUE(nodes[4]->texels == nodes[0]->texels || nodes[4]->texels == nodes[1]->texels);
    // The sixth, of a palette none has, takes one of the four whatever its palette.
    bool shared = false;
    for (int i = 0; i < kMaxProceduralTextures; ++i)
        shared = shared || g_ProceduralTextures->textures[i]->texels == nodes[5]->texels;
    EXPECT_TRUE(shared);
}

// ---- Glows ----

TEST_F(GlowingSceneryTest, GlowsShowAndHideByTheirTimes)
{
    // delay, shown and hidden are tick counts from the record and blinking turns the on/off cycle
    // on; each states string is read one character per tick after the settling tick.
    struct Case {
        const char* what;
        int16_t delay, shown, hidden;
        int8_t blinking;
        const char* states;  // after each of 8 ticks: S shown, H hidden
    };
    for (const Case& c : {Case{"no delay, no blinking", 0, 2, 2, 0, "SSSSSSSS"},
                          Case{"delay 3, no blinking", 3, 2, 2, 0, "HHSSSSSS"},
                          Case{"blinking 2 on, 3 off", 0, 2, 3, 1, "SHHHSSHH"}}) {
        SCOPED_TRACE(c.what);
        auto glow =
            GlowRecord({0, 0, 100}, 1 << 16, {255, 255, 255}, c.delay, c.shown, c.hidden, c.blinking, 0);
        ASSERT_EQ(CreateModelLinkedObject(AsRecord(glow)), 32u);
        auto* node = Last<GlowNode>();
        Tick(&node->head);  // the first update only settles the binding
        EXPECT_EQ(node->head.viewMask, 0);
        for (int i = 0; c.states[i]; ++i) {
            Tick(&node->head);
            EXPECT_EQ(node->state == kGlowShown ? 'S' : 'H', c.states[i]) << "tick " << i;
            EXPECT_EQ(node->head.viewMask != 0, node->state == kGlowShown) << "tick " << i;
        }
    }
}

TEST_F(GlowingSceneryTest, AGlowAskedToBindWithNoFlickeringModelNeverDraws)
{
    // The last argument asks the glow to bind to a flickering model; with none to find, after two
    // ticks it must have no binding and drawable must stay 0.
    auto glow = GlowRecord({0, 0, 100}, 1 << 16, {255, 255, 255}, 0, 2, 2, 0, 1);
    CreateModelLinkedObject(AsRecord(glow));
    auto* node = Last<GlowNode>();
    Tick(&node->head, 2);
    EXPECT_EQ(node->drawable, 0);
    EXPECT_EQ(node->bound, nullptr);
}

TEST_F(GlowingSceneryTest, ABoundFlameRidesTheGentleBobPieceAndFlickersEveryUpdate)
{
    // pieces[0] moves first, but the glow must pick pieces[1], the first whose script is
    // kScriptGentleBob.
    const int32_t swing[9] = {kScriptSwing, 60, 0, 0, 0, 0, 1, 0, 0};
    const int32_t bob[13] = {kScriptGentleBob, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0};
    ScriptedPiece pieces[2] = {};
    pieces[0].script = {swing, 9};
    pieces[1].script = {bob, 13};
    MakeTranslate(&pieces[0].transform, 500.0f, 0.0f, 0.0f);
    MakeTranslate(&pieces[1].transform, 10.0f, 50.0f, -20.0f);
    g_ScriptedPieces = pieces;
    g_ScriptedPieceCount = 2;
    // The width 2 << 16 is 2.0 in 16.16 fixed point, which is what m[0] and m[10] of the scale
    // matrix must hold.
    auto glow = GlowRecord({0, 0, 100}, 2 << 16, {255, 150, 40}, 0, 2, 2, 0, 1);
    CreateModelLinkedObject(AsRecord(glow));
    auto* node = Last<GlowNode>();
    Tick(&node->head);
    EXPECT_EQ(node->bound, &pieces[1]) << "the first gentle-bob piece, not the first moving one";

    // The height is 1 to 2.5 times the width, drawn anew from the race's
    // random numbers at every update that a view sees the flame.
    std::set<float> heights;
    for (int tick = 0; tick < 8; ++tick) {
        // The test makes the one Random(1536) draw the update will make, then rewinds the state:
        // stretch is 1 + r/1024, so r from 0 to 1535 gives 1 to about 2.5. The update must leave
        // the state exactly where that single draw left it.
        const RandomState before = g_RandomState;
        const float stretch = static_cast<float>(Random(1536)) / 1024.0f + 1.0f;
        const RandomState after = g_RandomState;
        g_RandomState = before;
        Tick(&node->head);
        ASSERT_NE(node->head.viewMask, 0);
        EXPECT_EQ(g_RandomState.a, after.a);
        EXPECT_EQ(g_RandomState.b, after.b);
        float m[16];
        MatL2F(m, &node->scale);
        EXPECT_NEAR(m[0], 2.0f, 1e-3f);
        EXPECT_NEAR(m[10], 2.0f, 1e-3f);
        EXPECT_NEAR(m[5], 2.0f * stretch, 1e-3f) << "tick " << tick;
        heights.insert(m[5]);
    }
    // More than four distinct heights in eight ticks shows the stretch is drawn anew, not fixed at
    // creation.
    EXPECT_GT(heights.size(), 4u);

    // Drawn where the piece carries it: its point through the piece's
    // transform, relative to the eye.
    g_FramePoolPtr = static_cast<uint8_t*>(ArenaAlloc(4096));
    g_FramePoolEnd = g_FramePoolPtr + 4096;
    g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(4 * sizeof(MatrixSlot)));
    g_MatrixCount = 0;
    ViewCamera& camera = g_ViewCameras[0];
    Set3(camera.eye, 0.0f, 0.0f, -30.0f);
    Set3(camera.target, 0.0f, 0.0f, 100.0f);
    Set3(camera.up, 0.0f, 1.0f, 0.0f);
    node->head.draw(&camera, &node->head, 0);
    ASSERT_EQ(g_MatrixCount, 1);
    float m[16];
    MatL2F(m, &g_MatrixPool[0].parity[0]);
    // The glow point (0, 0, 100) through the piece's translation (10, 50, −20) is (10, 50, 80);
    // relative to the eye at z −30 that is (10, 50, 110).
    EXPECT_NEAR(m[12], 10.0f, 0.01f);
    EXPECT_NEAR(m[13], 50.0f, 0.01f);
    EXPECT_NEAR(m[14], 110.0f, 0.01f);
    // The flame blends by the glow's presets; without them its tinted
    // texture was an opaque dark block. They are on when its quad is called
    // (the list's last call).
    std::vector<GbiCommand> presets;
    // Preset commands seen so far are moved into presets at every G_DL call, so presets ends up
    // holding those issued before the calls; they are then replayed on a cleared g_Presets to
    // check which modes end up on.
    std::vector<GbiCommand> pending;
    for (const auto* at = console::ToHostAs<GbiCommand>(node->head.deferredList); (at->w0 >> 24) != G_ENDDL;
         ++at) {
        if ((at->w0 >> 24) == G_DL)
            presets.insert(presets.end(), pending.begin(), pending.end()), pending.clear();
        if (GbiCommandOpcode(*at) == GbiCommandOpcode(dl::RenderPreset(0, 0)))
            pending.push_back(*at);
    }
    presets.push_back(dl::End());
    auto* run =
        static_cast<GbiCommand*>(ArenaAlloc(static_cast<uint32_t>(presets.size() * sizeof(GbiCommand))));
    std::copy(presets.begin(), presets.end(), run);
    g_Presets = PresetState{};
    RunDisplayList(run);
    EXPECT_TRUE(g_Presets.premultiplyMode);
    EXPECT_TRUE(g_Presets.primColourMode);
    EXPECT_TRUE(g_Presets.modulateMode);
    g_ScriptedPieces = nullptr;
    g_ScriptedPieceCount = 0;
}

// ---- Spinning billboards ----

TEST_F(GlowingSceneryTest, BillboardsTurnAtTheirRateAndNoneExistInTwoViews)
{
    // With two views the creator still reports the 40-byte record size but adds no object and
    // leaves the record's bytes unchanged.
    g_NumViews = 2;
    auto billboard = BillboardRecord({0, 0, 4096}, {0, 0, 100}, 1 << 16, -3 << 16, {255, 255, 255});
    auto before = billboard;
    WorldObject* last = g_LastWorldObject;
    EXPECT_EQ(CreateSpinningBillboard(AsRecord(billboard)), 40u);
    EXPECT_EQ(g_LastWorldObject, last);
    EXPECT_EQ(billboard, before);

    g_NumViews = 1;
    testdata::BankBuilder common;
    // Padding the common bank to 0x10 entries puts the billboard's texture at index 0x10, the
    // index the loading test checks.
    while (common.Count() < 0x10)
        common.Add(std::vector<uint8_t>(16, 0));
    common.Add(std::vector<uint8_t>(2048, 0x77));
    world_object_test::InstallBank(0, common.Build());
    ASSERT_EQ(CreateSpinningBillboard(AsRecord(billboard)), 40u);
    auto* node = Last<BillboardNode>();
    ASSERT_NE(reinterpret_cast<WorldObject*>(node), last);
    // The rate −3 << 16 is −3.0 in 16.16; at two frame ticks per tick for five ticks the angle is
    // −3 × 2 × 5 = −30.
    g_FrameTicks = 2;
    Tick(&node->head, 5);
    EXPECT_FLOAT_EQ(node->angle, -30.0f);
    // 4094 plus the two frame ticks of one tick is 4096, whose low 12 bits are 0.
    node->ticks = 4094;
    Tick(&node->head);
    EXPECT_EQ(node->ticks & 0xFFF, 0);

    // The disc compares depth only while the depth compare is on.
    g_FramePoolPtr = static_cast<uint8_t*>(ArenaAlloc(4096));
    g_FramePoolEnd = g_FramePoolPtr + 4096;
    g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(4 * sizeof(MatrixSlot)));
    // Only w0 of a render-mode command is used, as the pattern for finding that command in the
    // disc's list; its w1 must differ with g_DepthCompareOn.
    const uint32_t renderMode = dl::RenderMode(0).w0;
    for (int32_t compare : {1, 0}) {
        g_DepthCompareOn = compare;
        g_MatrixCount = 0;
        node->head.draw(&g_ViewCameras[0], &node->head, 0);
        const auto* at = console::ToHostAs<GbiCommand>(node->head.deferredList);
        while ((at->w0 >> 24) != G_ENDDL && at->w0 != renderMode)
            ++at;
        EXPECT_EQ(at->w0, renderMode) << compare;
        EXPECT_EQ(at->w1, compare ? 0xC81049D8u : 0xC8104340u) << compare;
    }
    // The depth compare is restored to on for the tests that follow.
    g_DepthCompareOn = 1;
}

// While the menu's scene holds its resources a disc loads nothing; outside
// it, it loads its texture and the resource beside it.
TEST_F(GlowingSceneryTest, ABillboardLoadsItsTwoResourcesOnlyOutsideTheMenusScene)
{
    // The 16-byte entry after the texture is the neighbouring resource at index 0x11 that the disc
    // loads along with it.
    testdata::BankBuilder common;
    while (common.Count() < 0x10)
        common.Add(std::vector<uint8_t>(16, 0));
    common.Add(std::vector<uint8_t>(2048, 0x77));
    common.Add(std::vector<uint8_t>(16, 0x55));
    world_object_test::InstallBank(0, common.Build());
    // Reports whether the common-bank entry at index has been copied, by its copy field being
    // non-zero.
    auto copied = [](uint32_t index) {
        const ResourceEntry* entry = FindResourceEntry(MakeResourceId(kCommonBankSlot, index), nullptr);
        return entry != nullptr && entry->copy != 0;
    };
    // The menu-scene case runs first: a copy made by the second case would otherwise still be
    // there when the first is checked.
    for (uint32_t menuScene : {1u, 0u}) {
        g_MenuSceneActive = menuScene;
        auto billboard = BillboardRecord({0, 0, 4096}, {0, 0, 100}, 1 << 16, 0, {255, 255, 255});
        CreateSpinningBillboard(AsRecord(billboard));
        EXPECT_EQ(copied(0x10), menuScene == 0) << menuScene;
        EXPECT_EQ(copied(0x11), menuScene == 0) << menuScene;
    }
    g_MenuSceneActive = 0;
}

// The fixture's default bank has no texture at the billboard's index, so the creator still
// consumes 40 bytes but adds no object.
TEST_F(GlowingSceneryTest, ABillboardWithoutItsTextureIsSkipped)
{
    auto billboard = BillboardRecord({0, 0, 4096}, {0, 0, 100}, 1 << 16, 0, {255, 255, 255});
    WorldObject* last = g_LastWorldObject;
    EXPECT_EQ(CreateSpinningBillboard(AsRecord(billboard)), 40u);
    EXPECT_EQ(g_LastWorldObject, last);
}

// ---- Track lights ----

std::vector<uint8_t> LightRecordBytes(uint8_t flags, int16_t on, int16_t off, int16_t fadeIn, int16_t fadeOut)
{
    // Type 21, 56 bytes: position (0, 300, 0), a first colour (200, 0, 0) at offsets 24–26 and a
    // second (0, 0, 200) at 40–42, on and off times at 28 and 30, range 1000 at 32, flags at 43
    // and fade-in and fade-out times at 44 and 46.
    testdata::ObjectRecord r(21, 0xFF, 56);
    r.S32(4, 0).S32(8, 300).S32(12, 0).U8(24, 200).U8(25, 0).U8(26, 0).U8(40, 0).U8(41, 0).U8(42, 200);
    r.S16(28, on).S16(30, off).S16(32, 1000).U8(43, flags).S16(44, fadeIn).S16(46, fadeOut);
    return r.Bytes();
}

TEST_F(GlowingSceneryTest, ABlinkingLightComesOnTheTickAfterItsFirstAndKeepsItsTimes)
{
    auto light = LightRecordBytes(kLightBlink, 2, 3, 0, 0);
    ASSERT_EQ(CreateTrackLight(AsRecord(light)), 56u);
    auto* node = Last<TrackLightNode>();
    // The range is kept squared: 1000 gives 1000000.
    EXPECT_FLOAT_EQ(node->light.limit, 1000.0f * 1000.0f);
    Tick(&node->head);  // places the light; registers nothing
    std::string on;
    // One character per tick after the placing tick, O while blinkOff is 0; with on time 2 and off
    // time 3 the record must give "OOO----OOO".
    for (int i = 0; i < 10; ++i) {
        Tick(&node->head);
        on += node->blinkOff ? '-' : 'O';
    }
    EXPECT_EQ(on, "OOO----OOO");
}

TEST_F(GlowingSceneryTest, AFadingLightSwingsBetweenItsColours)
{
    // A fade-in of 4 ticks: two ticks in, the colour is halfway from (200, 0, 0) to (0, 0, 200),
    // so red and blue are both 100; at four it reaches 200 blue and turns to falling, and the
    // 2-tick fade-out is halfway back after one more tick.
    auto light = LightRecordBytes(kLightFade, 0, 0, 4, 2);
    CreateTrackLight(AsRecord(light));
    auto* node = Last<TrackLightNode>();
    Tick(&node->head);
    Tick(&node->head, 2);
    EXPECT_EQ(node->light.colour[0], 100);
    EXPECT_EQ(node->light.colour[2], 100);
    Tick(&node->head, 2);
    EXPECT_EQ(node->light.colour[2], 200);
    EXPECT_EQ(node->fadeFalling, 1);
    Tick(&node->head);
    EXPECT_EQ(node->light.colour[2], 100);
}

TEST_F(GlowingSceneryTest, AFadeTimeOfZeroFadesAtOnce)
{
    // With both fade times 0 the second colour is reached by the second tick.
    auto light = LightRecordBytes(kLightFade, 0, 0, 0, 0);
    CreateTrackLight(AsRecord(light));
    auto* node = Last<TrackLightNode>();
    Tick(&node->head, 2);
    EXPECT_EQ(node->light.colour[2], 200);
}

TEST_F(GlowingSceneryTest, LightRecordsMirrorTheirXAndSweepVectors)
{
    // On a mirrored track the x of the position (500) comes out negated, and so do the x parts of
    // both sweep vectors: byte 48 = 10 gives sweepA x −1 and byte 51 = −20 gives sweepB x 1.
    g_MirrorTrack = 1;
    testdata::ObjectRecord r(21, 0xFF, 56);
    r.S32(4, 500).U8(48, 10).U8(51, static_cast<uint8_t>(-20));
    auto light = r.Bytes();
    CreateTrackLight(AsRecord(light));
    auto* node = Last<TrackLightNode>();
    EXPECT_FLOAT_EQ(node->head.position[0], -500.0f);
    EXPECT_FLOAT_EQ(node->sweepA[0], -1.0f);
    EXPECT_FLOAT_EQ(node->sweepB[0], 1.0f);
}

}  // namespace
