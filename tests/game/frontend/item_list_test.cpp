// Item lists: focus moves by direction, the focused item's use of pad bits,
// activation and the drawing order of the passes.
#include "frontend/item_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/os/console_address.h"
#include "present/frame/game_frame.h"

namespace {

// One "index:message" entry per handler call, in call order.
std::vector<std::string> g_ItemListLog;
uint32_t g_RightResult;      // what item 0 answers to a right bit
int32_t g_UpdateFires = -1;  // the item whose update reports activation

// Every item uses this handler, and every call is logged. It answers kItemUpdate with 1 only for
// item g_UpdateFires and answers any message with arg 0x8000 with kItemActivated. Item 0 answers
// the 0x0100 bit with g_RightResult for kItemPressed and any higher message.
uint32_t RecordingHandler(ScreenItem*, int32_t index, uint32_t message, uint32_t arg, uint32_t)
{
    g_ItemListLog.push_back(std::to_string(index) + ":" + std::to_string(message));
    if (message == kItemUpdate)
        return index == g_UpdateFires ? 1u : 0u;
    if (message == kItemPressed && arg == 0x8000)
        return kItemActivated;
    if (message >= kItemPressed && arg == 0x0100 && index == 0)
        return g_RightResult;
    return 0;
}

// Two rows of three 20 x 20 items, 40 apart; centres (10|50|90, 10|50).
struct ItemListTest : ::testing::Test {
    // Entries 0 to 5 are filled in SetUp and entry 6 stays zeroed. The draw test shows that a
    // zeroed entry ends the list: after entry 3 is cleared, items 4 and 5 are never called.
    ScreenItem list[7] = {};

