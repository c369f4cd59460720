// The menu ring: item angles, segment counts, the motion primitives, the
// lights, the empty rings that data can make, and a golden frame of a ring
// of four items drawn through the display-list interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/menu_page.h"
#include "frontend/menu_ring.h"
#include "present/text/sprites.h"
#include "render/gbi_builders.h"
#include "render/gbi_fields.h"
#include "tests/game/frontend/front_end_frame.h"
#include "tools/testdata/sprite_bank.h"

namespace {

TEST(MenuRingTest, ItemAnglesAndSegmentsPerItem)
{
    struct Case {
        uint32_t item, count;
        float angle;
    };
    // Items run around the ring in reverse, so the next item is 360/n further.
    for (const Case& c : std::vector<Case>{{0, 4, 15},
                                           {1, 4, 105},
                                           {3, 4, 285},
                                           {0, 32, 55},
                                           {31, 32, 43},
                                           {5, 32, 111},
                                           {0, 1, 240},
                                           {0, 0, 0}})
        EXPECT_FLOAT_EQ(MenuItemAngle(c.item, c.count), c.angle) << c.item << " of " << c.count;
    EXPECT_EQ(MenuRingSegmentsPerItem(4, 32), 8u);
    EXPECT_EQ(MenuRingSegmentsPerItem(32, 32), 1u);
    EXPECT_EQ(MenuRingSegmentsPerItem(3, 32), 11u);
    EXPECT_EQ(MenuRingSegmentsPerItem(0, 32), 0u);
}

TEST(MenuRingTest, WrapAndSpringSettleOnTheirTargets)
{
    EXPECT_FLOAT_EQ(WrapDegrees(-30.5f, 360), 329.5f);
    EXPECT_FLOAT_EQ(WrapDegrees(725.25f, 360), 5.25f);
    EXPECT_FLOAT_EQ(WrapDegrees(12.0f, 0), 0.0f);

    float velocity = 0, angle = 40;
    for (int i = 0; i < 4000; ++i)
        SpringAngle(&velocity, &angle, 0, 1);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(velocity, 0.0f);

    // The shorter way round: from 350 the ring eases up through 360, not down.
    velocity = 0, angle = 350;
    SpringAngle(&velocity, &angle, 0, 0);
    EXPECT_GT(angle, 350.0f);

    float v = 5, a = 0;
    EaseAngle(&v, &a, 120, false);
    EXPECT_FLOAT_EQ(a, 10.0f);
    EXPECT_EQ(v, 0.0f);
    a = 350;
    EaseAngle(&v, &a, 10, true);
    EXPECT_FLOAT_EQ(a, 350.0f + 20.0f / 12.0f);
}

TEST(MenuRingTest, TheHubFlipsWhenTheSpinReachesEdgeOn)
{
    MenuRingMotion motion;
    PlaceMenuRing(&motion, 0, 4);
    uint32_t pointer = 0;
    // Turning forward spins toward 270: the new item shows only once there.
    int frames = 0;
    while (pointer != 1 && frames < 200) {
        const float before = motion.flipY;
        RunMenuRingMotion(&motion, 1, &pointer, +1);
        ++frames;
        if (pointer != 1) {
            EXPECT_NE(before, 270.0f);
        }
    }
    EXPECT_EQ(pointer, 1u);
    EXPECT_GT(frames, 5);
    // Moved half a turn at arrival: the hub's face shows, not its back.
    EXPECT_NEAR(motion.flipY, 90.0f, 12.0f);
    // Then it springs back flat.
    for (int i = 0; i < 4000; ++i)
        RunMenuRingMotion(&motion, 1, &pointer, +1);
    EXPECT_EQ(motion.flipY, 0.0f);

    MenuRingMotion player0{};
    KickMenuRing(&player0, 1);
    EXPECT_FLOAT_EQ(player0.flipYVelocity, -4.0f);
}

TEST(MenuRingTest, LightsAddOnlyWithinRangeAndInFront)
{
    Mtx identity{};
    identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1;
    const float material[4] = {1, 1, 1, 1};
    Vtx base[3]{};
    base[1].x = 100 * 256 / 2;  // 50 units right
    const float normals[3][3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, 1}};
    const MenuLight point{kMenuLightPoint, {0, 0, -40}, {0, 0, 0}, 45, 0, 0, {200, 100, 50, 0}};
    ClearMenuLights();
    AddMenuLight(&point);
    Vtx out[3];
    LightMenuVertices(out, base, normals, 3, identity, material, 0, 0);
    // In front and in range: colour * d * (1 - |l| / range) / |l| with d = |l|.
    EXPECT_EQ(out[0].rgba[0], static_cast<uint8_t>(200 * (1 - 40.0f / 45)));
    EXPECT_EQ(out[1].rgba[0], 0);  // farther than the range
    EXPECT_EQ(out[2].rgba[0], 0);  // facing away
    // The fade whitens through alpha, or darkens on the way out.
    LightMenuVertices(out, base, normals, 1, identity, material, 100, 0);
    EXPECT_EQ(out[0].rgba[3], 110);
    LightMenuVertices(out, base, normals, 1, identity, material, 100, 1);
    EXPECT_EQ(out[0].rgba[0], static_cast<uint8_t>(200 * (1 - 40.0f / 45) * (255 - 110.0f) / 255));
    // A seventeenth light is ignored.
    ClearMenuLights();
    const MenuLight dim{kMenuLightDirectional, {0, 0, 0}, {0, 0, 1}, 0, 0, 0, {10, 0, 0, 0}};
    for (int i = 0; i < 20; ++i)
        AddMenuLight(&dim);
    LightMenuVertices(out, base, normals, 1, identity, material, 0, 0);
    EXPECT_EQ(out[0].rgba[0], 160);
}

