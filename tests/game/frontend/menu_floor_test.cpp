// The menu screen's floor: its vertex alphas fixed from their rows, damaged
// floor banks refused, its texture scrolling and its moving lights; the label
// models reach the texture bank and each shows its word from it.
#include "frontend/menu_floor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/gbi_types.h"
#include "frontend/display_list_banks.h"
#include "frontend/frontend_thread.h"
#include "frontend/menu_screen.h"
#include "render/gbi_builders.h"
#include "render/gbi_fields.h"
#include "tests/game/frontend/front_end_frame.h"
#include "tools/testdata/menu_pictures.h"
#include "tools/testdata/scene_anims.h"

namespace {

// In a floor bank, the vertices follow the display list at kModelListOffset. That list holds 2
// commands, then (rows - 1) * columns, then 1 more, at 8 bytes each, and vertex `index` is read
// from past it.
Vtx VertexAt(const std::vector<uint8_t>& bank, uint32_t index)
{
    Vtx v;
    const size_t commands = 2 + (testdata::kMenuFloorRows - 1) * testdata::kMenuFloorColumns + 1;
    std::memcpy(&v, bank.data() + testdata::kModelListOffset + commands * 8 + index * sizeof(Vtx), sizeof v);
    return v;
}

// A label model's texture command and its vertices.
struct LabelModel {
    GbiCommand texture{};
    std::vector<Vtx> vertices;
};

// The model's first 4 bytes, read in host order, give its list's offset. The scan keeps the last
// G_SETTEXTURE seen, and at G_ENDDL it reads every whole Vtx after it to the end. A model without
// G_ENDDL yields no vertices.
LabelModel ReadLabelModel(const std::vector<uint8_t>& model)
{
    LabelModel out;
    uint32_t list = 0;
    std::memcpy(&list, model.data(), 4);
    for (size_t at = list; at + 8 <= model.size(); at += 8) {
        GbiCommand c;
        std::memcpy(&c, model.data() + at, 8);
        if (c.w0 >> 24 == G_SETTEXTURE)
            out.texture = c;
        if (c.w0 >> 24 == G_ENDDL) {
            for (at += 8; at + sizeof(Vtx) <= model.size(); at += sizeof(Vtx)) {
                Vtx v;
                std::memcpy(&v, model.data() + at, sizeof v);
                out.vertices.push_back(v);
            }
            break;
        }
    }
    return out;
}

// Every label shows its word from the one texture bank: the model keeps the
// plain box's commands and size (the screen caches eight of them in the
// handle heap), its texture is kMenuLabelRows rows of 4-bit texels inside
// the bank past the floor's, with ink between blank edges (the ends of the
// slab show the first texel), each word stored once; the front and back
// both read left to right, top to bottom.
TEST(MenuLabelWords, EachLabelShowsItsWordStoredOnceInTheTextureBank)
{
    const std::vector<uint8_t> bank = testdata::BuildMenuTextureBank();
    // A plain box built with these arguments gives the size every label model must match.
    const size_t boxSize = testdata::BuildBoxModel({1, 1, 1}, 6, 7u << 24).size();
    std::map<std::u16string, uint32_t> placeOfWord;
    std::map<uint32_t, std::u16string> wordAtPlace;
    for (const uint32_t entry : testdata::MenuLabelEntries()) {
        SCOPED_TRACE(entry);
        const std::vector<uint8_t> model = testdata::BuildMenuLabelModel(entry);
        EXPECT_EQ(model.size(), boxSize);
        const LabelModel label = ReadLabelModel(model);
        const uint32_t w0 = label.texture.w0, width = GbiTexWidth::Get(w0);
        // The label's texture address must be in the same segment, 7, that is passed to
        // BuildBoxModel.
        ASSERT_EQ(label.texture.w1 >> 24, 7u);
        EXPECT_EQ(GbiTexFormat::Get(w0), 0u) << "4-bit texels";
        ASSERT_EQ(GbiTexHeight::Get(w0), testdata::kMenuLabelRows);
        ASSERT_TRUE(width > 0 && width % 2 == 0);
        // The low 24 bits of w1 are the bank offset. Two 4-bit texels share a byte, so a word of
        // width 40 over kMenuLabelRows rows takes 20 bytes per row.
        const uint32_t offset = label.texture.w1 & 0xFFFFFF, bytes = width * testdata::kMenuLabelRows / 2;
        ASSERT_GE(offset, 32u * 32u * 2u) << "past the floor's texels";
        ASSERT_LE(offset + bytes, bank.size());

        const std::u16string word = testdata::MenuLabelWord(entry);
        ASSERT_FALSE(word.empty());
        // emplace keeps the first entry, so a word seen before at another offset, or an offset
        // seen with another word, fails here.
        EXPECT_EQ(placeOfWord.emplace(word, offset).first->second, offset) << "one word, one place";
        EXPECT_EQ(wordAtPlace.emplace(offset, word).first->second, word) << "one place, one word";
        // An even x reads the high nibble and an odd x the low one; the value 15 counts as ink.
        auto texel = [&](uint32_t x, uint32_t y) {
            const uint8_t pair = bank[offset + (y * width + x) / 2];
            return x % 2 ? pair & 15 : pair >> 4;
        };
        int ink = 0;
        for (uint32_t y = 0; y < testdata::kMenuLabelRows; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                ink += texel(x, y) == 15;
                if (x == 0 || x == width - 1 || y == 0 || y == testdata::kMenuLabelRows - 1) {
                    EXPECT_NE(texel(x, y), 15) << "edge texel " << x << ", " << y;
                }
            }
        EXPECT_GT(ink, 10);

        // The faces are four corners each; the front and back lie across z.
        ASSERT_EQ(label.vertices.size(), 24u);
        int wordFaces = 0;
        for (size_t face = 0; face < 6; ++face) {
            const Vtx* v = &label.vertices[4 * face];
            // Only faces whose four corners share one z are the front and back; the sign of that z
            // tells which way the face looks.
            if (v[0].z != v[1].z || v[0].z != v[2].z || v[0].z != v[3].z)
                continue;
            ++wordFaces;
            const int facing = v[0].z > 0 ? 1 : -1;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    if (v[i].x < v[j].x) {
                        // On the front (+z), s must grow with x; on the back it must shrink, so
                        // the word still reads left to right when seen from behind.
                        EXPECT_GT(facing * (v[j].s - v[i].s), 0) << "s runs along the word as seen";
                    }
                    if (v[i].y < v[j].y) {
                        EXPECT_GT(v[i].t, v[j].t) << "t runs down the screen";
                    }
                }
        }
        EXPECT_EQ(wordFaces, 2);
    }
    // Fewer distinct words than entries shows that at least one word is shared by two labels.
    EXPECT_LT(placeOfWord.size(), testdata::MenuLabelEntries().size()) << "some words serve two labels";
}

