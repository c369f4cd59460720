/*
 * Sends messages to page handlers, switches the menu screen's page, and starts the two kinds of
 * page text: the help line and the wobbling item label. OpenMenuPage works two ways. With the menu
 * screen panel open, it only queues the page as pending and plays a page-turn sound. Otherwise it
 * resets the screen's history and drawing state, picks fade parameters from g_BackToMenu and the
 * target page, and fades to the menu screen panel. BeginLabelText leaves the printer open, so the
 * caller prints and then calls EndText.
 */
#include "frontend/menu_page.h"

#include <algorithm>
#include <cmath>

#include "common/float_matrix.h"
#include "console/os/console_address.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_screen.h"
#include "frontend/panels.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/text_printer.h"
#include "render/gbi_builders.h"
#include "sound/sound_calls.h"

namespace {

constexpr int32_t kSoundPageForward = 14;
constexpr int32_t kSoundPageBack = 15;

}  // namespace

uint32_t SendMenuPage(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    // A missing page or handler answers 0, the same as an unhandled message.
    if (!page || !page->handler)
        return 0;
    return page->handler(pads, page, message, arg, player);
}

void OpenMenuPage(MenuPage* page, uint32_t back)
{
    MenuScreenState& s = g_MenuScreen;
    s.direction = back;
    // A headless run may ask for the multi-player page, which no menu opens:
    // it takes the main menu's place once.
    if (page == &MainMenuPage && g_TestMultiPage) {
        g_TestMultiPage = 0;
        page = &MultiPage;
    }
    if (!page) {
        ClosePanel(CurrentPanel());
        return;
    }
    if (IsPanelOpen(&MenuScreenPanel)) {
        s.pending = page;
        // Set only when going to the bike selection page from a page other than history[0] while
        // g_HumanCount is zero or less; every other pending switch clears it.
        s.instantSwitch = page == &BikeSelectPage && s.history[0] != page && g_HumanCount <= 0;
        // Only back value 1 plays the back sound; any other value plays the forward sound.
        SoundPlay(back == 1 ? kSoundPageBack : kSoundPageForward, 0.9f, 0x10000, 64, 0);
        return;
    }
    // A fresh open clears the history, so the first page has nothing to go back to.
    for (MenuPage*& entry : s.history)
        entry = nullptr;
    s.previous = nullptr;
    s.pending = nullptr;
    s.current = page;
    s.fullScreen = 1;
    s.instantSwitch = 0;
    s.fade = 255.0f;
    s.style = 0;
    s.mirror = 0;
    if (!g_BackToMenu)
        SetFadeParams(3, 6, 0, 64, 0xFFFFFF);
    else if (page == &CutScenePage)
        SetFadeParams(0, 6, 0, 4, 0);
    else
        SetFadeParams(0, 85, 0, 64, 0);
    FadeToPanel(&MenuScreenPanel, nullptr);
}

void PrintHelpText(uintptr_t textId)
{
    const uint16_t* text = GetText(textId);
    if (!text)
        return;
    // Each CR and each LF counts, so a CR LF pair counts as two breaks.
    int32_t breaks = 0;
    for (const uint16_t* c = text; *c; ++c)
        breaks += *c == 13 || *c == 10;
    // The text is raised 8 per break: help text with one line break starts at -8.
    PrintText(&g_DisplayListPtr, "/mzcrs", 0, 16, 0xFFFFFF, 0, -8 * breaks, 1, 128, text);
}

void BeginLabelText(float scale)
{
    float n = static_cast<float>(g_FrontEndTick);
    // d is (1 - level) squared: at level 1 the label sits at 310, 20, 256, and at level 0 at 280,
    // 35, 576.
    float d = (1.0f - g_MenuScreen.level) * (1.0f - g_MenuScreen.level);
    float rx = std::sin(n / 45.0f) * 10.0f;
    float ry = std::sin(n / 35.0f) * 30.0f;
    float rz = std::cos(n / 60.0f) * 5.0f;
    GbiCommand** dl = &g_DisplayListPtr;
    // Without a free matrix slot the label keeps the previous matrix, but the text is still begun.
    if (Mtx* m = TakeMatrixSlot()) {
        MatPosition(m, rx, ry, rz, scale, 310.0f - 30.0f * d, 20.0f + 15.0f * d, 256.0f + 320.0f * d);
        AppendGbi(dl, dl::Matrix(console::ToConsole(m), kMtxLoad));
    }
    auto channel = [](int32_t g, int32_t k) {
        // Scales g by k/255 and clamps to 0-255. For example ry 30 and rx 0 give g 285, so the low
        // byte is 251, byte 1 is 143 and byte 2 is 251.
        return static_cast<uint32_t>(std::clamp(g * k / 255, 0, 255));
    };
    int32_t g = static_cast<int32_t>(2.0f * ry + 225.0f);
    uint32_t colour = channel(g, static_cast<int32_t>(225.0f - 3.0f * rx)) | channel(g, 128) << 8 |
                      channel(g, static_cast<int32_t>(225.0f + 3.0f * rx)) << 16 | 0xFF000000u;
    BeginText(dl);
    SetTextQuadMode(dl, 0);
    PrintText(dl, "/mzcr", 0, 16, colour, 0, 2, 1, 1);
    // The primitive alpha is the low byte of labelDrawAlpha, with the colour bytes all 0xFF.
    AppendGbi(dl, dl::SetPrimColor(0xFFFFFF00u | static_cast<uint32_t>(g_MenuScreen.labelDrawAlpha & 0xFF)));
}
