// Lens flares: which records make a flare, when a view has it in sight, how
// it fades, when the depth image hides it, what the chain draws, and the
// manager's spare slots.
#include <gtest/gtest.h>

#include <cmath>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/view_layouts.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/viewports.h"
#include "race/world_objects.h"
#include "render/gbi_command.h"
#include "tests/game/race/world_object_fixture.h"
#include "tests/game/world/objects/scenery_records.h"
#include "tools/testdata/course_scenery.h"
#include "tools/testdata/resource_bank.h"
#include "world/objects/lens_flares.h"

namespace {

using namespace scenery_test;

// The layout: direction as three s16 at offset 2, position as three s32 at 8, group s16 at 20,
// colour (255, 128, 64) at 24–26 and the hidden byte at 27.
std::vector<uint8_t> FlareRecord(uint8_t type, Point at, std::array<int16_t, 3> direction, int16_t group = 0,
                                 uint8_t hidden = 0)
{
    testdata::ObjectRecord r(type, 0xFF, 32);
    r.S16(2, direction[0]).S16(4, direction[1]).S16(6, direction[2]);
    r.S32(8, at[0]).S32(12, at[1]).S32(16, at[2]).S16(20, group);
    r.U8(24, 255).U8(25, 128).U8(26, 64).U8(27, hidden);
    return r.Bytes();
}

class LensFlareTest : public world_object_test::WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        testdata::BankBuilder common;
        common.Add(testdata::BuildFlareTexture());
        common.Add(testdata::BuildFlareGlowTexture());
        world_object_test::InstallBank(0, common.Build());
        g_NumPlayers = 1;
        g_NumViews = 1;
        g_MirrorTrack = 0;
        LoadLensFlareTextures(1);
        g_ViewLayouts[0] = ViewLayout{0, 0, 320, 240, 160.0f, 120.0f, 160.0f, 120.0f};
        g_ScreenScaleX = g_ScreenScaleY = 1.0f;
        // Looking along +z from the origin; the projection divides x and y
        // by the depth.
        camera_ = &g_ViewCameras[0];
        camera_->target[2] = 1.0f;
        camera_->farDistance = 1000;
        camera_->fieldOfView = 60.0f;
        camera_->followedBike = nullptr;
        // Column-major: m[11] = 1 makes w equal the depth, so x and y are divided by it, and m[10]
        // = 0.5 makes the projected z 0.5 everywhere.
        for (Mtx& m : camera_->viewProjection) {
            m = Mtx{};
            m.m[0] = m.m[5] = 1.0f;
            m.m[10] = 0.5f;
            m.m[11] = 1.0f;
        }
        g_FramePoolPtr = static_cast<uint8_t*>(ArenaAlloc(8192));
        g_FramePoolEnd = g_FramePoolPtr + 8192;
        g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(16 * sizeof(MatrixSlot)));
        g_MatrixCount = 0;
        list_ = static_cast<GbiCommand*>(ArenaAlloc(512 * sizeof(GbiCommand)));
        g_DisplayListPtr = list_;
    }

    // g_LastWorldObject is cleared first so a refused record gives nullptr rather than an earlier
    // flare.
    LensFlare* Make(std::vector<uint8_t> record, uint32_t directional)
    {
        records_.push_back(std::move(record));
        g_LastWorldObject = nullptr;
        EXPECT_EQ(CreateLensFlare(AsRecord(records_.back()), directional, nullptr, 0), 32u);
        return reinterpret_cast<LensFlare*>(g_LastWorldObject);
    }

    // Counts the commands from list_ up to the current list pointer whose top byte is opcode.
    int Count(uint32_t opcode) const
    {
        int n = 0;
        for (const GbiCommand* at = list_; at < g_DisplayListPtr; ++at)
            n += (at->w0 >> 24) == opcode ? 1 : 0;
        return n;
    }

    ViewCamera* camera_ = nullptr;
    GbiCommand* list_ = nullptr;
    std::vector<std::vector<uint8_t>> records_;
};

