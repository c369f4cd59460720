#include "world/effects/blasts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/arena.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tests/game/race/race_globals.h"
#include "weapons/weapon_resources.h"
#include "world/effects/weapon_effects.h"

namespace {

class BlastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
        InitSpecialObjectPool();
        g_FrameTicks = 1;
        g_NumBikes = 4;
        for (BikeRecord& bike : g_Bikes) {
            bike.frontVelocity[2] = 10.0f;
            bike.backVelocity[2] = 10.0f;
        }
    }
    // Bike i at distance d along x from the origin.
    static void Place(int i, float d) { g_Bikes[i].position[0] = d; }

    const float origin[3] = {0, 0, 0};
    const float facing[3] = {0, 0, 1};
    const float up[3] = {0, 1, 0};
};

TEST_F(BlastTest, BikesInsideTheRadiusAreSlowedAndPushedByHowCloseTheyAre)
{
    // Small blast: r = 512, k = 0.4, impulse 5..10.
    Place(0, 0);     // f = 1
    Place(1, 256);   // f = 0.5
    Place(2, 512);   // flash band only
    Place(3, 2000);  // untouched
    CreateSmallBlast(nullptr, origin, facing, up);
    EXPECT_FLOAT_EQ(g_Bikes[0].frontVelocity[2], 6.0f);
    EXPECT_EQ(g_Bikes[0].hitStun, 3);  // (1 - 0.6f) x 10 truncates just below 4
    EXPECT_FLOAT_EQ(g_Bikes[1].backVelocity[2], 8.0f);
    EXPECT_EQ(g_Bikes[1].hitStun, 1);
    EXPECT_FLOAT_EQ(g_Bikes[1].pendingHit[0], -256.0f);
    for (int i : {2, 3}) {
        EXPECT_FLOAT_EQ(g_Bikes[i].frontVelocity[2], 10.0f) << i;
        EXPECT_EQ(g_Bikes[i].hitStun, 0) << i;
    }
}

TEST_F(BlastTest, TheOwnerAndABikeBeingPutBackAreSpared)
{
    g_Bikes[1].snapshotState = 1;
    CreateLargeBlast(&g_Bikes[0], origin, facing, up);
    EXPECT_FLOAT_EQ(g_Bikes[0].frontVelocity[2], 10.0f);
    EXPECT_FLOAT_EQ(g_Bikes[1].frontVelocity[2], 10.0f);
    EXPECT_FLOAT_EQ(g_Bikes[2].frontVelocity[2], 2.0f);  // large: k = 0.8
}

TEST_F(BlastTest, AFullPoolTouchesNoBike)
{
    while (AllocSpecialObject(1)) {
    }
    EXPECT_EQ(CreateMediumBlast(nullptr, origin, facing, up), 0u);
    EXPECT_FLOAT_EQ(g_Bikes[0].frontVelocity[2], 10.0f);
    EXPECT_EQ(g_Bikes[0].hitStun, 0);
}

TEST_F(BlastTest, ASlowInModeZeroTakesTheFactorOffAlongTheMotion)
{
    SlowBike(&g_Bikes[0], 3.0f, 0);
    EXPECT_FLOAT_EQ(g_Bikes[0].frontVelocity[2], 7.0f);
    EXPECT_FLOAT_EQ(g_Bikes[0].backVelocity[2], 7.0f);
    EXPECT_EQ(g_Bikes[0].hitStun, 0);
}

// Grows at alpha 128 for an eighth of a turn, then fades as it swells to its
// peak and returns to the pool; at many ticks a frame it still ends there,
// never inside out.
TEST_F(BlastTest, GrowsFadesAndReturnsToThePool)
{
    for (int ticks : {1, 4, 11}) {
        InitSpecialObjectPool();
        g_FrameTicks = ticks;
        CreateSmallBlast(nullptr, origin, facing, up);
        SpecialObject* blast = g_ActiveSpecialObjects;
        ASSERT_NE(blast, nullptr);
        auto* payload = SpecialObjectPayload<BlastPayload>(blast);
        int frames = 0;
        float peak = 0;
        while (g_ActiveSpecialObjects && frames < 1000) {
            UpdateSpecialObjects();
            ++frames;
            if (g_ActiveSpecialObjects) {
                EXPECT_GE(payload->scale, 0.0f) << ticks;
                EXPECT_LE(payload->alpha, 255) << ticks;
                peak = std::max(peak, payload->scale);
                if (payload->phase <= 8192.0f) {
                    EXPECT_EQ(payload->alpha, 128);
                }
            }
        }
        EXPECT_EQ(g_ActiveSpecialObjects, nullptr) << ticks;
        EXPECT_NEAR(peak, 2.5f, 0.1f);
        EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects);
        if (ticks == 1) {
            EXPECT_EQ(frames, 58);  // alpha below 1 just short of the quarter turn, freed on the next pass
        }
    }
}

