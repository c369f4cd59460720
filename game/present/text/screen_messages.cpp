/*
 * Keeps a queue of screen messages in a handle-heap block and shows them on one bottom line, one
 * page at a time, where a page is one text line. A post appends the newest entry and closes older
 * entries with the same param. Once per tick, UpdateScreenMessages fades the newest in, runs its
 * timer, steps its pages or scrolls it, and fades out closed entries. DrawScreenMessages draws
 * every shown entry. Texts are read through one shared cursor that BeginMessageText resets, so
 * measuring and drawing each start again.
 */
#include "present/text/screen_messages.h"

#include <cstring>
#include <initializer_list>

#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/menu_state.h"
#include "frontend/panels.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/sprites.h"
#include "present/text/text_printer.h"
#include "present/text/text_state.h"
#include "render/gbi_builders.h"

const PanelDescriptor g_ScreenMessageModule = {.create = InitScreenMessages,
                                               .destroy = ExitScreenMessages,
                                               .update = UpdateScreenMessages,
                                               .draw = DrawScreenMessages,
                                               .period = 1};

namespace {

// A text whose first unit equals this marker is read as bytes, starting at the next unit.
constexpr uint16_t kEightBitMarker = 0x2525;
// ShowMessagePage sets 300 for a line that fits and 600 for one that scrolls. A scrolling line's
// left edge is the timer halved.
constexpr int32_t kShownTimer = 300;
constexpr int32_t kScrollTimer = 600;
constexpr int32_t kWidestFixedLine = 240;
constexpr int32_t kBaseline = 222;
constexpr uint32_t kIconsPerLine = 8;
constexpr int32_t kIconWidth = 18;

uint16_t g_QueueHandle = 0;
uint32_t g_Count = 0;
uint16_t g_ButtonIconHandle = 0, g_SmallIconHandle = 0;
SpriteBank g_ButtonIcons{}, g_SmallIcons{};

struct PendingMessage {
    uint32_t id, param;
    bool set;
};
// There is one slot only, so a second post made before the queue exists replaces the first.
PendingMessage g_Pending{};

// The text reader: 16-bit units, or bytes widened with sign extension.
const uint16_t* g_Text16 = nullptr;
const int8_t* g_Text8 = nullptr;
uint32_t g_TextAt = 0;

ScreenMessage* Queue()
{
    return g_QueueHandle ? static_cast<ScreenMessage*>(HandleToPointer(g_QueueHandle)) : nullptr;
}

// Ids above kTextIdLimit are taken as console addresses of a text, not as text-bank ids.
const uint16_t* MessageText(uint32_t id)
{
    if (id > kTextIdLimit)
        return console::ToHostAs<const uint16_t>(id);
    return GetText(id);
}

uint16_t PeekChar()
{
    if (g_Text8)
        return static_cast<uint16_t>(static_cast<int16_t>(g_Text8[g_TextAt]));
    return g_Text16 ? g_Text16[g_TextAt] : 0;
}

// Counts lines up to the text's end or its first empty line: "ab\ncd" gives 2, and "ab\n\ncd"
// gives 1.
int32_t CountPages(uint32_t id)
{
    BeginMessageText(id);
    int32_t pages = 0;
    while (PeekChar() != 0) {
        if (MessageLineLength() == 0)
            break;
        ++pages;
    }
    return pages;
}

void RemoveAt(uint32_t index)
{
    ScreenMessage* q = Queue();
    std::memmove(q + index, q + index + 1, (g_Count - index - 1) * sizeof(ScreenMessage));
    --g_Count;
}

// The others keep their order: moving an entry from 1 to 3 slides entries 2 and 3 to 1 and 2.
void MoveTo(uint32_t from, uint32_t to)
{
    ScreenMessage* q = Queue();
    const ScreenMessage moved = q[from];
    if (from < to)
        std::memmove(q + from, q + from + 1, (to - from) * sizeof(ScreenMessage));
    else
        std::memmove(q + to + 1, q + to, (from - to) * sizeof(ScreenMessage));
    q[to] = moved;
}

SpriteBank LoadIconBank(uint32_t entry, uint16_t* handle)
{
    *handle = PackedEntryLoad(entry);
    if (*handle == 0)
        return {};
    const uint32_t size = PackedEntrySize(entry);
    const uint32_t held = HandleSize(*handle);
    // The bank's length is the smaller of the entry's size and the block actually held.
    return {static_cast<uint8_t*>(HandleToPointer(*handle)), size < held ? size : held};
}

// Whether an entry but the one at `index` is shown (fading in, up or fading
// out): every message is drawn on the same line.
bool OtherShown(uint32_t index)
{
    const ScreenMessage* q = Queue();
    for (uint32_t i = 0; i < g_Count; ++i)
        if (i != index && q[i].page != -1)
            return true;
    return false;
}

int32_t DecreaseAlpha(ScreenMessage& e)
{
    e.alpha -= e.alpha < 16 ? e.alpha : 16;
    return e.alpha;
}

struct LineIcon {
    int32_t offset;
    const SpriteBank* bank;
    uint32_t frame;
};

// The icon of a "%" code (the reader stands after the percent sign), or
// frame -1 for a code that is dropped. '%' gives a percent sign instead.
int32_t IconCode(const SpriteBank** bank, uint16_t* literal, uint32_t* scrolls)
{
    // Reads one code letter, plus a direction letter after 'c' or 'd'. Directions map u, d, l, r
    // to offsets 0 to 3, so "%dl" gives frame 12. At the text's end the reader returns 0, the code
    // is dropped, and the line loop then stops.
    const uint16_t c = NextMessageChar();
    *bank = &g_ButtonIcons;
    *literal = 0;
    auto direction = [](int32_t base) {
        switch (NextMessageChar()) {
        case 'u':
            return base;
        case 'd':
            return base + 1;
        case 'l':
            return base + 2;
        case 'r':
            return base + 3;
        default:
            return -1;
        }
    };
    switch (c) {
    case '%':
        *literal = '%';
        return -1;
    // "%-" draws nothing, but it makes ShowMessagePage scroll the line whatever its width.
    case '-':
        *scrolls = 1;
        return -1;
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
        *bank = &g_SmallIcons;
        return c - '0';
    case 'a':
    case 'A':
        return 1;
    case 'b':
    case 'B':
        return 0;
    case 'c':
    case 'C':
        return direction(2);
    case 'd':
    case 'D':
        return direction(10);
    case 's':
    case 'S':
        return 6;
    case 'z':
    case 'Z':
        return 7;
    case 'l':
    case 'L':
        return 8;
    case 'r':
    case 'R':
        return 9;
    default:
        return -1;
    }
}

// The fade of a scrolling line's character near the screen's sides.
int32_t EdgeFade(int32_t x, int32_t left, int32_t right)
{
    int32_t f = 255;
    // Each pixel left of the zone costs 12 and each pixel right of it costs 6: x 50 with left 60
    // gives 135, and x 300 with right 240 clamps to 0.
    if (x < left)
        f = 255 - (left - x) * 12;
    else if (x > right)
        f = 255 - (x - right) * 6;
    return f < 0 ? 0 : f;
}

void DrawIcons(GbiCommand** dl, const LineIcon* icons, uint32_t count, int32_t start, bool scrolling,
               int32_t a)
{
    BeginSprites(dl);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t x = start + icons[i].offset;
        const int32_t f = scrolling ? EdgeFade(x + 4, 60, 240) : 255;
        if (f <= 0)
            continue;
        AppendGbi(dl, dl::PipeSync());
        // Icons take half the text's alpha times the fade, so a 255 with f 255 gives 128.
        AppendGbi(dl, dl::SetPrimColor(0xFFFFFF00 | static_cast<uint32_t>(a * 128 / 255 * f / 255)));
        const uint32_t scale = icons[i].bank == &g_SmallIcons ? 0xC000 : 0x10000;
        DrawSprite(dl, icons[i].bank, icons[i].frame, static_cast<int16_t>(x * 4 + 40),
                   static_cast<int16_t>(kBaseline * 4 - 12), scale);
    }
    EndSprites(dl);
}

}  // namespace