TEST_F(LensFlareTest, OneRacerMakesUpToThirtyTwoFlaresOfTheirKinds)
{
    // With two players the record is refused and its bytes must be unchanged.
    g_NumPlayers = 2;
    std::vector<uint8_t> record = FlareRecord(6, {1, 2, 3}, {0, 0, 0});
    const std::vector<uint8_t> before = record;
    EXPECT_EQ(Make(record, 0), nullptr);
    EXPECT_EQ(records_.back(), before);
    g_NumPlayers = 1;

    struct Case {
        uint8_t type;
        int16_t group;
        uint8_t kind;
    } cases[] = {{6, 5, 0}, {7, 0, 1}, {7, 1, 2}, {7, 2, 3}};
    for (const Case& c : cases) {
        LensFlare* flare = Make(FlareRecord(c.type, {100, 0, 0}, {0, 0, 1}, c.group), c.type == 7);
        ASSERT_NE(flare, nullptr);
        EXPECT_EQ(flare->kind, c.kind) << int(c.type) << " " << c.group;
        EXPECT_EQ(flare->colour[1], 128);
        // Slot 3 checks that view slots past the first are also set up with scale 1 and up along
        // +y.
        EXPECT_FLOAT_EQ(flare->views[3].scale, 1.0f);
        EXPECT_FLOAT_EQ(flare->views[3].up[1], 1.0f);
    }
    g_MirrorTrack = 1;
    LensFlare* mirrored = Make(FlareRecord(7, {100, 0, 0}, {300, 0, 1}), 1);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_FLOAT_EQ(mirrored->head.position[0], -100.0f);
    EXPECT_FLOAT_EQ(mirrored->direction[0], -300.0f);
    // The kMaxLensFlares check caps the flare count; once it is reached, a further record still
    // reports its 32 bytes but makes no flare.
    while (g_NumLensFlares < kMaxLensFlares)
        ASSERT_NE(Make(FlareRecord(6, {0, 0, 0}, {0, 0, 0}), 0), nullptr);
    // The 33rd is refused, and the stream still moves on by 32.
    EXPECT_EQ(Make(FlareRecord(6, {0, 0, 0}, {0, 0, 0}), 0), nullptr);
    EXPECT_EQ(g_NumLensFlares, kMaxLensFlares);
}

