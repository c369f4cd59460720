#include "frontend/name_entry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "console/debug_print.h"
#include "frontend/frontend_flags.h"
#include "frontend/frontend_thread.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_page_handlers.h"
#include "frontend/menu_ring.h"
#include "frontend/menu_screen.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/screen_messages.h"
#include "present/text/text_printer.h"
#include "render/texture_cache.h"
#include "sound/sound_calls.h"

char g_NameEntryText[kNameEntryLimit + 2];
uint32_t g_NameEntryLength;
uint32_t g_NameEntryCursor;
uint32_t g_NameEntryMax;
char* g_NameEntryDest;
NameEntryDone g_NameEntryDone;
void* g_NameEntryContext;
uint32_t g_CodeEntryMode;
uint16_t g_NameEntryTitle[128];
uint32_t g_CheatFlags;

namespace {

constexpr uint32_t kButtonA = 0x8000, kButtonB = 0x4000, kButtonR = 0x10;
constexpr uint32_t kCUp = 0x8, kCDown = 0x4, kCLeft = 0x2, kCRight = 0x1;
constexpr uint32_t kNameEntryHelp = 156;

const char* const kCheatWordTable[kCheatWords + 1] = {
    "gorpa",   "tamblox", "vorset", "quimbo", "drevik", "hoblent", "farnudge", "ploverk",
    "wendrup", "sankor",  "9471",   "qzq",    "trobe",  "mk83",    "bolfrim",  nullptr,
};

constexpr int32_t kNameWheel = 36;
constexpr int32_t kCodeWheel = 29;
MenuItem g_NameWheel[kNameWheel];
MenuItem g_CodeWheel[kCodeWheel];

// The progress code leaves out 0, A, E, I, O, U and Y.
constexpr char kCodeLetters[] = "ZXWVTSRQPNMLKJHGFDCB";

void BuildWheels()
{
    int32_t n = 0;
    for (int32_t d = 9; d >= 0; --d)
        g_NameWheel[n++] = {'0' + d, static_cast<uint32_t>(d)};
    for (int32_t c = 'Z'; c >= 'A'; --c)
        g_NameWheel[n++] = {c, static_cast<uint32_t>(c - 'A' + 10)};
    n = 0;
    for (int32_t d = 9; d >= 1; --d)
        g_CodeWheel[n++] = {'0' + d, static_cast<uint32_t>(d)};
    for (const char* c = kCodeLetters; *c; ++c)
        g_CodeWheel[n++] = {*c, static_cast<uint32_t>(*c - 'A' + 10)};
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void Sound(int32_t id, float pitch)
{
    SoundPlay(id, pitch, 0x10000, 64, 0);
}

// The character the wheel shows at the player's cursor.
char WheelCharacter(const MenuPage* page)
{
    const int32_t i = page->cursor[0];
    if (!page->items || i < 0 || i >= page->count)
        return ' ';
    return static_cast<char>(page->items[i].value);
}

void Insert(char c)
{
    if (g_NameEntryLength >= g_NameEntryMax)
        return;
    std::memmove(g_NameEntryText + g_NameEntryCursor + 1, g_NameEntryText + g_NameEntryCursor,
                 g_NameEntryLength - g_NameEntryCursor + 1);
    g_NameEntryText[g_NameEntryCursor] = c;
    ++g_NameEntryLength;
    ++g_NameEntryCursor;
    Sound(25, 1.0f);
    KickMenuRing(&g_MenuScreen.motion[0], 1.0f);
}

uint32_t Buttons(const MenuPage* page, const MenuPadState& pad)
{
    const uint32_t b = pad.pressed | pad.repeat;
    if (b & kButtonA) {
        Insert(WheelCharacter(page));
        return 1;
    }
    if (b & kCLeft) {
        if (g_NameEntryCursor > 0) {
            --g_NameEntryCursor;
            Sound(24, 1.0f);
        }
        return 1;
    }
    if (b & kCRight) {
        if (g_NameEntryCursor < g_NameEntryLength) {
            ++g_NameEntryCursor;
            Sound(24, 1.0f);
        }
        return 1;
    }
    if ((b & (kCUp | kCDown)) && !g_CodeEntryMode) {
        if (g_NameEntryLength > 0) {
            const uint32_t at =
                g_NameEntryCursor < g_NameEntryLength ? g_NameEntryCursor : g_NameEntryLength - 1;
            g_NameEntryText[at] = CycleCharacter(g_NameEntryText[at], (b & kCUp) ? 1 : -1);
            Sound(25, 1.0f);
        }
        return 1;
    }
    if (b & kButtonB) {
        if (g_NameEntryCursor > 0) {
            std::memmove(g_NameEntryText + g_NameEntryCursor - 1, g_NameEntryText + g_NameEntryCursor,
                         g_NameEntryLength - g_NameEntryCursor + 1);
            --g_NameEntryLength;
            --g_NameEntryCursor;
            KickMenuRing(&g_MenuScreen.motion[0], -1.0f);
            Sound(25, 1.0f);
        }
        return 1;
    }
    if ((b & kButtonR) && !g_CodeEntryMode)
        Insert(' ');
    return 0;
}

void DrawText()
{
    GbiCommand** dl = &g_DisplayListPtr;
    PrintText(dl, "/mzc", 2, 13, 0xFFFFFF);
    int32_t advances[kNameEntryLimit + 1] = {};
    int32_t total = 0;
    for (uint32_t p = 0; p < g_NameEntryLength; ++p) {
        const uint16_t one[2] = {static_cast<uint8_t>(g_NameEntryText[p]), 0};
        const int32_t w = static_cast<int32_t>(TextWidth(one)) - 1;
        advances[p] = w < 7 ? w : 7;
        total += advances[p];
    }
    int32_t x = -total / 2;
    const auto blink =
        static_cast<int32_t>(127 + std::trunc(127.0 * std::sin(static_cast<double>(g_FrontEndTick) / 6.0)));
    for (uint32_t p = 0; p <= g_NameEntryLength; ++p) {
        if (p == g_NameEntryCursor) {
            // reading: the cursor blinks by its alpha, which the text's
            // opaque render mode dropped: it stood solid black. It is drawn
            // over the page at that alpha, its shadow with it.
            SetTextFadeOver(dl, static_cast<uint32_t>(blink));
            PrintText(dl, "clrbc", 0x000000, blink, x, 8, 1, 1, '_', 0xFFFFFF);
            ClearTextFade(dl);
        }
        if (p < g_NameEntryLength) {
            PrintText(dl, "rb", x, 4, 1, 1, static_cast<uint8_t>(g_NameEntryText[p]));
            x += advances[p];
        }
    }
}

void ReturnToPreviousPage()
{
    if (MenuPage* previous = g_MenuScreen.history[0])
        OpenMenuPage(previous, 1);
}

void Finish(int32_t accepted)
{
    if (accepted && g_NameEntryDest)
        std::memcpy(g_NameEntryDest, g_NameEntryText, g_NameEntryLength + 1);
    if (g_NameEntryDone)
        g_NameEntryDone(accepted, g_NameEntryContext);
    ReturnToPreviousPage();
}

}  // namespace

char CycleCharacter(char c, int32_t step)
{
    if (c >= '0' && c <= '9')
        return static_cast<char>('0' + ((c - '0') + step + 10) % 10);
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    if (!lower && !upper)
        return c;
    // Each letter's group is its two cases, so either step swaps the case.
    return lower ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c - 'A' + 'a');
}

