/*
 * Runs arrays of screen items that end at the first null handler; each item's handler answers
 * numbered messages for creation, destruction, update, five drawing stages and pad input.
 * InitItemList sends create and settles the focus. UpdateItemList offers the active pad's bits to
 * the focused item and then updates every item. When no input was used, it calls MoveItemFocus to
 * find the nearest enabled item in the pushed direction. The focus is held only in each item's
 * kItemFocused flag.
 */
#include "frontend/item_list.h"

#include <algorithm>
#include <cstdlib>

#include "frontend/menu_pads.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/sprites.h"
#include "present/text/text_printer.h"
#include "sound/sound_calls.h"

// Size 16 gives DrawItemText a line height of 20 (16 + 16/4), and an alphaScale of 256 passes
// alpha through unchanged.
MenuTextStyle g_MenuTextStyle = {16, {0xFFFFFFFFu, 0xFFFFFFFFu}, {0xFF40FFFFu, 0xFF0080FFu}, 256};

namespace {

constexpr int32_t kSoundItemUse = 25;
constexpr int32_t kSoundFocusMove = 24;
constexpr uint32_t kConfirmButtons = 0x9000;  // A or START
// The stick form of the up bit 0x0800, the highest direction bit in kDirections, so UpdateItemList
// offers every pad and stick bit up to it.
constexpr uint32_t kLastOfferedBit = 0x80000;
// Rules a candidate out: MoveItemFocus starts its best at this value and takes only lower ones, so
// such items never win.
constexpr int32_t kNotThatWay = 0x7FFFFFFF;

// Straight measures add the distance along the axis to four times the off-axis offset: going up
// from (100,100), an item centred at (100,60) costs 40 and one at (120,90) costs 10 + 80 = 90, so
// the item straight ahead wins.
struct Direction {
    uint32_t pad;  // direction-pad bits; the stick's are these shifted left by 8
    int32_t (*measure)(int32_t cx, int32_t cy, int32_t tx, int32_t ty, int32_t top);
};

int32_t Diagonal(int32_t s)
{
    // A non-negative sum costs five times itself and a negative one three times its size: 10 gives
    // 50, -10 gives 30.
    return s + 4 * std::abs(s);
}

// Tested in this order, so a diagonal wins over its two straight directions.
// The diagonals compare the candidate's top edge, not its centre, with cy.
const Direction kDirections[] = {
    {0x0A00,
     [](int32_t cx, int32_t cy, int32_t tx, int32_t ty, int32_t top) {
         // Up and left (0x0800 | 0x0200): the candidate's centre may not lie right of the origin's
         // centre, and its top edge may not lie below it; the cost sums the distances on both
         // axes.
         return (tx <= cx && top <= cy) ? Diagonal((cx - tx) + (cy - ty)) : kNotThatWay;
     }},
    {0x0600,
     [](int32_t cx, int32_t cy, int32_t tx, int32_t ty, int32_t top) {
         return (tx <= cx && top >= cy) ? Diagonal((cx - tx) + (ty - cy)) : kNotThatWay;
     }},
    {0x0900,
     [](int32_t cx, int32_t cy, int32_t tx, int32_t ty, int32_t top) {
         return (tx >= cx && top <= cy) ? Diagonal((tx - cx) + (cy - ty)) : kNotThatWay;
     }},
    {0x0500,
     [](int32_t cx, int32_t cy, int32_t tx, int32_t ty, int32_t top) {
         return (tx >= cx && top >= cy) ? Diagonal((tx - cx) + (ty - cy)) : kNotThatWay;
     }},
    {0x0800, [](int32_t cx, int32_t cy, int32_t tx, int32_t ty,
                int32_t) { return ty < cy ? (cy - ty) + 4 * std::abs(tx - cx) : kNotThatWay; }},
    {0x0400, [](int32_t cx, int32_t cy, int32_t tx, int32_t ty,
                int32_t) { return ty > cy ? (ty - cy) + 4 * std::abs(tx - cx) : kNotThatWay; }},
    {0x0200, [](int32_t cx, int32_t cy, int32_t tx, int32_t ty,
                int32_t) { return tx < cx ? (cx - tx) + 4 * std::abs(ty - cy) : kNotThatWay; }},
    {0x0100, [](int32_t cx, int32_t cy, int32_t tx, int32_t ty,
                int32_t) { return tx > cx ? (tx - cx) + 4 * std::abs(ty - cy) : kNotThatWay; }},
};

bool HasPair(uint32_t bits, uint32_t pair)
{
    // Every bit of pair must come from the direction pad, or every bit of its shifted copy from
    // the stick; pad up with stick left matches no diagonal.
    return (bits & pair) == pair || (bits & (pair << 8)) == (pair << 8);
}

int32_t CentreX(const ScreenItem& item)
{
    return item.x + item.width / 2;
}

int32_t CentreY(const ScreenItem& item)
{
    return item.y + item.height / 2;
}

void SendToAll(ScreenItem* list, uint32_t message)
{
    // Handlers get zero arguments here, and the loop stops at the first null handler.
    for (int32_t i = 0; list[i].handler; ++i)
        list[i].handler(list, i, message, 0, 0);
}

void SendToPass(ScreenItem* list, uint32_t message, uint16_t onTop)
{
    for (int32_t i = 0; list[i].handler; ++i) {
        // Hidden items are skipped in every stage; an item draws only in the pass whose value
        // equals its kItemOnTop bit.
        if ((list[i].flags & kItemHidden) || (list[i].flags & kItemOnTop) != onTop)
            continue;
        list[i].handler(list, i, message, 0, 0);
    }
}

}  // namespace