TEST_F(BlastTest, TheMediumGlowStepsOncePerFrame)
{
    g_FrameTicks = 3;
    CreateMediumBlast(nullptr, origin, facing, up);
    auto* payload = SpecialObjectPayload<BlastPayload>(g_ActiveSpecialObjects);
    UpdateSpecialObjects();
    UpdateSpecialObjects();
    EXPECT_EQ(payload->glowAlpha, 255 - 64);
    EXPECT_FLOAT_EQ(payload->glowScale, 2.1f);
}

TEST_F(BlastTest, TheDrawLeavesItsListInTheFramePool)
{
    auto* pool = static_cast<uint8_t*>(ArenaAlloc(4096));
    auto* matrices = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));
    g_FramePoolPtr = pool;
    g_MatrixPool = matrices;
    g_MatrixCount = 0;
    CreateSmallBlast(nullptr, origin, facing, up);
    SpecialObject* blast = g_ActiveSpecialObjects;
    auto* payload = SpecialObjectPayload<BlastPayload>(blast);
    payload->scroll = -4;
    payload->jitter = 5;
    ViewCamera camera{};
    camera.eye[2] = -100;
    DrawSmallBlast(&camera, blast, 1);
    const auto* list = reinterpret_cast<const GbiCommand*>(pool);
    EXPECT_EQ(blast->deferredList, console::ToConsole(pool));
    EXPECT_EQ(g_MatrixCount, 1);
    EXPECT_EQ(list[0].w0, 0x01020040u);
    EXPECT_EQ(list[0].w1, console::ToConsole(&matrices[0].parity[1]));
    EXPECT_FLOAT_EQ(matrices[0].parity[1].m[14], 100.0f);
    EXPECT_EQ(list[1].w0, dl::RenderPreset(kPresetPrimColour, 1).w0);
    EXPECT_EQ(list[5].w0, 0xF2000FFCu);
    EXPECT_EQ(list[5].w1, 0u);
    EXPECT_EQ(list[6].w0, 0xF2005000u);
    EXPECT_EQ(list[6].w1, 0x01000000u);
    EXPECT_EQ(list[7].w1, 0xFFFFFF80u);
    EXPECT_EQ(list[8].w0, dl::Call(0).w0);  // the sphere
    EXPECT_EQ(list[11].w0, dl::End().w0);
    EXPECT_EQ(g_FramePoolPtr, pool + 12 * sizeof(GbiCommand));
}

// One command as the design writes it; kAny stands for an address.
struct Word {
    uint32_t w0, w1;
};
constexpr uint32_t kAny = 0xFFFFFFFFu;
constexpr Word kSync = {0xE7000000, 0}, kEnd = {0xB8000000, 0}, kMatrix = {0x01020040, kAny},
               kCall = {0x06000000, kAny};
constexpr Word On(uint32_t preset)
{
    return {0xAA000001, preset};
}
constexpr Word Off(uint32_t preset)
{
    return {0xAA000000, preset};
}

// The commands of `list` up to its end, against `words`; the message names
// the list and the first that differs.
void ExpectList(const GbiCommand* list, const std::vector<Word>& words, const std::string& what)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const bool same = list[i].w0 == words[i].w0 && (words[i].w1 == kAny || list[i].w1 == words[i].w1);
        ASSERT_TRUE(same) << what << ", command " << i << ": " << std::hex << list[i].w0 << " " << list[i].w1
                          << " where the design has " << words[i].w0 << " " << words[i].w1;
    }
}