const char* CheatWord(int32_t n)
{
    return n >= 0 && n < kCheatWords ? kCheatWordTable[n] : nullptr;
}

int32_t CheckCheatWord()
{
    const char* text = g_NameEntryText;
    for (int32_t n = 0; kCheatWordTable[n]; ++n) {
        const char* word = kCheatWordTable[n];
        size_t i = 0;
        while (word[i] && Lower(text[i]) == Lower(word[i]))
            ++i;
        if (word[i] || text[i])
            continue;
        const uint32_t bit = 1u << n;
        g_CheatFlags ^= bit;
        DebugPrintf("cheat word %d %s\n", n, (g_CheatFlags & bit) ? "on" : "off");
        if (g_CheatFlags & bit)
            Sound(22, 1.0f);
        else
            Sound(9, 1.5f);
        return 1;
    }
    return 0;
}

void OpenNameEntry(uint32_t titleText, uint32_t maxLength, char* text, void* context, NameEntryDone done,
                   const uint16_t* titleArgument)
{
    BuildWheels();
    std::memset(g_NameEntryText, 0, sizeof(g_NameEntryText));
    g_NameEntryMax = maxLength > kNameEntryLimit ? kNameEntryLimit : maxLength < 1 ? 1 : maxLength;
    // mended: the starting text was copied whole into the 15-character buffer;
    // it is read up to the entry's own limit.
    const size_t n = text ? strnlen(text, g_NameEntryMax) : 0;
    if (n)
        std::memcpy(g_NameEntryText, text, n);
    g_NameEntryText[n] = 0;
    g_NameEntryLength = static_cast<uint32_t>(n);
    g_NameEntryCursor = g_NameEntryLength;
    g_NameEntryDest = text;
    g_NameEntryDone = done;
    g_NameEntryContext = context;
    g_CodeEntryMode = titleText == kProgressCodeTitle;
    NameEntryPage.items = g_CodeEntryMode ? g_CodeWheel : g_NameWheel;
    NameEntryPage.count = g_CodeEntryMode ? kCodeWheel : kNameWheel;
    g_NameEntryTitle[0] = 0;
    if (const uint16_t* title = GetText(titleText)) {
        if (titleArgument) {
            FormatText1(g_NameEntryTitle, title, titleArgument);
        } else {
            size_t i = 0;
            for (; title[i] && i + 1 < std::size(g_NameEntryTitle); ++i)
                g_NameEntryTitle[i] = title[i];
            g_NameEntryTitle[i] = 0;
        }
    }
    NameEntryPage.title = reinterpret_cast<uintptr_t>(g_NameEntryTitle);
    // The page's title is its own text, so the debug line names the entry
    // by its title's text number for a scripted run to follow.
    DebugPrintf("name entry %u\n", titleText);
    OpenMenuPage(&NameEntryPage, 0);
}