void BeginMessageText(uint32_t id)
{
    g_Text16 = MessageText(id);
    g_Text8 = nullptr;
    g_TextAt = 0;
    if (g_Text16 && g_Text16[0] == kEightBitMarker) {
        g_Text8 = reinterpret_cast<const int8_t*>(g_Text16 + 1);
        g_Text16 = nullptr;
    }
}

uint16_t NextMessageChar()
{
    const uint16_t c = PeekChar();
    // Never steps past the terminator, so reading on at the end keeps returning 0.
    if (c != 0)
        ++g_TextAt;
    return c;
}

uint32_t MessageLineLength()
{
    uint32_t n = 0;
    // Consumes one terminator, 10 or 13, and counts "%" codes as raw units.
    for (uint16_t c = NextMessageChar(); c != 0 && c != 10 && c != 13; c = NextMessageChar())
        ++n;
    return n;
}

void PostScreenMessage(uint32_t id, uint32_t param)
{
    if (g_MenuState >= 3 && g_MenuState <= 6)
        return;
    ScreenMessage* q = Queue();
    if (!q) {
        g_Pending = {id, param, true};
        return;
    }
    // A post equal in id and param to a queued entry is not added again. That entry moves to the
    // end and becomes the newest.
    for (uint32_t i = 0; i < g_Count; ++i) {
        if (q[i].id == id && q[i].param == param) {
            if (i + 1 < g_Count)
                MoveTo(i, g_Count - 1);
            return;
        }
    }
    // Param 0 matches every entry, so posting with param 0 closes the whole queue.
    DismissScreenMessages(0, param, 0);
    if (g_Count >= kScreenMessageSlots)
        return;
    q[g_Count++] = {id, param, CountPages(id), -1, 0, 0, 0, 0};
}