const GbiCommand* Called(const GbiCommand& call)
{
    return static_cast<const GbiCommand*>(console::ToHost(call.w1));
}

// Each size's draw and the texture lists it calls, command by command as the
// design gives them, but for the departures of the modes the effects' set-up
// no longer leaves on: the medium glow's modulate mode asked for with 1, the
// large blast's primitive colour and modulate modes, and the modulate mode
// closed after both (docs/architecture.md). The small blast's list ends with
// presets 4 and 5 off, no more; the large blast's texture and the sheets'
// clamp t.
TEST_F(BlastTest, EachSizeDrawsTheListsOfTheDesign)
{
    const Word tiles[2] = {{0xF2000FFC, 0}, {0xF2005000, 0x01000000}};
    const Word sheet[4] = {kMatrix, kCall, {0xFA000000, 0xFFFFFFFF}, kCall};
    struct Size {
        const char* name;
        uint32_t (*create)(BikeRecord*, const float*, const float*, const float*);
        SpecialObjectDraw draw;
        bool presetsFirst;                // the presets open the list, else follow the colour
        std::vector<Word> before, after;  // round the sphere's call
        std::vector<Word> texture;        // the list the second call reaches
    };
    auto large = [](BikeRecord* owner, const float* p, const float* f, const float* u) -> uint32_t {
        const float placement[6] = {p[0], p[1], p[2], 0, -1, 0};
        CreateLargeBlast(owner, placement, f, u);
        return 0;
    };
    const std::vector<Word> sphereTexture = {kSync,
                                             {0xB900031D, 0xC81049D8},
                                             {0xBA000602, 0x00000080},
                                             {0xBA000E02, 0x00000000},
                                             {0xBB000001, 0x80008000}};
    std::vector<Word> smallTexture = sphereTexture, largeTexture = sphereTexture;
    smallTexture.insert(smallTexture.end(), {{0xAE082020, kAny}, kEnd});
    largeTexture.insert(largeTexture.end(), {{0xA7482020, kAny}, kEnd});
    const Size sizes[] = {
        {"small",
         CreateSmallBlast,
         DrawSmallBlast,
         true,
         {On(4), On(5)},
         {Off(4), Off(5), kEnd},
         smallTexture},
        {"medium",
         CreateMediumBlast,
         DrawMediumBlast,
         false,
         {On(5), On(4), On(6)},
         {sheet[0], sheet[1], sheet[2], sheet[3], Off(5), Off(4), Off(6), kEnd},
         {kSync, {0xB900031D, 0xC81049D8}, {0xBB000001, 0x80008000}, {0xAE082020, kAny}, kEnd}},
        {"large",
         large,
         DrawLargeBlast,
         false,
         {On(4), On(6)},
         {sheet[0], sheet[1], sheet[2], sheet[3], sheet[0], sheet[1], sheet[2], sheet[3], Off(4), Off(6),
          kEnd},
         largeTexture},
    };
    for (const Size& size : sizes) {
        SetUp();
        auto* pool = static_cast<GbiCommand*>(ArenaAlloc(4096));
        g_FramePoolPtr = reinterpret_cast<uint8_t*>(pool);
        g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));
        g_MatrixCount = 0;
        size.create(nullptr, origin, facing, up);
        SpecialObject* blast = g_ActiveSpecialObjects;
        ASSERT_NE(blast, nullptr);
        auto* payload = SpecialObjectPayload<BlastPayload>(blast);
        payload->scroll = -4;
        payload->jitter = 5;
        payload->alpha = 0xFF;
        ViewCamera camera{};
        camera.eye[2] = -100;
        camera.up[1] = 1;
        size.draw(&camera, blast, 0);
        std::vector<Word> draw = {kMatrix};
        if (size.presetsFirst)
            draw.insert(draw.end(), size.before.begin(), size.before.end());
        draw.insert(draw.end(), {kCall, kCall, tiles[0], tiles[1], {0xFA000000, 0xFFFFFFFF}});
        if (!size.presetsFirst)
            draw.insert(draw.end(), size.before.begin(), size.before.end());
        draw.push_back(kCall);
        draw.insert(draw.end(), size.after.begin(), size.after.end());
        const GbiCommand* list = pool;
        ExpectList(list, draw, std::string(size.name) + " blast's draw");
        const size_t setup = size.presetsFirst ? 3 : 1;
        EXPECT_EQ(Called(list[setup]), EffectSetupList()) << size.name;
        ExpectList(Called(list[setup + 1]), size.texture, std::string(size.name) + " blast's texture list");
        for (size_t at = setup + 6; at + 1 < draw.size(); ++at)
            if (list[at].w0 == kCall.w0 && list[at + 1].w0 == 0xFA000000)  // a sheet's texture list
                ExpectList(
                    Called(list[at]),
                    {kSync, {0xB900031D, 0xC81049D8}, {0xBB000001, 0x40004000}, {0xA7482020, kAny}, kEnd},
                    std::string(size.name) + " blast's sheet");
    }
}