// A spot lights what lies within its cone, by the cosine of the angle off
// its axis: fully on the axis, nothing 45 degrees off it, however far.
TEST(MenuRingTest, ASpotLightsOnlyWithinItsCone)
{
    Mtx identity{};
    identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1;
    const float material[4] = {1, 1, 1, 1};
    Vtx base[2]{};
    base[1].x = 100 * 256;  // 100 units right: 45 degrees off the axis
    const float normals[2][3] = {{0, 0, -1}, {0, 0, -1}};
    const MenuLight spot{kMenuLightSpot, {0, 0, -100}, {0, 0, 1}, 0, 0.15f, 0, {200, 100, 50, 0}};
    ClearMenuLights();
    AddMenuLight(&spot);
    Vtx out[2];
    LightMenuVertices(out, base, normals, 2, identity, material, 0, 0);
    EXPECT_NEAR(out[0].rgba[0], 200, 1);
    EXPECT_NEAR(out[0].rgba[2], 50, 1);
    EXPECT_EQ(out[1].rgba[0], 0) << "lit outside the cone";
    ClearMenuLights();
}

// A picture bank in console memory: 24-byte records, each picture's load
// list 8 bytes after its offset, an 8-byte header with the image after it.
struct TestBank {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

TestBank MakeBank(uint32_t count, uint32_t width, uint32_t height)
{
    const uint32_t records = count * 24, listBytes = 8 + 2 * sizeof(GbiCommand);
    const uint32_t imageBytes = 8 + width * height * 2;
    TestBank bank;
    bank.size = records + count * (listBytes + imageBytes);
    bank.bytes = static_cast<uint8_t*>(console::RamReserve(bank.size, 16, "picture bank"));
    std::memset(bank.bytes, 0, bank.size);
    static const uint32_t colours[4][3] = {{31, 6, 4}, {4, 28, 6}, {6, 10, 31}, {31, 28, 4}};
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t load = records + i * (listBytes + imageBytes), header = load + listBytes;
        const uint32_t words[6] = {0, 0, 0, load, header, 0};
        std::memcpy(bank.bytes + i * 24, words, sizeof(words));
        const uint16_t wh[2] = {static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
        std::memcpy(bank.bytes + header, wh, sizeof(wh));
        auto* texels = reinterpret_cast<uint16_t*>(bank.bytes + header + 8);
        const uint32_t* c = colours[i % 4];
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                // A coloured card with a light bar whose length counts the item.
                const bool bar = y >= height / 3 && y < 2 * height / 3 && x >= 3 && x < 3 + 6 * (i + 1);
                const uint32_t r = bar ? 31 : c[0], g = bar ? 31 : c[1], b = bar ? 31 : c[2];
                texels[y * width + x] = static_cast<uint16_t>(r << 11 | g << 6 | b << 1 | 1);
            }
        const GbiCommand list[2] = {dl::SetTexture(console::ToConsole(texels), width, height, 2, 2),
                                    dl::End()};
        std::memcpy(bank.bytes + load + 8, list, sizeof(list));
    }
    return bank;
}

