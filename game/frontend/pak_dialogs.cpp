/*
 * Runs two front-end dialogs over a stack of pak requests: a question with up to three answers,
 * and a scrolling list of notes with refresh and close buttons. Each dialog is a panel whose
 * create, update, draw and destroy callbacks share one PakDialogState. Create takes the menu pads
 * for the request's port and remembers their previous owner, and destroy gives them back. Update
 * reads only the request at the top of g_PakRequests, and once an answer starts the fade-out,
 * StepLevel pops that request and closes the panel when the level reaches zero. The notes dialog
 * pushes kind-3 and kind-4 requests carrying the port.
 */
#include "frontend/pak_dialogs.h"

#include <algorithm>
#include <cstring>

#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/item_list.h"
#include "frontend/menu_pads.h"
#include "frontend/panels.h"
#include "frontend/quad_batch.h"
#include "frontend/rumble.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/text_printer.h"
#include "sound/sound_calls.h"

// g_PakRequestTop is the index of the top entry, not a count: pushes pre-increment it, and
// TopPakRequest treats any index outside 0..kPakRequestSlots-1 as an empty stack.
PakRequest g_PakRequests[kPakRequestSlots];
int32_t g_PakRequestTop;
PakDialogState g_PakQuestion;
PakDialogState g_PakNotes;