int32_t ItemPan(const ScreenItem& item)
{
    // A centre at 160 gives 160*63/320 = 31, plus 32 makes 63; on-screen centres map to 32..95, so
    // the clamp only bites off screen.
    return std::clamp(CentreX(item) * 63 / 320 + 32, 0, 127);
}

int32_t FindFocusedItem(const ScreenItem* list)
{
    for (int32_t i = 0; list[i].handler; ++i)
        if (list[i].flags & kItemFocused)
            return i;
    return -1;
}

void SetItemFocus(ScreenItem* list, int32_t index)
{
    // Clearing every flag first leaves at most one item focused; a negative index leaves none.
    for (int32_t i = 0; list[i].handler; ++i)
        list[i].flags &= ~kItemFocused;
    if (index >= 0)
        list[index].flags |= kItemFocused;
}

void InitItemList(ScreenItem* list)
{
    // Create goes out before the focus is sought, so a handler may set kItemFocused itself;
    // otherwise the first item that is not disabled takes it, and with all disabled none does.
    SendToAll(list, kItemCreate);
    int32_t focus = FindFocusedItem(list);
    if (focus < 0) {
        for (int32_t i = 0; list[i].handler; ++i)
            if (!(list[i].flags & kItemDisabled)) {
                focus = i;
                break;
            }
    }
    SetItemFocus(list, focus);
}

void DestroyItemList(ScreenItem* list)
{
    SendToAll(list, kItemDestroy);
}

int32_t UpdateItemList(ScreenItem* list, MenuPadState* pads, uint32_t navigate)
{
    MenuPadState& pad = pads[g_ActiveMenuPad & 3];
    bool used = false;
    for (int32_t i = 0; list[i].handler; ++i) {
        ScreenItem& item = list[i];
        if (navigate && (item.flags & kItemFocused)) {
            // Pressed is offered before repeat, and repeat before held, each from bit 1 upward;
            // the pointers reach into the pad state, so a bit cleared after use is missing from
            // the later words.
            const struct {
                uint32_t* word;
                uint32_t message;
            } offers[] = {{&pad.pressed, kItemPressed}, {&pad.repeat, kItemRepeat}, {&pad.held, kItemHeld}};
            for (const auto& offer : offers) {
                for (uint32_t bit = 1; bit <= kLastOfferedBit; bit <<= 1) {
                    if (!(*offer.word & bit))
                        continue;
                    uint32_t result = item.handler(list, i, offer.message, bit, 0);
                    // Other results, such as 0, leave the bit for later offers and for navigation.
                    if (result < kItemActivated || result > kItemUsedSilent)
                        continue;
                    if (result == kItemActivated || result == kItemUsed)
                        SoundPlay(kSoundItemUse, 1.0f, 0x10000, ItemPan(item), 32);
                    // A used bit leaves all three words, so neither later offers nor the caller
                    // see it.
                    pad.pressed &= ~bit;
                    pad.repeat &= ~bit;
                    pad.held &= ~bit;
                    // Activation returns at once, so the remaining items miss kItemUpdate this
                    // time.
                    if (result <= kItemActivatedSilent)
                        return i;
                    used = true;
                }
            }
        }
        // Every item, focused or not, gets kItemUpdate after its input; a result of 1 reports it
        // activated.
        if (item.handler(list, i, kItemUpdate, 0, 0) == 1)
            return i;
    }
    // Navigation reads the repeat word, so a held direction moves the focus at the pad's repeat
    // rate.
    if (navigate && !used)
        MoveItemFocus(list, pad.repeat);
    return -1;
}