class MenuRingDrawTest : public FrontEndFrameTest {
protected:
    static MenuRingDraw Placement(float x, float y)
    {
        MenuRingDraw draw{};
        draw.ringScale = 256;
        draw.hubScale = 256;
        draw.centreX = x;
        draw.centreY = y;
        draw.ringRotation[0] = 50;  // tipped back, as the menus show it
        draw.hubRotation[0] = 0;
        draw.tint = 0xFFA08000;
        draw.frameCount = 40;
        return draw;
    }
};

TEST_F(MenuRingDrawTest, RingsThatDataLeavesEmptyDrawNothing)
{
    const TestBank bank = MakeBank(1, 32, 16);
    MenuRingPicture none{};
    MenuRingPicture flat = MenuRingPictureFromBank(bank.bytes, bank.size, 0);
    flat.width = 0;
    MenuRingLayout layout;
    MenuRingDefaultLayout(&layout, 0, 0, 16);
    EXPECT_TRUE(std::isfinite(layout.texScaleOuter));
    MenuRing ring;
    EXPECT_FALSE(BuildMenuRing(&ring, layout, &none, 0));
    EXPECT_FALSE(BuildMenuRing(&ring, layout, &flat, 1));
    GbiCommand* before = g_DisplayListPtr;
    MenuRingMotion motion{};
    DrawMenuRing(&ring, motion, Placement(160, 120));
    EXPECT_EQ(g_DisplayListPtr, before);
    // A record past the bank's end is no picture.
    EXPECT_EQ(MenuRingPictureFromBank(bank.bytes, bank.size, 1).loadList, 0u);
}

TEST_F(MenuRingDrawTest, AFourItemRingAndItsHub)
{
    const TestBank bank = MakeBank(4, 32, 16);
    MenuRingPicture pictures[4];
    for (uint32_t i = 0; i < 4; ++i)
        pictures[i] = MenuRingPictureFromBank(bank.bytes, bank.size, i);
    MenuRingLayout layout;
    MenuRingDefaultLayout(&layout, 4, 32, 16);
    EXPECT_FLOAT_EQ(layout.texScaleOuter, 1.5f);
    MenuRing ring;
    ASSERT_TRUE(BuildMenuRing(&ring, layout, pictures, 4));
    EXPECT_EQ(ring.segments, 32u);
    EXPECT_EQ(ring.vertexCount, 256u);

    // Hooks run in their order, the hub's before the ring's.
    static std::vector<uint32_t> asked;
    asked.clear();
    MenuRingDraw draw = Placement(160, 112);
    draw.hook = [](uint32_t message, void*, uint32_t) -> int32_t {
        asked.push_back(message);
        return 0;
    };
    MenuRingMotion motion;
    PlaceMenuRing(&motion, 1, 4);
    Begin(gbi::Rgb565(24, 20, 48), -1, 1);
    const uint32_t flag = DrawMenuRing(&ring, motion, draw);
    EXPECT_NE(flag, 0u);
    EXPECT_EQ(asked, (std::vector<uint32_t>{19, 21, 11, 6, 7, 8, 27, 10}));
    Finish("menu_ring");
    FreeMenuRing(&ring);
}