namespace {

constexpr uint32_t kButtonA = 0x8000, kButtonStart = 0x1000, kBackButtons = 0x6000;
constexpr uint32_t kScrollUp = 0x0008, kScrollDown = 0x0004;
// These are compared with the top request's kind. kQuietKind takes no input. kQuietKind and
// kSilentOwnerKind leave the pad owner as it was. kSilentOwnerKind answers 1 after 900 idle frames
// and kTimedKind after 240. kSecondAnswerKind starts with the focus on the second answer.
constexpr uint32_t kQuietKind = 76, kSilentOwnerKind = 78, kTimedKind = 72, kSecondAnswerKind = 57;
constexpr int32_t kSoundMove = 24, kSoundChoose = 25;
constexpr uint32_t kQuestionSprites = 119, kNotesSprites = 114;
// The refresh and close buttons take the two item slots right after the note rows. kMaxScroll is
// the largest scroll that still keeps a full page of rows inside g_Notes.
constexpr int32_t kNoteRefresh = kPakNoteRows, kNoteClose = kPakNoteRows + 1;
constexpr int32_t kMaxScroll = kPakNotes - kPakNoteRows;

// The notes the pak layer read for the manager; nothing fills them here.
struct PakNote {
    uint8_t name[16];
    uint8_t extension[4];
    int32_t pages;
    uint32_t present;
};
// Cleared on each PakNotesCreate; a row is enabled only where present is nonzero.
PakNote g_Notes[kPakNotes];

void Sound(int32_t id)
{
    SoundPlay(id, 1.0f, 0x10000, 64, 0);
}

MenuPadState& ActivePad()
{
    return g_MenuPadStates[g_ActiveMenuPad & 3];
}

int32_t RequestPort(const PakRequest* r)
{
    // The port is the low two bits of args[0], so it is always 0..3; a null request gives port 0.
    // The dialogs show it as '1' plus the port.
    return r ? static_cast<int32_t>(r->args[0] & 3) : 0;
}

void PopRequest()
{
    // Stops at 0, so slot 0 stays the top that TopPakRequest returns.
    if (g_PakRequestTop > 0)
        --g_PakRequestTop;
}

// Opening, steady and closing: the level moves by the step; the dialog goes
// (its request popped) once it has faded out.
void StepLevel(PakDialogState& d, const PanelDescriptor* panel)
{
    // With step 32 the level goes 32, 64, ... 256 and is held at 255 after 8 frames. Closing at
    // -32 goes 223 ... 31, -1 and ends after 8 frames. The notes dialog's step of 16 takes 16
    // frames either way.
    d.level += d.step;
    ++d.idle;
    if (d.level >= 255) {
        d.level = 255;
        d.step = 0;
    } else if (d.level < 1) {
        d.level = 0;
        d.step = 0;
        PopRequest();
        ClosePanel(panel);
    }
}

void Box(GbiCommand** dl, int16_t x, int16_t y, int16_t w, int16_t h, int32_t level)
{
    // The level is clamped and used as the alpha byte. The box is drawn as a shadow 2 pixels
    // larger on every side, then a fill with four graded corner colours, then four one-pixel white
    // edges.
    const auto a = static_cast<uint32_t>(std::clamp(level, 0, 255)) << 24;
    SetQuadBatchState(dl, 0, 0, 0, 0, 0, 0);
    BatchQuad(dl, static_cast<int16_t>(x - 2), static_cast<int16_t>(y - 2), static_cast<int16_t>(w + 4),
              static_cast<int16_t>(h + 4), 0, 0, 0, a / 2, a / 2, a / 2, a / 2);
    BatchQuad(dl, x, y, w, h, 0, 0, 0, a | 0x101010, a | 0x505050, a | 0x606060, a | 0x909090);
    const uint32_t white = a | 0xFFFFFF;
    BatchQuad(dl, x, y, w, 1, 0, 0, 0, white, white, white, white);
    BatchQuad(dl, x, static_cast<int16_t>(y + h - 1), w, 1, 0, 0, 0, white, white, white, white);
    BatchQuad(dl, x, y, 1, h, 0, 0, 0, white, white, white, white);
    BatchQuad(dl, static_cast<int16_t>(x + w - 1), y, 1, h, 0, 0, 0, white, white, white, white);
    FlushQuadBatch(dl);
}

void ItemStyle(int32_t level)
{
    g_MenuTextStyle.size = 16;
    g_MenuTextStyle.normal[0] = 0xC0C0C0;
    g_MenuTextStyle.normal[1] = 0x808080;
    g_MenuTextStyle.highlight[0] = 0xFF40FFFF;
    g_MenuTextStyle.highlight[1] = 0xFF0080FF;
    // The shared style is read by DrawItemList and NoteItemHandler, so the items fade with the
    // box.
    g_MenuTextStyle.alphaScale = static_cast<uint32_t>(std::clamp(level, 0, 255));
}

// ---------------------------------------------------------------- question

int32_t VisibleAnswers()
{
    // Counts the first three items that are not hidden; this gives the box height and the answer
    // chosen by the back buttons.
    int32_t n = 0;
    for (int32_t i = 0; i < 3; ++i)
        n += (g_PakQuestion.items[i].flags & kItemHidden) ? 0 : 1;
    return n;
}

void PakQuestionCreate()
{
    PakDialogState& q = g_PakQuestion;
    const PakRequest* r = TopPakRequest();
    const uint32_t kind = r ? r->kind : 0;
    // The whole state is reset; an answer of -1 means none yet. The previous owner is saved before
    // the pads change hands so that DestroyDialog can restore it.
    q = PakDialogState{};
    q.answer = -1;
    q.ownerBefore = g_MenuPadOwner;
    if (kind != kSilentOwnerKind && kind != kQuietKind)
        g_MenuPadOwner = RequestPort(r);
    for (int32_t i = 0; i < 3; ++i) {
        ScreenItem& item = q.items[i];
        uint32_t text = r ? r->args[1 + i] : 0;
        // An empty first answer gets a default text, so slot 0 is hidden only when its text equals
        // kQuietKind.
        if (i == 0 && text == 0)
            text = 187;
        item = ScreenItem{};
        item.handler = TextItemHandler;
        // Rows sit at y 128, 152 and 176. Hidden items keep x and width at zero.
        item.y = 128 + 24 * i;
        item.height = 24;
        item.text = text;
        if (text == 0 || text == kQuietKind) {
            item.flags = kItemHidden | kItemDisabled;
        } else {
            item.x = 0;
            item.width = 320;
        }
    }
    // InitItemList is given no count; the answers are followed by an all-zero item.
    q.items[3] = ScreenItem{};
    InitItemList(q.items);
    SetItemFocus(q.items, kind == kSecondAnswerKind ? 1 : 0);
    q.step = 32;
    q.sprites = PackedEntryLoad(kQuestionSprites);
}

// A dialog goes: its items and sprites freed, the menus back with the
// controller that had them.
void DestroyDialog(PakDialogState& d)
{
    DestroyItemList(d.items);
    if (d.sprites)
        HandleFree(d.sprites);
    d.sprites = 0;
    g_MenuPadOwner = d.ownerBefore;
}

void PakQuestionDestroy()
{
    DestroyDialog(g_PakQuestion);
}

void PakQuestionUpdate()
{
    PakDialogState& q = g_PakQuestion;
    PakRequest* r = TopPakRequest();
    const MenuPadState& pad = ActivePad();
    if (pad.held)
        q.idle = 0;
    if (r && q.step >= 0 && r->kind != kQuietKind) {
        // Input is read only while the dialog is not closing, and never for a kQuietKind request.
        int32_t answer = UpdateItemList(q.items, g_MenuPadStates, 1);
        if (answer < 0 && PanelHasFocus()) {
            if (pad.pressed & kBackButtons) {
                Sound(kSoundChoose);
                // The back buttons choose the last visible answer: with 3 visible this gives 2,
                // and with 1 visible it gives 0 rather than -1.
                answer = std::max(VisibleAnswers() - 1, 0);
            } else if ((r->kind == kSilentOwnerKind && q.idle > 900) ||
                       (r->kind == kTimedKind && q.idle > 240)) {
                answer = 1;
            }
        }
        if (answer >= 0) {
            q.answer = answer;
            // The answer goes into the request itself, and the step of -32 starts the fade;
            // StepLevel pops the request once the level reaches zero.
            r->result = answer;
            q.step = -32;
        }
    }
    StepLevel(q, &PakQuestionPanel);
}

void PakQuestionDraw()
{
    const PakDialogState& q = g_PakQuestion;
    const PakRequest* r = TopPakRequest();
    if (!r)
        return;
    GbiCommand** dl = &g_DisplayListPtr;
    const auto height = static_cast<int16_t>(PakQuestionBoxHeight(VisibleAnswers()));
    Box(dl, 53, 50, 213, height, q.level);
    static uint16_t text[256];
    // The port becomes a one-character text for the format. Missing args[4] or args[5] texts are
    // passed as null.
    uint16_t port[4] = {static_cast<uint16_t>('1' + RequestPort(r)), 0};
    const uint16_t* format = GetText(r->kind);
    const uint16_t* a = r->args[4] ? GetText(r->args[4]) : nullptr;
    const uint16_t* b = r->args[5] ? GetText(r->args[5]) : nullptr;
    BeginText(dl);
    SetTextQuadMode(dl, 0);
    if (format) {
        FormatText3(text, format, port, a, b);
        PrintText(dl, "/mzcglrs", 1, 14, 0xC0C0A0, 0x806050, q.level, 60, 72, 200, 240, text);
    }
    ItemStyle(q.level);
    EndText(dl);
    DrawItemList(const_cast<ScreenItem*>(q.items));
}

// ---------------------------------------------------------------- notes

uint32_t NoteItemHandler(ScreenItem* list, int32_t index, uint32_t message, uint32_t arg, uint32_t)
{
    // A row shows note row + scroll: with scroll 3, row 0 shows note 3. Rows without a present
    // note are disabled and lose their focus, so they can never activate.
    const int32_t note = index + g_PakNotes.scroll;
    const bool present = note >= 0 && note < kPakNotes && g_Notes[note].present;
    ScreenItem& item = list[index];
    switch (message) {
    case kItemUpdate:
        if (present) {
            item.flags &= static_cast<uint16_t>(~kItemDisabled);
        } else {
            item.flags |= kItemDisabled;
            item.flags &= static_cast<uint16_t>(~kItemFocused);
        }
        return 0;
    case kItemDrawTextQuads: {
        if (!present)
            return 0;
        uint16_t name[17];
        PakNoteNameToText(g_Notes[note].name, name);
        const bool focused = (item.flags & kItemFocused) != 0;
        const uint32_t* colours = focused ? g_MenuTextStyle.highlight : g_MenuTextStyle.normal;
        GbiCommand** dl = &g_DisplayListPtr;
        // The name is printed at x+24 and its non-zero extension bytes are appended; the page
        // count is printed at x+260, under the third column heading.
        PrintText(dl, "mzcglr", 2, 12, colours[0] & 0xFFFFFF, colours[1] & 0xFFFFFF,
                  g_MenuTextStyle.alphaScale, item.x + 24, item.y, 200, item.height);
        PrintText(dl, "s", name);
        for (uint8_t c : g_Notes[note].extension)
            if (c)
                PrintText(dl, "b", static_cast<uint32_t>(PakCharToAscii(c)));
        PrintText(dl, "x", item.x + 260);
        PrintText(dl, "d", g_Notes[note].pages);
        return 0;
    }
    case kItemPressed:
        return present && (arg & (kButtonA | kButtonStart)) ? kItemActivated : 0;
    default:
        return 0;
    }
}

void PakNotesCreate()
{
    PakDialogState& n = g_PakNotes;
    const PakRequest* r = TopPakRequest();
    n = PakDialogState{};
    n.answer = -1;
    n.ownerBefore = g_MenuPadOwner;
    g_MenuPadOwner = RequestPort(r);
    std::memset(g_Notes, 0, sizeof g_Notes);
    // The note rows start at y 66 and are 19 pixels apart.
    for (int32_t row = 0; row < kPakNoteRows; ++row)
        n.items[row] = ScreenItem{NoteItemHandler, 0, 66 + 19 * row, 320, 12, 0, 0, 0, 0, 0, 0, {}};
    SetTextSize(16);
    const uint16_t* first = GetText(80);
    const int32_t firstWidth = first ? TextWidth(first) : 0;
    // The refresh button is as wide as its text. The close button is placed 16 pixels to its
    // right, on the same line at y 192.
    n.items[kNoteRefresh] = ScreenItem{TextItemHandler, 32, 192, firstWidth, 16, 0, 0, 80, 0, 0, 0, {}};
    const uint16_t* second = GetText(101);
    n.items[kNoteClose] = ScreenItem{TextItemHandler,
                                     32 + firstWidth + 16,
                                     192,
                                     second ? TextWidth(second) : 0,
                                     16,
                                     0,
                                     0,
                                     101,
                                     0,
                                     0,
                                     0,
                                     {}};
    n.items[kNoteClose + 1] = ScreenItem{};
    InitItemList(n.items);
    SetItemFocus(n.items, kNoteClose);
    n.step = 16;
    // A kind-3 request carrying the port is pushed on top of the notes request. Update reads input
    // only while the top request's kind is kPakNotesRequest.
    PushPakRequest3(static_cast<uint32_t>(g_MenuPadOwner), static_cast<uint32_t>(RequestPort(r)));
    n.sprites = PackedEntryLoad(kNotesSprites);
}

void PakNotesDestroy()
{
    DestroyDialog(g_PakNotes);
}

void PakNotesUpdate()
{
    PakDialogState& n = g_PakNotes;
    const PakRequest* r = TopPakRequest();
    const MenuPadState& pad = ActivePad();
    if (r && r->kind == kPakNotesRequest && n.step >= 0) {
        int32_t answer = UpdateItemList(n.items, g_MenuPadStates, 1);
        // If the focused row became disabled, the focus falls back to the close button, so
        // something always stays focused.
        if (FindFocusedItem(n.items) < 0)
            SetItemFocus(n.items, kNoteClose);
        if (answer < 0) {
            if (pad.pressed & kBackButtons) {
                Sound(kSoundChoose);
                answer = kNoteClose;
            } else if ((pad.repeat & kScrollUp) && n.scroll > 0) {
                --n.scroll;
                Sound(kSoundMove);
            } else if ((pad.repeat & kScrollDown) && n.scroll < kMaxScroll) {
                ++n.scroll;
                Sound(kSoundMove);
            }
        }
        const auto port = static_cast<uint32_t>(RequestPort(r));
        if (answer == kNoteRefresh) {
            PushPakRequest3(static_cast<uint32_t>(g_MenuPadOwner), port);
        } else if (answer == kNoteClose) {
            n.step = -16;
        } else if (answer >= 0 && answer < kPakNoteRows && answer + n.scroll < kPakNotes) {
            PushPakRequest4(static_cast<uint32_t>(g_MenuPadOwner), port,
                            static_cast<uint32_t>(answer + n.scroll), 0);
        }
        n.answer = answer;
    }
    StepLevel(n, &PakNotesPanel);
}

void PakNotesDraw()
{
    const PakDialogState& n = g_PakNotes;
    const PakRequest* r = TopPakRequest();
    GbiCommand** dl = &g_DisplayListPtr;
    Box(dl, 8, 24, 304, 196, n.level);
    static uint16_t text[128];
    uint16_t port[4] = {static_cast<uint16_t>('1' + RequestPort(r)), 0};
    BeginText(dl);
    SetTextQuadMode(dl, 0);
    if (const uint16_t* heading = GetText(85)) {
        FormatText1(text, heading, port);
        PrintText(dl, "/mzcglrs", 0, 16, 0xFFFFFF, 0xC0C0C0, n.level, 8, 30, 304, 20, text);
    }
    // Each pair is {text number, x} for a column heading printed at y 52.
    const int32_t columns[3][2] = {{70, 24}, {68, 200}, {69, 260}};
    for (const auto& c : columns)
        if (const uint16_t* heading = GetText(static_cast<uintptr_t>(c[0])))
            PrintText(dl, "mzcglrs", 2, 11, 0xC0C0A0, 0x806050, n.level, c[1], 52, 80, 12, heading);
    ItemStyle(n.level);
    EndText(dl);
    DrawItemList(const_cast<ScreenItem*>(n.items));
}

}  // namespace

