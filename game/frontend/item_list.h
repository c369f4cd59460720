// Item lists: screens that lay their choices out as a static array of
// on-screen items, each with its own handler, rectangle and flags. The list
// passes the active menu pad's buttons to the focused item, moves the focus
// to the nearest item in the direction pushed and draws the items in stages.
#pragma once

#include <cstdint>

#include "frontend/menu_pads.h"

struct ScreenItem;

// handler(list, index, message, arg, arg2); a null handler ends the list.
using ScreenItemHandler = uint32_t (*)(ScreenItem* list, int32_t index, uint32_t message, uint32_t arg,
                                       uint32_t arg2);

struct ScreenItem {
    ScreenItemHandler handler;
    int32_t x;  // left edge on the 320 x 240 screen
    int32_t y;  // top edge
    int32_t width;
    int32_t height;
    int32_t value;     // handler-defined (a choice item's current choice)
    int32_t count;     // handler-defined (a choice item's number of choices)
    uintptr_t text;    // text id or text pointer for GetText (a choice item: its id array)
    uint32_t word;     // handler-defined
    uint16_t target;   // handler-defined (a choice item's target choice)
    uint16_t flags;    // kItem* below
    uint32_t more[3];  // handler-defined (a choice item's cross-fade level in the first)
};

inline constexpr uint16_t kItemFocused = 0x0001;
inline constexpr uint16_t kItemDisabled = 0x0002;  // never focused, text at a third of its alpha
inline constexpr uint16_t kItemHidden = 0x0004;
inline constexpr uint16_t kItemAligned = 0x0010;  // printer alignment 2
inline constexpr uint16_t kItemNoWrap = 0x0020;   // choice items stop at their ends
inline constexpr uint16_t kItemOnTop = 0x0040;    // drawn in the second pass

enum ItemMessage : uint32_t {
    kItemCreate = 0,
    kItemDestroy = 1,
    kItemUpdate = 2,  // result 1: activated
    kItemDrawFirst = 3,
    kItemDrawSprites = 4,
    kItemDrawTextQuads = 5,
    kItemDrawText = 6,
    kItemDrawLast = 7,
    kItemPressed = 8,  // arg: the bit; results kItemActivated..kItemUsedSilent
    kItemRepeat = 9,
    kItemHeld = 10,
};

// Results of kItemPressed, kItemRepeat and kItemHeld.
inline constexpr uint32_t kItemActivated = 1;  // with sound, ends the update
inline constexpr uint32_t kItemActivatedSilent = 2;
inline constexpr uint32_t kItemUsed = 3;  // with sound, the focus stays
inline constexpr uint32_t kItemUsedSilent = 4;

// The look of item texts, set by the menu screen.
struct MenuTextStyle {
    uint32_t size;
    uint32_t normal[2];     // top and bottom colours
    uint32_t highlight[2];  // of the focused item
    uint32_t alphaScale;    // 256 = as given
};
extern MenuTextStyle g_MenuTextStyle;

int32_t FindFocusedItem(const ScreenItem* list);
void SetItemFocus(ScreenItem* list, int32_t index);
void InitItemList(ScreenItem* list);
void DestroyItemList(ScreenItem* list);
// Index of the activated item, or -1.
int32_t UpdateItemList(ScreenItem* list, MenuPadState* pads, uint32_t navigate);
void MoveItemFocus(ScreenItem* list, uint32_t directionBits);
void DrawItemList(ScreenItem* list);
// Stereo pan of an item's centre, 0..127.
int32_t ItemPan(const ScreenItem& item);

uint32_t TextItemHandler(ScreenItem* list, int32_t index, uint32_t message, uint32_t arg, uint32_t arg2);
void DrawItemText(const uint16_t* text, int32_t x, int32_t y, int32_t width, int32_t height, int32_t alpha,
                  uint32_t flags);