// Each page finds the pictures its items show in the bank the page names; the
// track page shares the series' round icons with the event caption, so that
// entry reads both as picture records and as sprite frames.
// The pages of the choice words spread each picture over its item's arc
// (the results page up to 1.87 times) and add texels above and below it:
// every word shows once across its arc, whole, and not again radially.
TEST_F(MenuRingDrawTest, EachChoicePageShowsItsWordOnceRoundItsArc)
{
    struct Case {
        MenuPage* page;
        uint32_t items;
    };
    const Case cases[] = {{&QuitPage, 2},    {&SaveQuestionPage, 2}, {&ContinueQuestionPage, 2},
                          {&ResultsPage, 2}, {&ResultsPage, 3},      {&ResultsPage, 4}};
    const uint32_t entry = ResultsPage.pictureBank;
    const uint16_t handle = PackedEntryLoad(entry);
    ASSERT_NE(handle, 0u);
    const auto* bank = static_cast<const uint8_t*>(HandleToPointer(handle));
    const uint32_t size = PackedEntrySize(entry);
    const MenuRingPicture first = MenuRingPictureFromBank(bank, size, 0);
    for (uint32_t i = 0; i < 5; ++i) {
        uint32_t words[6];
        std::memcpy(words, bank + i * 24, sizeof(words));
        const uint32_t w = first.width, h = first.height;
        // The columns of the word's white ink.
        int32_t left = static_cast<int32_t>(w), right = -1;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint16_t texel;
                std::memcpy(&texel, bank + words[4] + 8 + (y * w + x) * 2, 2);
                if (texel == 0xFFFF) {
                    left = std::min(left, static_cast<int32_t>(x));
                    right = std::max(right, static_cast<int32_t>(x));
                }
            }
        ASSERT_LE(left, right) << "picture " << i;
        GbiCommand load;
        std::memcpy(&load, bank + words[3] + 8, sizeof(load));
        const bool clampedDown = GbiTexTMode::Get(load.w0) != 0;
        for (const Case& c : cases) {
            MenuRingLayout layout;
            MenuRingDefaultLayout(&layout, c.items, w, h);
            c.page->handler(nullptr, c.page, kPageLayout, reinterpret_cast<uintptr_t>(&layout), 0);
            for (const float scale : {layout.texScaleOuter, layout.texScaleInner}) {
                // The texels shown across the arc, round the picture's middle.
                const float from = w / 2.0f * (1 - scale), to = w / 2.0f * (1 + scale);
                EXPECT_LE(from, left) << "picture " << i << ", page " << c.page->title << " of " << c.items;
                EXPECT_GE(to, right + 1)
                    << "picture " << i << ", page " << c.page->title << " of " << c.items;
                EXPECT_LT(to, w + left) << "picture " << i << ", page " << c.page->title << " of " << c.items;
                EXPECT_GT(from, right + 1.0f - w)
                    << "picture " << i << ", page " << c.page->title << " of " << c.items;
            }
            const bool beyond = layout.texelsAbove > 0 || layout.texelsBelow > 0;
            EXPECT_TRUE(clampedDown || !beyond) << "picture " << i << ", page " << c.page->title;
        }
    }
}

TEST_F(MenuRingDrawTest, PagesFindTheirPicturesInTheirBanks)
{
    struct Case {
        const MenuPage* page;
        uint32_t pictures;  // how many the page shows, other looks included
    };
    const Case cases[] = {{&TrackPage, 26},           {&BikeSelectMorePage, 14},
                          {&TournamentRosterPage, 7}, {&TournamentBracketPage, 1},
                          {&CutScenePage, 1},         {&MainMenuPage, 4},
                          {&CoursePage, 7},           {&ArenaPage, 6}};
    for (const Case& c : cases) {
        const uint16_t handle = PackedEntryLoad(c.page->pictureBank);
        ASSERT_NE(handle, 0u) << "entry " << c.page->pictureBank;
        const auto* bank = static_cast<const uint8_t*>(HandleToPointer(handle));
        const uint32_t size = PackedEntrySize(c.page->pictureBank);
        for (uint32_t i = 0; i < c.pictures; ++i) {
            const MenuRingPicture picture = MenuRingPictureFromBank(bank, size, i);
            ASSERT_NE(picture.loadList, 0u) << "entry " << c.page->pictureBank << " picture " << i;
            EXPECT_GT(picture.width, 0u);
            // The load commands name the picture's own texels.
            uint32_t words[6];
            std::memcpy(words, bank + i * 24, sizeof(words));
            GbiCommand load;
            std::memcpy(&load, bank + words[3] + 8, sizeof(load));
            EXPECT_EQ(load.w0 >> 24, dl::SetTexture(0, 1, 1).w0 >> 24);
            EXPECT_EQ(load.w1 & 0xFFFFFF, words[4] + 8)
                << "entry " << c.page->pictureBank << " picture " << i;
        }
        if (c.page == &TrackPage) {
            SpriteBank sprites{const_cast<uint8_t*>(bank), size};
            for (uint32_t frame = 0; frame < c.pictures; ++frame)
                EXPECT_TRUE(SpriteFrameIsSound(&sprites, frame)) << frame;
        }
        HandleFree(handle);
    }
    EXPECT_EQ(TrackPage.pictureBank, testdata::kRoundIconEntry);
}

}  // namespace