// The expected alpha falls by 19 a row from 192 at row 11. Row 6 is five rows out, so 192 - 95 =
// 97, and row 2 gives 21. Rows 0 and 22 would fall below zero and are held at 0.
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
        // Both end columns are checked, so a row's alpha must not vary from one end to the other.
        for (uint32_t column : {0u, testdata::kMenuFloorColumns - 1}) {
            const Vtx v = VertexAt(bank, c.row * testdata::kMenuFloorColumns + column);
            EXPECT_EQ(v.rgba[3], c.alpha) << "row " << c.row << " (y " << v.y << ")";
        }
    }
}

TEST(MenuFloorTest, DamagedBanksAreRefused)
{
    const std::vector<uint8_t> good = testdata::BuildMenuFloor();
    // The first vertex load follows the two leading commands; its w1 sits 4 bytes further on.
    const uint32_t firstLoad = testdata::kModelListOffset + 2 * 8;
    struct Case {
        const char* what;
        size_t size;      // the bank cut to this size
        uint32_t at, w1;  // a word changed (at 0: none)
        bool faded;
    };
    // Each case cuts or patches a copy of a good bank. A load address off its boundary (0x103) is
    // refused. A load in another segment is not refused: the bank still fades.
    const Case cases[] = {
        {"whole", good.size(), 0, 0, true},
        {"too short for its table", 3, 0, 0, false},
        {"no list", good.size(), 0, 0, false},
        {"the list runs off the bank", testdata::kModelListOffset + 16, 0, 0, false},
        {"vertices past the end", good.size() - 8, 0, 0, false},
        {"vertices off their boundary", good.size(), firstLoad + 4, kDisplayListBankSegment << 24 | 0x103,
         false},
        {"a vertex load outside the bank's segment", good.size(), firstLoad + 4,
         (kDisplayListBankSegment + 1) << 24 | 0xFFFFF0, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bank(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.size));
        // Zeroing the first word removes the list's offset.
        if (std::string(c.what) == "no list")
            std::memset(bank.data(), 0, 4);
        if (c.at)
            std::memcpy(bank.data() + c.at, &c.w1, 4);
        EXPECT_EQ(FadeMenuFloor(bank.data(), static_cast<uint32_t>(bank.size())), c.faded) << c.what;
    }
}

// Direction x must stay 0 while y and z turn, within 1. Light 0 points along +z at tick 0 and
// along +y at tick 79. Light 1 starts along -z, light 2 reaches -y at tick 52 and light 4 starts
// like light 0.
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
    // Releases the floor's resources before the frame fixture tears down.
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
    // Each draw adds 3 to t: draws 1 and 2 give 3 and 6. After 40 more draws t has reached 126,
    // and the next one wraps to 1.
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
    // Every label slot is reset to {-1, 0, 0}, and the draw alpha is set to 255 before the first
    // label is drawn.
    for (MenuLabelModel& label : g_MenuScreen.labels)
        label = {-1, 0, 0};
    g_MenuScreen.labelDrawAlpha = 255;
    const GbiCommand* from = g_DisplayListPtr;
    DrawLabelModel(static_cast<int32_t>(testdata::MenuLabelEntries()[0]));
    const GbiCommand segment = dl::Segment(kMenuTextureSegment, MenuTextureBankAddress());
    const GbiCommand* set = nullptr;
    const GbiCommand* call = nullptr;
    // The segment command must point kMenuTextureSegment at the bank and come before the call to
    // the list the draw stored in label slot 0.
    for (const GbiCommand* c = from; c < g_DisplayListPtr; ++c) {
        if (c->w0 == segment.w0 && c->w1 == segment.w1)
            set = c;
        if (c->w0 == dl::Call(0).w0 && c->w1 == g_MenuScreen.labels[0].list)
            call = c;
    }
    ASSERT_NE(call, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_LT(set, call);
    // MenuScreenLeave must release the bank, after which its address reads 0.
    MenuScreenLeave();
    EXPECT_EQ(MenuTextureBankAddress(), 0u) << "leaving the screen gives the bank back";
}

}  // namespace