uint32_t NameEntryHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg, int32_t)
{
    // The keyboard's Space, Backspace, Escape and Return act as A, B, Z and
    // START while the page takes text; most messages hand the keys back.
    g_TextEntryKeys = 1;
    switch (message) {
    case kPageCreate:
        PostScreenMessage(kNameEntryHelp, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page)));
        g_MenuRepeatScale = 0.5f;
        g_ReleaseTexturesRequest = 1;
        return 0;
    case kPageDestroy:
        g_MenuRepeatScale = 1.0f;
        break;
    case kPageLabel: {
        g_TextEntryKeys = 0;
        BeginLabelText(3.0f);
        PrintText(&g_DisplayListPtr, "b", static_cast<uint8_t>(WheelCharacter(page)));
        EndText(&g_DisplayListPtr);
        return 0;
    }
    case kPageHelp:
        DrawText();
        return 0;
    case kPageInput:
        return Buttons(page, pads[g_ActiveMenuPad & 3]);
    case kPageConfirm:
        g_TextEntryKeys = 0;
        if (!g_CodeEntryMode && CheckCheatWord()) {
            if (g_NameEntryDone)
                g_NameEntryDone(0, g_NameEntryContext);
            ReturnToPreviousPage();
            return 0;
        }
        Sound(25, 1.0f);
        Finish(1);
        return 0;
    case kPageBack:
        g_TextEntryKeys = 0;
        Finish(0);
        return 0;
    case kPageLayout:
        WidenLayout(arg, 1.5f, 1.5f, 3.0f, 3.0f);
        // reading: the wheel's "length word" is the ring's segments wanted
        // (word 9); two segments to a character keep the long wheel round.
        if (auto* layout = reinterpret_cast<MenuRingLayout*>(arg))
            layout->segmentsWanted = 2 * static_cast<uint32_t>(std::max(page->count, 0));
        return 0;
    case kPageAnimate:
        // reading: "the standard easing" is the ring's own springs and the
        // hub settling flat, without the hub's turn to each new item: the
        // text being typed stays facing the player while the wheel turns.
        if (auto* motion = reinterpret_cast<MenuRingMotion*>(arg)) {
            EaseMenuRing(motion);
            SettleMenuHub(motion);
        }
        return 1;
    case kPageBackdrop:
        // The block is {level, tilt, brightness}: the backdrop dims behind
        // the text.
        if (arg)
            reinterpret_cast<float*>(arg)[2] = 0.37f;
        return 0;
    case 23:
        return 1;
    default:
        break;
    }
    g_TextEntryKeys = 0;
    return 0;
}