// The shockwave's sphere swells for 32 ticks and is gone; the views it
// reaches flash at full, the owner's never; a blast at the point does the hurt.
TEST_F(BlastTest, TheShockwaveSphereSwellsFor32TicksFlashingTheViewsItReaches)
{
    Place(0, 0);
    Place(1, 1500);
    Place(2, 4097);
    SpecialObject* flash = CreateShockwaveFlash(&g_Bikes[0], origin);
    ASSERT_NE(flash, nullptr);
    int blasts = 0;
    for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
        blasts += o->kind == kMediumBlastKind ? 1 : 0;
    EXPECT_EQ(blasts, 1);
    int ticks = 0;
    while (ticks < 100) {
        g_SpecialObjectKill = 0;
        flash->update(flash, nullptr);
        ++ticks;
        if (g_SpecialObjectKill != 0)
            break;
    }
    EXPECT_EQ(ticks, 32);
    EXPECT_FLOAT_EQ(g_Bikes[1].viewFlashStrength, 1.0f);  // inside 40 x 40 at the end
    EXPECT_FLOAT_EQ(g_Bikes[0].viewFlashStrength, 0.0f);
    EXPECT_FLOAT_EQ(g_Bikes[2].viewFlashStrength, 0.0f);
}

// The sphere is part 3 of the common model table the shockwave's resources
// load, scaled by the flash's size (the model is 40 across at size 1, as far
// as the hit reaches); without the table the flash draws nothing.
TEST_F(BlastTest, TheShockwaveDrawsTheCommonSphereAtItsSize)
{
    auto* pool = static_cast<uint8_t*>(ArenaAlloc(4096));
    auto* matrices = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));
    const uint32_t table[5] = {0x80001000u, 0x80002000u, 0x80003000u, 0x80004000u, 0};
    void* kept = g_DisplayListSlots[kCommonModelSlot];
    ViewCamera camera{};
    SpecialObject* flash = CreateShockwaveFlash(&g_Bikes[0], origin);
    ASSERT_NE(flash, nullptr);
    flash->update(flash, nullptr);
    for (const bool loaded : {true, false}) {
        g_DisplayListSlots[kCommonModelSlot] = loaded ? const_cast<uint32_t*>(table) : nullptr;
        g_FramePoolPtr = pool;
        g_MatrixPool = matrices;
        g_MatrixCount = 0;
        flash->draw(&camera, flash, 0);
        const auto* list = reinterpret_cast<const GbiCommand*>(pool);
        int commands = 1;
        int spheres = 0;
        for (const GbiCommand* c = list; c->w0 != dl::End().w0; ++c, ++commands)
            spheres += c->w0 == dl::Call(table[3]).w0 && c->w1 == table[3] ? 1 : 0;
        EXPECT_EQ(spheres, loaded ? 1 : 0);
        EXPECT_EQ(g_MatrixCount, loaded ? 1 : 0);
        if (loaded) {
            EXPECT_FLOAT_EQ(matrices[0].parity[0].m[0], 0.5f + 39.5f * 128.0f / 4096.0f);
        } else {
            EXPECT_EQ(commands, 1);  // the end alone
        }
    }
    g_DisplayListSlots[kCommonModelSlot] = kept;
}

}  // namespace