    // Item i is placed at x = (i % 3) * 40 and y = (i / 3) * 40, so item 4 sits at (40, 40).
    void SetUp() override
    {
        g_ItemListLog.clear();
        g_RightResult = 0;
        g_UpdateFires = -1;
        g_ActiveMenuPad = 0;
        g_MenuPadStates[0] = {};
        for (int i = 0; i < 6; ++i)
            list[i] = {RecordingHandler, (i % 3) * 40, (i / 3) * 40, 20, 20, 0, 0, 0, 0, 0, 0, {}};
    }
};

// Each case disables the masked items, focuses the start item and applies the pushes in order. It
// then checks which item holds the focus and that exactly one item (or none, for -1) is flagged.
TEST_F(ItemListTest, FocusMovesToTheNearestItemInTheDirectionPushed)
{
    // These are the pad's direction bits; the stick case shows the same bits shifted left by 8
    // also move the focus.
    constexpr uint32_t R = 0x0100, L = 0x0200, D = 0x0400, U = 0x0800;
    struct Case {
        const char* name;
        int32_t start;      // -1: nothing focused
        uint32_t disabled;  // item mask
        std::vector<uint32_t> pushes;
        int32_t expected;
    };
    const Case cases[] = {
        {"right twice along the row", 0, 0, {R, R}, 2},
        {"right at the edge stays", 2, 0, {R}, 2},
        {"stick bits count as the pad's", 0, 0, {R << 8, D << 8}, 4},
        {"down: a tie goes to the earlier item", 1, 1u << 4, {D}, 3},
        {"down+right from the corner", 0, 1u << 4, {D | R}, 3},
        {"up+right: straight up and straight right tie, earlier wins", 3, 0, {U | R}, 0},
        {"up+left tested before up", 5, 1u << 2, {U | L}, 4},
        {"disabled items are passed over", 3, 1u << 4, {R}, 5},
        {"nothing focused measures from item 0", -1, 0, {R}, 1},
        {"a non-direction bit moves nothing", 0, 0, {0x8000}, 0},
        {"up from the top row stays", 1, 0, {U}, 1},
    };
    // For example, in "down: a tie": from item 1 at centre (50, 10), with item 4 disabled, items 3
    // and 5 lie equally far below, and the earlier item 3 wins.
    for (const Case& c : cases) {
        SetUp();
        for (int i = 0; i < 6; ++i)
            if (c.disabled & (1u << i))
                list[i].flags |= kItemDisabled;
        SetItemFocus(list, c.start);
        for (uint32_t bits : c.pushes)
            MoveItemFocus(list, bits);
        EXPECT_EQ(FindFocusedItem(list), c.expected) << c.name;
        int focused = 0;
        // The flags are summed and compared with 1, so this count relies on kItemFocused being the
        // value 1.
        for (int i = 0; i < 6; ++i)
            focused += list[i].flags & kItemFocused;
        EXPECT_EQ(focused, c.expected < 0 ? 0 : 1) << c.name;
    }
}

// InitItemList sends message 0 to item 0 first. It keeps the first enabled focused item (2) and
// clears later focus flags (4). With none focused it picks the first enabled item (1, since 0 is
// disabled). With every item disabled nothing takes the focus, and moves do nothing.
TEST_F(ItemListTest, InitGivesTheFocusToOneEnabledItem)
{
    list[0].flags |= kItemDisabled;
    list[2].flags |= kItemFocused;
    list[4].flags |= kItemFocused;
    InitItemList(list);
    EXPECT_EQ(FindFocusedItem(list), 2);
    EXPECT_FALSE(list[4].flags & kItemFocused);
    EXPECT_EQ(g_ItemListLog.front(), "0:0");

    list[2].flags &= ~kItemFocused;
    InitItemList(list);
    EXPECT_EQ(FindFocusedItem(list), 1);

    for (int i = 0; i < 6; ++i)
        list[i].flags = kItemDisabled;
    InitItemList(list);
    EXPECT_EQ(FindFocusedItem(list), -1);
    MoveItemFocus(list, 0x0100);
    EXPECT_EQ(FindFocusedItem(list), -1);
}

// Item 0 is focused and pad 0 is given the case's words. UpdateItemList must return the activated
// item's index or -1, and the focus must end on the expected item.
TEST_F(ItemListTest, PadWordsReachTheFocusedItem)
{
    struct Case {
        const char* name;
        uint32_t pressed, repeat, held, navigate, rightResult;
        int32_t updateFires;
        int32_t result, focus;
    };
    const Case cases[] = {
        {"A activates the focused item", 0x8000, 0x8000, 0x8000, 1, 0, -1, 0, 0},
        {"a repeat right moves the focus", 0x0100, 0x0100, 0x0100, 1, 0, -1, -1, 1},
        {"a right the item uses blocks the move", 0x0100, 0x0100, 0x0100, 1, kItemUsed, -1, -1, 0},
        {"used silently blocks it too", 0, 0x0100, 0x0100, 1, kItemUsedSilent, -1, -1, 0},
        {"a right the item activates on", 0x0100, 0x0100, 0x0100, 1, kItemActivatedSilent, -1, 0, 0},
        {"an unknown result leaves the bit", 0, 0x0100, 0x0100, 1, 7, -1, -1, 1},
        {"without navigation nothing is offered", 0x8100, 0x8100, 0x8100, 0, 0, -1, -1, 0},
        {"an item's update can activate it", 0, 0, 0, 0, 0, 4, 4, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        g_RightResult = c.rightResult;
        g_UpdateFires = c.updateFires;
        SetItemFocus(list, 0);
        MenuPadState& pad = g_MenuPadStates[0];
        pad.pressed = c.pressed;
        pad.repeat = c.repeat;
        pad.held = c.held;
        EXPECT_EQ(UpdateItemList(list, g_MenuPadStates, c.navigate), c.result) << c.name;
        EXPECT_EQ(FindFocusedItem(list), c.focus) << c.name;
        // When navigating and an item reported activation, the pad words must be consumed: all
        // three read zero.
        if (c.navigate && c.result >= 0) {
            EXPECT_EQ(pad.pressed | pad.repeat | pad.held, 0u) << c.name;
        }
    }
}

// ItemPan maps the item's centre x to 0..127 as 32 + centre * 63 / 320. For x 300 and width 40 the
// centre is 320, giving 95. Far right clamps to 127 and far left to 0.
TEST_F(ItemListTest, PanFollowsTheItemCentre)
{
    ScreenItem item{};
    EXPECT_EQ(ItemPan(item), 32);
    item.x = 300;
    item.width = 40;
    EXPECT_EQ(ItemPan(item), 32 + 320 * 63 / 320);
    item.x = 1000;
    EXPECT_EQ(ItemPan(item), 127);
    item.x = -1000;
    EXPECT_EQ(ItemPan(item), 0);
}

TEST_F(ItemListTest, DrawPassesSkipHiddenAndPutOnTopItemsLast)
{
    // RamInit and RamReserve give the draw a 16-byte-aligned buffer of 4096 commands to write
    // into.
    console::RamInit();
    g_DisplayListPtr = static_cast<GbiCommand*>(console::RamReserve(4096 * sizeof(GbiCommand), 16, "list"));
    // Zeroing entry 3 ends the list there, so only items 0 to 2 are drawn. Hidden item 1 gets no
    // call, and the on-top item 0 runs after item 2. Each drawn item receives messages 3, 4, 6, 5
    // and 7, in that order.
    list[3] = {};
    list[0].flags |= kItemOnTop;
    list[1].flags |= kItemHidden;
    DrawItemList(list);
    EXPECT_EQ(g_ItemListLog, (std::vector<std::string>{"2:3", "2:4", "2:6", "2:5", "2:7", "0:3", "0:4", "0:6",
                                                       "0:5", "0:7"}));
}

}  // namespace