TEST_F(LensFlareTest, APositionalFlareIsInViewWithinRangeAndTheWindow)
{
    LensFlare* flare = Make(FlareRecord(6, {0, 0, 0}, {0, 0, 0}), 0);
    ASSERT_NE(flare, nullptr);
    struct Case {
        const char* what;
        float x, z;
        bool inView;
        float intensity;
    } cases[] = {
        {"ahead", 0.0f, 1000.0f, true, 1.0f / 3.0f},
        {"at the range", 0.0f, 1500.0f, false, 0.0f},
        {"behind", 0.0f, -1000.0f, false, 0.0f},
        {"at the window's edge", 1100.0f, 1000.0f, true, 1.0f - std::sqrt(2210000.0f) / 1500.0f},
        {"past it", 1100.1f, 1000.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        Set3(flare->head.position, c.x, 0.0f, c.z);
        g_DisplayListPtr = list_;
        flare->head.draw(camera_, &flare->head, 0);
        EXPECT_EQ(flare->views[0].inView != 0, c.inView) << c.what;
        if (c.inView) {
            EXPECT_NEAR(flare->views[0].intensity, c.intensity, 1e-5f) << c.what;
        }
        EXPECT_EQ(g_DisplayListPtr, list_) << c.what;  // a positional flare draws nothing itself
    }
    // A view that shows no flares leaves the state as it was.
    flare->views[0].inView = 0;
    Set3(flare->head.position, 0.0f, 0.0f, 1000.0f);
    // A view whose camera has cut set must not touch the flare's state.
    camera_->cut = 1;
    flare->head.draw(camera_, &flare->head, 0);
    EXPECT_EQ(flare->views[0].inView, 0);
    camera_->cut = 0;
    // A bike without a player's view writes no state.
    BikeRecord bike{};
    // The followed bike's player index 6 has no player's view, so the draw must leave the state
    // unwritten.
    bike.playerIndex = 6;
    camera_->followedBike = &bike;
    flare->views[0].inView = 0;
    Set3(flare->head.position, 0.0f, 0.0f, 1000.0f);
    flare->head.draw(camera_, &flare->head, 0);
    EXPECT_EQ(flare->views[0].inView, 0);
}

TEST_F(LensFlareTest, AlphaFollowsSightOcclusionAndHiding)
{
    LensFlare* flare = Make(FlareRecord(6, {0, 0, 1000}, {0, 0, 0}), 0);
    LensFlare* hidden = Make(FlareRecord(6, {0, 0, 1000}, {0, 0, 0}, 0, 1), 0);
    ASSERT_TRUE(flare && hidden);
    auto frame = [&] {
        for (LensFlare* f : {flare, hidden}) {
            f->head.draw(camera_, &f->head, 0);
            f->head.update(&f->head, nullptr);
        }
    };
    // Each frame adds 16 to alpha: 15 frames give 240 and the 16th stops at 255; the hidden flare
    // must stay at 0.
    for (int i = 0; i < 15; ++i)
        frame();
    EXPECT_EQ(flare->views[0].alpha, 240);
    frame();
    EXPECT_EQ(flare->views[0].alpha, 255);
    EXPECT_EQ(hidden->views[0].alpha, 0);

    // A depth image nearer than the flare hides it; one farther does not;
    // no image hides nothing. The image is the frame's size and is read at
    // the flare's frame pixel: the centre of 320 × 240 and of 448 × 336.
    const float scaleX = g_ScreenScaleX, scaleY = g_ScreenScaleY;
    auto* depth = static_cast<uint16_t*>(ArenaAlloc(448 * 336 * 2));
    struct Case {
        int32_t width, height;
        uint16_t sample;
        bool image;
        bool occluded;
    } cases[] = {{320, 240, 0x0000, true, true},
                 {320, 240, 0xFFFC, true, false},
                 {320, 240, 0x0000, false, false},
                 {448, 336, 0x0000, true, true},
                 {448, 336, 0xFFFC, true, false}};
    for (const Case& c : cases) {
        std::fill(depth, depth + 448 * 336, uint16_t{0xFFFC});
        g_ScreenScaleX = static_cast<float>(c.width) / 320.0f;
        g_ScreenScaleY = static_cast<float>(c.height) / 240.0f;
        // Only the frame's centre sample is set; every other sample is far (0xFFFC), so only that
        // pixel decides the case.
        depth[(c.height / 2) * c.width + c.width / 2] = c.sample;
        TestLensFlareOcclusion({c.image ? depth : nullptr, c.width, c.height});
        EXPECT_EQ(flare->views[0].occluded != 0, c.occluded) << c.width << " " << c.sample << " " << c.image;
    }
    g_ScreenScaleX = scaleX;
    g_ScreenScaleY = scaleY;
    // Scenery a fifth of the way nearer than a positional flare hides it:
    // a perspective projection (near 10) makes 1 - z inversely proportional
    // to the distance.
    for (Mtx& m : camera_->viewProjection) {
        m.m[10] = 1.0f;
        m.m[14] = -10.0f;
    }
    flare->head.draw(camera_, &flare->head, 0);
    // With m[10] = 1 and m[14] = −10, z maps to (z − 10)/z; at depth 1000 that is 0.99.
    ASSERT_NEAR(flare->views[0].z, 0.99f, 1e-4f);
    // Scenery at 0.8 of the distance has 1 − z larger by 1/0.8: 1 − 0.01/0.8 = 0.9875, scaled to
    // the 18-bit range 262143; the loop keeps the largest sample that decodes below it.
    const float wallDepth = (1.0f - (1.0f - flare->views[0].z) / 0.8f) * 262143.0f;
    uint16_t wall = 0;
    for (uint32_t sample = 0; sample <= 0xFFFC; sample += 4)
        if (static_cast<float>(DecodeFlareDepth(static_cast<uint16_t>(sample))) < wallDepth)
            wall = static_cast<uint16_t>(sample);
    std::fill(depth, depth + 320 * 240, wall);
    TestLensFlareOcclusion({depth, 320, 240});
    EXPECT_NE(flare->views[0].occluded, 0) << "z " << flare->views[0].z;
    // Back to the flat projection; with an all-zero depth image the flare is occluded, and one
    // update takes alpha from 255 down by 16 to 239.
    for (Mtx& m : camera_->viewProjection) {
        m.m[10] = 0.5f;
        m.m[14] = 0.0f;
    }
    flare->head.draw(camera_, &flare->head, 0);
    std::fill(depth, depth + 320 * 240, uint16_t{0});
    TestLensFlareOcclusion({depth, 320, 240});
    flare->head.update(&flare->head, nullptr);
    EXPECT_EQ(flare->views[0].alpha, 255 - 16);

    struct Decode {
        uint16_t sample;
        uint32_t depth;
    } decodes[] = {{0x0000, 0}, {0x0004, 64}, {0x2004, 0x20000 + 32}, {0xE000, 0x3F800}, {0xFFFC, 0x3FFFF}};
    for (const Decode& d : decodes)
        EXPECT_EQ(DecodeFlareDepth(d.sample), d.depth) << d.sample;
}

TEST_F(LensFlareTest, TheSunDrawsItsGlowChainAndTintOthersTheirGlowAlone)
{
    // Nothing in view: not even the closing modes.
    DrawLensFlares(0);
    EXPECT_EQ(g_DisplayListPtr, list_);

    // Group 0 makes the sun (kind 1) and group 2 a kind-3 flare; each one's draw adds a single
    // G_TRI2, its glow sprite.
    LensFlare* sun = Make(FlareRecord(7, {0, 0, 0}, {0, 0, 1000}, 0), 1);
    LensFlare* star = Make(FlareRecord(7, {0, 0, 0}, {0, 0, 1000}, 2), 1);
    ASSERT_TRUE(sun && star);
    sun->head.draw(camera_, &sun->head, 0);
    EXPECT_EQ(Count(G_TRI2), 1);  // the sun's glow sprite
    star->head.draw(camera_, &star->head, 0);
    EXPECT_EQ(Count(G_TRI2), 2);
    EXPECT_FLOAT_EQ(sun->views[0].scale, 1.0f);
    // Sixteen updates bring both flares to full alpha before the chain is drawn.
    for (int i = 0; i < 16; ++i) {
        sun->head.update(&sun->head, nullptr);
        star->head.update(&star->head, nullptr);
    }
    g_DisplayListPtr = list_;
    g_ViewTint = ViewTint{};
    DrawLensFlares(0);
    // At the centre of the view all six elements are on screen; the
    // star's kind draws no chain.
    EXPECT_EQ(Count(G_TEXRECT), 6);
    EXPECT_EQ(g_ViewTint.level, 254u);  // 255 × 255 / 256
    // The tint colour is the flare colour shifted right by 4 plus 239: red 15 + 239, blue 4 + 239.
    EXPECT_EQ(g_ViewTint.r, (255 >> 4) + 239);
    EXPECT_EQ(g_ViewTint.b, (64 >> 4) + 239);
}

TEST_F(LensFlareTest, TheManagerHandsOutHiddenWhiteSlots)
{
    // The manager makes kFlareSlots flares up front, each hidden and white.
    CreateLensFlareManager();
    ASSERT_NE(g_FlareManager, nullptr);
    EXPECT_EQ(g_NumLensFlares, kFlareSlots);
    LensFlare* first = g_FlareManager->flares[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->hidden, 1);
    EXPECT_EQ(first->colour[2], 255);
    const float at[3] = {5.0f, 6.0f, 7.0f};
    // GetFreeFlareSlot gives the lowest hidden slot, shows it and places it: slot 0 first, then
    // slot 1.
    EXPECT_EQ(GetFreeFlareSlot(at), 0);
    EXPECT_EQ(first->hidden, 0);
    EXPECT_FLOAT_EQ(first->head.position[2], 7.0f);
    EXPECT_EQ(GetFreeFlareSlot(at), 1);
    const float moved[3] = {1.0f, 1.0f, 1.0f};
    SetFlareSlotPosition(moved, 0);
    EXPECT_FLOAT_EQ(first->head.position[2], 1.0f);
    // After KillFlareSlot(0) and KillFlareSlot(-1), slot 0 must be hidden, and a position set on
    // it must be ignored until GetFreeFlareSlot hands it out again.
    KillFlareSlot(0);
    KillFlareSlot(-1);
    EXPECT_EQ(first->hidden, 1);
    SetFlareSlotPosition(at, 0);  // free again: left where it is
    EXPECT_FLOAT_EQ(first->head.position[2], 1.0f);
    EXPECT_EQ(GetFreeFlareSlot(at), 0);
}

}  // namespace