void DismissScreenMessages(uint32_t id, uint32_t param, uint32_t remove)
{
    ScreenMessage* q = Queue();
    if (!q)
        return;
    auto matches = [&](const ScreenMessage& e) {
        return (id == 0 || e.id == id) && (param == 0 || e.param == param);
    };
    // Queue order: an entry moved to the front leaves the ones after it in
    // place, so walking on from the next index still sees every entry once.
    for (uint32_t i = 0; i < g_Count;) {
        if (!matches(q[i])) {
            ++i;
            continue;
        }
        // Removed entries go at once without fading. Closed ones move to the front, away from the
        // newest place.
        if (remove) {
            RemoveAt(i);
            continue;
        }
        q[i].closing = 1;
        MoveTo(i, 0);
        ++i;
    }
}

void RestartScreenMessages()
{
    ScreenMessage* q = Queue();
    // Clearing page, alpha, timer and scroll width lets the next update show the newest entry
    // again from its start.
    for (uint32_t i = 0; q && i < g_Count; ++i) {
        q[i].page = -1;
        q[i].scrollWidth = q[i].timer = q[i].alpha = 0;
    }
}

void InitScreenMessages()
{
    g_ButtonIcons = LoadIconBank(kButtonIconEntry, &g_ButtonIconHandle);
    g_SmallIcons = LoadIconBank(kSmallIconEntry, &g_SmallIconHandle);
    g_QueueHandle = HandleAlloc(kScreenMessageSlots * sizeof(ScreenMessage));
    g_Count = 0;
    g_MessageLevel = 0;
    if (IsPanelOpen(g_MenuScreenPanel))
        PostScreenMessage(FindReadyPak() >= 0 ? kPakReadyText : kNoPakText, 0);
}

void ExitScreenMessages()
{
    // Zeroed handles make Queue return null, so later posts go to the pending slot.
    for (uint16_t* handle : {&g_ButtonIconHandle, &g_SmallIconHandle, &g_QueueHandle}) {
        if (*handle != 0)
            HandleFree(*handle);
        *handle = 0;
    }
    g_ButtonIcons = g_SmallIcons = SpriteBank{};
    g_Count = 0;
}

void ShowMessagePage(ScreenMessage* entry, int32_t page)
{
    // A page past the last wraps to 0, so a multi-page message keeps looping while it stays
    // newest.
    entry->page = page < entry->pageCount ? page : 0;
    entry->scrollWidth = 0;
    uint32_t scrolls = 0;
    // Draw 0 only measures, and scrollWidth is cleared first so the line is measured in the fixed
    // layout.
    const int32_t width = DrawMessageBox(&g_DisplayListPtr, entry, 0, 255, &scrolls);
    if (width <= kWidestFixedLine && !scrolls) {
        entry->timer = kShownTimer;
        return;
    }
    entry->scrollWidth = width;
    entry->timer = kScrollTimer;
}

