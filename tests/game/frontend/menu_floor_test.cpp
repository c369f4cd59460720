// The menu screen's floor: its vertex alphas fixed from their rows, damaged
// floor banks refused, its texture scrolling and its moving lights; the label
// models reach the texture bank.
#include "frontend/menu_floor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "common/gbi_types.h"
#include "frontend/frontend_thread.h"
#include "frontend/menu_screen.h"
#include "tests/game/frontend/front_end_frame.h"
#include "tools/testdata/menu_pictures.h"
#include "tools/testdata/scene_anims.h"

namespace {

Vtx VertexAt(const std::vector<uint8_t>& bank, uint32_t index)
{
    Vtx v;
    const size_t commands = 2 + (testdata::kMenuFloorRows - 1) * testdata::kMenuFloorColumns + 1;
    std::memcpy(&v, bank.data() + testdata::kModelListOffset + commands * 8 + index * sizeof(Vtx), sizeof v);
    return v;
}

TEST(MenuFloorTest, EachRowFadesWithItsDistanceFromTheMiddleRow)
{
    std::vector<uint8_t> bank = testdata::BuildMenuFloor();
    ASSERT_TRUE(FadeMenuFloor(bank.data(), static_cast<uint32_t>(bank.size())));
    // Rows lie 9 apart from y 261; the middle row (11) is at 360.
    struct Case {
        uint32_t row;
        uint8_t alpha;
    };
    for (const Case c :
         {Case{11, 192}, Case{10, 173}, Case{12, 173}, Case{6, 97}, Case{2, 21}, Case{0, 0}, Case{22, 0}}) {
        for (uint32_t column : {0u, testdata::kMenuFloorColumns - 1}) {
            const Vtx v = VertexAt(bank, c.row * testdata::kMenuFloorColumns + column);
            EXPECT_EQ(v.rgba[3], c.alpha) << "row " << c.row << " (y " << v.y << ")";
        }
    }
}

TEST(MenuFloorTest, DamagedBanksAreRefused)
{
    const std::vector<uint8_t> good = testdata::BuildMenuFloor();
    const uint32_t firstLoad = testdata::kModelListOffset + 2 * 8;
    struct Case {
        const char* what;
        size_t size;      // the bank cut to this size
        uint32_t at, w1;  // a word changed (at 0: none)
        bool faded;
    };
    const Case cases[] = {
        {"whole", good.size(), 0, 0, true},
        {"too short for its table", 3, 0, 0, false},
        {"no list", good.size(), 0, 0, false},
        {"the list runs off the bank", testdata::kModelListOffset + 16, 0, 0, false},
        {"vertices past the end", good.size() - 8, 0, 0, false},
        {"vertices off their boundary", good.size(), firstLoad + 4, 6u << 24 | 0x103, false},
        {"a vertex load outside the bank's segment", good.size(), firstLoad + 4, 5u << 24 | 0xFFFFF0, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bank(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.size));
        if (std::string(c.what) == "no list")
            std::memset(bank.data(), 0, 4);
        if (c.at)
            std::memcpy(bank.data() + c.at, &c.w1, 4);
        EXPECT_EQ(FadeMenuFloor(bank.data(), static_cast<uint32_t>(bank.size())), c.faded) << c.what;
    }
}

TEST(MenuFloorTest, MovingLightsTurnAboutTheScreensXAxis)
{
    struct Case {
        uint32_t light, tick;
        int8_t y, z;
    };
    // Light 2 starts half a turn on; lights 3 and 5 turn backward.
    for (const Case c : {Case{0, 0, 0, 127}, Case{1, 0, 0, -127}, Case{0, 79, 127, 0}, Case{2, 52, -127, 0},
                         Case{4, 0, 0, 127}}) {
        int8_t direction[3];
        MenuFloorLightDirection(c.light, c.tick, direction);
        EXPECT_EQ(direction[0], 0);
        EXPECT_NEAR(direction[1], c.y, 1) << "light " << c.light << " at " << c.tick;
        EXPECT_NEAR(direction[2], c.z, 1) << "light " << c.light << " at " << c.tick;
    }
}

class MenuFloorDrawTest : public FrontEndFrameTest {
protected:
    void TearDown() override
    {
        MenuFloorRelease();
        FrontEndFrameTest::TearDown();
    }

    // The t offsets of the texture offsets written since `from`.
    static std::vector<uint32_t> Offsets(const GbiCommand* from)
    {
        std::vector<uint32_t> out;
        for (const GbiCommand* c = from; c < g_DisplayListPtr; ++c)
            if (c->w0 == dl::TexOffset(0, 0).w0 && c->w1 >> 16)
                out.push_back(c->w1 >> 16);
        return out;
    }
};

TEST_F(MenuFloorDrawTest, TheTextureScrollsThreeADrawKeptBelow128)
{
    Begin(0, -1, 1);
    MenuFloorLoad();
    ASSERT_NE(MenuTextureBankAddress(), 0u);
    const GbiCommand* from = g_DisplayListPtr;
    DrawMenuFloorMesh(255, 0.0f, 1.0f);
    DrawMenuFloorMesh(255, 0.0f, 1.0f);
    EXPECT_EQ(Offsets(from), (std::vector<uint32_t>{3, 6}));
    for (int i = 0; i < 40; ++i)
        DrawMenuFloorMesh(255, 0.0f, 1.0f);
    from = g_DisplayListPtr;
    DrawMenuFloorMesh(255, 0.0f, 1.0f);
    EXPECT_EQ(Offsets(from), (std::vector<uint32_t>{1})) << "43 draws: 129 kept modulo 128";
}

TEST_F(MenuFloorDrawTest, LabelsDrawWithTheTextureBankInItsSegment)
{
    Begin(0, -1, 1);
    MenuFloorLoad();
    g_MenuScreen = {};
    for (MenuLabelModel& label : g_MenuScreen.labels)
        label = {-1, 0, 0};
    g_MenuScreen.labelDrawAlpha = 255;
    const GbiCommand* from = g_DisplayListPtr;
    DrawLabelModel(static_cast<int32_t>(testdata::MenuLabelEntries()[0]));
    const GbiCommand segment = dl::Segment(kMenuTextureSegment, MenuTextureBankAddress());
    const GbiCommand* set = nullptr;
    const GbiCommand* call = nullptr;
    for (const GbiCommand* c = from; c < g_DisplayListPtr; ++c) {
        if (c->w0 == segment.w0 && c->w1 == segment.w1)
            set = c;
        if (c->w0 == dl::Call(0).w0 && c->w1 == g_MenuScreen.labels[0].list)
            call = c;
    }
    ASSERT_NE(call, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_LT(set, call);
    MenuScreenLeave();
    EXPECT_EQ(MenuTextureBankAddress(), 0u) << "leaving the screen gives the bank back";
}

}  // namespace