void MoveItemFocus(ScreenItem* list, uint32_t directionBits)
{
    const Direction* direction = nullptr;
    // Table order decides, so an up-left push is measured as a diagonal and never as up or left.
    for (const Direction& d : kDirections)
        if (HasPair(directionBits, d.pad)) {
            direction = &d;
            break;
        }
    if (!direction || !list[0].handler)
        return;
    // With no focused item, item 0 serves as the origin.
    int32_t origin = std::max(FindFocusedItem(list), 0);
    int32_t cx = CentreX(list[origin]);
    int32_t cy = CentreY(list[origin]);
    int32_t best = -1;
    int32_t bestMeasure = kNotThatWay;
    for (int32_t i = 0; list[i].handler; ++i) {
        const ScreenItem& item = list[i];
        if (item.flags & (kItemFocused | kItemDisabled))
            continue;
        int32_t m = direction->measure(cx, cy, CentreX(item), CentreY(item), item.y);
        // Strictly lower wins, so ties keep the earlier item.
        if (m < bestMeasure) {
            bestMeasure = m;
            best = i;
        }
    }
    // Nothing in that direction leaves the focus in place and plays no sound.
    if (best < 0)
        return;
    SoundPlay(kSoundFocusMove, 1.0f, 0x10000, ItemPan(list[best]), 0);
    list[origin].flags &= ~kItemFocused;
    list[best].flags |= kItemFocused;
}

void DrawItemList(ScreenItem* list)
{
    GbiCommand** dl = &g_DisplayListPtr;
    // The ordinary pass finishes all five stages before the on-top pass starts, so on-top items
    // cover the others.
    for (uint16_t onTop : {uint16_t{0}, kItemOnTop}) {
        SendToPass(list, kItemDrawFirst, onTop);
        BeginSprites(dl);
        SendToPass(list, kItemDrawSprites, onTop);
        EndSprites(dl);
        BeginText(dl);
        SendToPass(list, kItemDrawText, onTop);
        SetTextQuadMode(dl, 0);
        SendToPass(list, kItemDrawTextQuads, onTop);
        EndText(dl);
        SendToPass(list, kItemDrawLast, onTop);
    }
}

uint32_t TextItemHandler(ScreenItem* list, int32_t index, uint32_t message, uint32_t arg, uint32_t)
{
    const ScreenItem& item = list[index];
    // Only the text-quad stage draws, at full alpha 255, and only a pressed A or START activates;
    // repeat and held offers return 0.
    if (message == kItemDrawTextQuads)
        DrawItemText(GetText(item.text), item.x, item.y, item.width, item.height, 255, item.flags);
    else if (message == kItemPressed && (arg & kConfirmButtons))
        return kItemActivated;
    return 0;
}

void DrawItemText(const uint16_t* text, int32_t x, int32_t y, int32_t width, int32_t height, int32_t alpha,
                  uint32_t flags)
{
    if (!text)
        return;
    // A disabled item keeps a third of its alpha: 255 becomes 85.
    if (flags & kItemDisabled)
        alpha /= 3;
    const MenuTextStyle& style = g_MenuTextStyle;
    const uint32_t* colours = (flags & kItemFocused) ? style.highlight : style.normal;
    int32_t size = static_cast<int32_t>(style.size);
    // The text sits eight tenths of the way down its box, 16 for a height of 20, and its alpha is
    // scaled by alphaScale/256.
    PrintText(&g_DisplayListPtr, "/zhmcglrs", size, size + size / 4, (flags & kItemAligned) ? 2 : 0,
              colours[0], colours[1], static_cast<int32_t>(alpha * style.alphaScale / 256), x,
              y + height * 8 / 10, width, height, text);
}