const PanelDescriptor PakQuestionPanel = {
    .create = PakQuestionCreate,
    .destroy = PakQuestionDestroy,
    .update = PakQuestionUpdate,
    .draw = PakQuestionDraw,
    .period = 1,
};
const PanelDescriptor PakNotesPanel = {
    .create = PakNotesCreate,
    .destroy = PakNotesDestroy,
    .update = PakNotesUpdate,
    .draw = PakNotesDraw,
    .period = 1,
};

int32_t PakQuestionBoxHeight(int32_t answers)
{
    // The box grows with the answers: 1 or none gives 112, 2 gives 142, and 3 gives 157.
    return answers >= 3 ? 157 : answers == 2 ? 142 : 112;
}

PakRequest* TopPakRequest()
{
    if (g_PakRequestTop < 0 || g_PakRequestTop >= kPakRequestSlots)
        return nullptr;
    return &g_PakRequests[g_PakRequestTop];
}

bool PushPakRequest(const PakRequest& request)
{
    // mended: the stack has a fixed number of entries; a push onto a full
    // stack is refused rather than written past it.
    if (g_PakRequestTop + 1 >= kPakRequestSlots || g_PakRequestTop + 1 < 0)
        return false;
    // Pre-incrementing means a push from a top of -1 fills slot 0. A full stack returns false and
    // leaves the stack unchanged.
    g_PakRequests[++g_PakRequestTop] = request;
    return true;
}

// The first argument is not used. The result starts at -1 until the request is answered.
bool PushPakRequest3(uint32_t, uint32_t argument)
{
    PakRequest r{};
    r.kind = 3;
    r.args[0] = argument;
    r.result = -1;
    return PushPakRequest(r);
}

bool PushPakRequest4(uint32_t, uint32_t a, uint32_t b, uint32_t c)
{
    PakRequest r{};
    r.kind = 4;
    r.args[0] = a;
    r.args[1] = b;
    r.args[2] = c;
    r.result = -1;
    return PushPakRequest(r);
}