void UpdateScreenMessages()
{
    if (g_Pending.set && Queue()) {
        g_Pending.set = false;
        PostScreenMessage(g_Pending.id, g_Pending.param);
    }
    ScreenMessage* q = Queue();
    for (uint32_t i = 0; q && i < g_Count; ++i) {
        ScreenMessage& e = q[i];
        const bool newest = i + 1 == g_Count;
        // mended: a message closed before it was ever shown stayed queued for
        // good, since only shown messages fade; it has nothing to fade and goes.
        if (e.page == -1 && e.closing) {
            // i is unsigned: at 0, i-- wraps and the loop's ++i brings it back to 0, so the entry
            // that slid into place is still visited.
            RemoveAt(i--);
            continue;
        }
        if (e.page == -1) {
            // mended: the newest message was shown at once, over the fading
            // one it replaced on the same line; it waits until no other is
            // shown.
            if (newest && !OtherShown(i))
                ShowMessagePage(&e, 0);
            continue;
        }
        // Only multi-page or scrolling messages run their timer. A single fixed page stays at 300
        // and at full alpha until it is closed or replaced.
        if (e.pageCount > 1 || e.scrollWidth >= 1)
            --e.timer;
        if (e.closing) {
            if (DecreaseAlpha(e) == 0)
                RemoveAt(i--);
        } else if (newest) {
            if (e.timer / 2 > -e.scrollWidth)
                e.alpha += 255 - e.alpha < 12 ? 255 - e.alpha : 12;
            else if (DecreaseAlpha(e) == 0)
                ShowMessagePage(&e, e.page + 1);
        } else if (DecreaseAlpha(e) == 0) {
            // The entry stays queued but unshown, and OtherShown then lets the newest appear.
            e.page = -1;
        }
    }
}

int32_t DrawMessageBox(GbiCommand** dl, const ScreenMessage* entry, uint32_t draw, uint32_t level,
                       uint32_t* scrolls)
{
    BeginMessageText(entry->id);
    for (int32_t p = 0; p < entry->page; ++p)
        MessageLineLength();
    const bool scrolling = entry->scrollWidth > 0;
    const int32_t start = scrolling ? entry->timer / 2 : 40;
    // Below level 24 nothing is drawn, but the line is still measured.
    if (level < 24)
        draw = 0;
    const auto a = static_cast<int32_t>(level) * entry->alpha / 255;
    // Measuring as well as drawing leaves size 12 and spacing -1 in the
    // printer state.
    if (draw) {
        BeginText(dl);
        PrintText(dl, "/c", 0xC0C0C0u);
    }
    SetTextSize(12);
    SetLetterSpacing(-1);

    LineIcon icons[kIconsPerLine];
    uint32_t iconCount = 0;
    uint32_t flag = 0;
    int32_t o = 0;
    // Characters are printed one at a time so that each can take its own edge fade. A space
    // advances one pixel less than its width.
    for (uint16_t c = NextMessageChar(); c != 0 && c != 10 && c != 13; c = NextMessageChar()) {
        if (c == '%') {
            const SpriteBank* bank = nullptr;
            uint16_t literal = 0;
            const int32_t frame = IconCode(&bank, &literal, &flag);
            if (frame >= 0) {
                if (iconCount < kIconsPerLine) {
                    icons[iconCount++] = {o, bank, static_cast<uint32_t>(frame)};
                    o += kIconWidth;
                }
                continue;
            }
            if (literal == 0)
                continue;
            c = literal;
        }
        const uint16_t one[2] = {c, 0};
        if (draw) {
            const int32_t x = start + o;
            const int32_t f = scrolling ? EdgeFade(x, 60, 240) : 255;
            if (f > 0)
                PrintText(dl, "rls", x, kBaseline, 1, 1, static_cast<uint32_t>(a * f / 255), one);
        }
        o += TextWidth(one) + g_TextState.letterSpacing - (c == ' ' ? 1 : 0);
    }
    if (draw) {
        EndText(dl);
        DrawIcons(dl, icons, iconCount, start, scrolling, a);
    }
    if (scrolls)
        *scrolls = flag;
    // The width includes icon advances, and ShowMessagePage compares it with kWidestFixedLine.
    return o;
}

void DrawScreenMessages()
{
    GbiCommand** dl = &g_DisplayListPtr;
    AppendGbi(dl, dl::PipeSync());
    AppendGbi(dl, dl::RenderMode(0x00404240));
    ScreenMessage* q = Queue();
    for (uint32_t i = 0; q && i < g_Count; ++i)
        if (q[i].page != -1)
            DrawMessageBox(dl, &q[i], 1, g_MessageLevel, nullptr);
}

uint32_t ScreenMessageCount()
{
    return g_Count;
}

const ScreenMessage* ScreenMessageAt(uint32_t index)
{
    ScreenMessage* q = Queue();
    return q && index < g_Count ? &q[index] : nullptr;
}
