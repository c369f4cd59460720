#include "frontend/menu_screen.h"

#include <algorithm>
#include <cmath>

#include "common/float_matrix.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "frontend/frontend_thread.h"
#include "frontend/frontend_view.h"
#include "frontend/game_data.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_state.h"
#include "frontend/quad_batch.h"
#include "frontend/text_bank.h"
#include "present/present.h"
#include "render/gbi_builders.h"
#include "sound/sound.h"

MenuScreenState g_MenuScreen;
uint32_t g_MenuLabelIndex;

const PanelDescriptor MenuScreenPanel = {MenuScreenEnter, MenuScreenLeave, MenuScreenUpdate, MenuScreenDraw,
                                         1};

namespace {

constexpr int32_t kSoundCursorMove = 16;
constexpr uint32_t kMoveForward = 0x50500;  // right, down, stick right, stick down
constexpr uint32_t kMoveBack = 0xA0A00;
constexpr uint32_t kConfirmButtons = 0x9000;
constexpr uint32_t kBackButtons = 0x6000;
constexpr float kLevelStep = 0.025f;
constexpr uint32_t kAttractAfter = 3601;
constexpr uint32_t kTumbleAfter = 5401;
constexpr int32_t kRetireAfterDraws = 5;

// The attract message: an empty text the message overlay recognises by its
// first code unit.
// mended: the overlay reads a message text through its console address; the
// host address, cut to 32 bits, stopped the game at the first attract.
CONSOLE_STATIC uint16_t kAttractMessage[] = {0x2525, 0};

int32_t g_ScreenInput;

MenuPadState* Pads()
{
    return g_MenuPadStates;
}

uint32_t Ask(uint32_t message, uintptr_t arg = 0, int32_t player = -1)
{
    return SendMenuPage(Pads(), g_MenuScreen.current, message, arg, player);
}

// stand-in: the ring geometry, its per-player motion and its draw come with
// the menu ring; until then a page becomes current without geometry and the
// hub always shows the cursor's item.
void BuildPageRing(MenuPage* page)
{
    MenuScreenState& s = g_MenuScreen;
    SendMenuPage(Pads(), page, kPageCreate, 0, -1);
    g_MenuScreenState = kMenuFadingIn;
    s.level = 0.0f;
    s.mirror ^= 1;
    for (int p = 0; p < kMenuPagePlayers; ++p) {
        s.pointerItem[p] = static_cast<uint32_t>(page->cursor[p]);
        s.turnDirection[p] = 0;
    }
    g_MenuLabelIndex = static_cast<uint32_t>(page->cursor[0]);
    s.labelAlpha = 0;
}

// stand-in: the menu ring's default motion; the hub follows the cursor at once.
void RunRingMotion(int32_t player)
{
    MenuPage* page = g_MenuScreen.current;
    if (!Ask(kPageAnimate, 0, player))
        g_MenuScreen.pointerItem[player] = static_cast<uint32_t>(page->cursor[player]);
}

// stand-in: the menu ring draws the item pictures on a turning annulus; until
// then each item is its number in a row across the middle, the cursor's lit, with
// the page's help line beneath; the hub's draw messages come in the ring's order.
void DrawPageRing(int32_t player, float scale)
{
    MenuScreenState& s = g_MenuScreen;
    MenuPage* page = s.current;
    GbiCommand** dl = &g_DisplayListPtr;
    int32_t count = std::max(page->count, 0);
    auto alpha = static_cast<uint32_t>(std::clamp(s.level * (255.0f - s.fade), 0.0f, 255.0f));
    if (count > 0 && scale > 0.0f) {
        int32_t pitch = std::min(280 / count, 48);
        int32_t x0 = 160 - pitch * count / 2;
        BeginText(dl);
        SetTextQuadMode(dl, 0);
        for (int32_t i = 0; i < count; ++i) {
            bool lit = i == page->cursor[player];
            bool off = Ask(kPageItemDisabled, static_cast<uintptr_t>(i), player) != 0;
            uint32_t rgb = lit ? 0x40D0FFu : off ? 0x404040u : 0xA08060u;
            PrintText(dl, "mzclrd", 0, lit ? 24 : 16, rgb, static_cast<int32_t>(alpha), x0 + i * pitch, 130,
                      pitch, 40, i + 1);
        }
        EndText(dl);
    }
    if (Mtx* m = TakeMatrixSlot()) {
        MatPosition(m, 0.0f, 0.0f, 0.0f, 0.6f, 160.0f, 190.0f, 0.0f);
        AppendGbi(dl, dl::Matrix(console::ToConsole(m), kMtxLoad));
    }
    SendMenuPage(Pads(), page, kPagePreview, 0, player);
    BeginText(dl);
    SetTextQuadMode(dl, 0);
    SendMenuPage(Pads(), page, kPageHelp, 0, player);
    EndText(dl);
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
    SendMenuPage(Pads(), page, kPageRingEnd, 0, player);
}

void StepLevel(int32_t player, bool* levelDone)
{
    if (*levelDone)
        return;
    *levelDone = true;
    MenuScreenState& s = g_MenuScreen;
    if (g_MenuScreenState == kMenuFadingIn) {
        s.level += kLevelStep;
        if (s.level >= 1.0f) {
            s.level = 1.0f;
            g_MenuScreenState = kMenuIdle;
            s.instantSwitch = 0;
        }
    } else if (g_MenuScreenState == kMenuFadingOut) {
        s.level -= kLevelStep;
        if (s.level < 0.0f)
            SwitchMenuPage();
    }
    (void)player;
}

void EndAttract()
{
    g_MenuScreen.idle = 0;
    g_MenuScreenState = kMenuIdle;
    DismissScreenMessages(console::ToConsole(kAttractMessage), 0, 0);
}

// Steps the cursor one item at a time with wrap-around past the items the
// page reports disabled, for a bounded number of steps.
void MoveCursor(int32_t player, int32_t step)
{
    MenuScreenState& s = g_MenuScreen;
    MenuPage* page = s.current;
    int32_t count = page->count;
    if (count <= 0)
        return;
    int32_t limit = count < 11 ? count / 2 : count * 2 / 3;
    int32_t item = page->cursor[player];
    for (int32_t n = 0; n < limit; ++n) {
        item = ((item + step) % count + count) % count;
        if (Ask(kPageItemDisabled, static_cast<uintptr_t>(item), player))
            continue;
        page->cursor[player] = item;
        DebugPrintf("menu cursor %d\n", item);
        if (!Ask(kPageOwnMoveSound, 0, player))
            SoundPlay(kSoundCursorMove, 1.0f, 0x10000, 64, 0);
        s.turnDirection[player] = step;
        return;
    }
}

void Navigate(int32_t player, int32_t* input)
{
    MenuScreenState& s = g_MenuScreen;
    if (!*input)
        return;
    MenuPadState& pad = Pads()[g_ActiveMenuPad & 3];
    if (Ask(kPageInput, 0, player)) {
    } else if (pad.repeat & kMoveForward) {
        MoveCursor(player, 1);
    } else if (pad.repeat & kMoveBack) {
        MoveCursor(player, -1);
    } else if ((pad.pressed & kConfirmButtons) && g_MenuScreenState == kMenuIdle) {
        Ask(kPageConfirm, 0, player);
    } else if ((pad.pressed & kBackButtons) && g_MenuScreenState == kMenuIdle) {
        Ask(kPageBack, 0, player);
    } else if (s.idle >= kAttractAfter && g_MenuScreenState == kMenuIdle) {
        auto r = static_cast<int32_t>(Ask(kPageIdle, 0, player));
        if (r >= 0) {
            PostScreenMessage(console::ToConsole(kAttractMessage), 0);
            g_MenuScreenState = r == 1 ? kMenuAttractAnyKey : r == 2 ? kMenuAttractSpin : kMenuAttract;
        }
    }
    if (s.exitTarget || FocusedPanel() != &MenuScreenPanel || s.pending)
        *input = 0;
}

void UpdatePlayer(int32_t player, int32_t* input, bool* levelDone)
{
    MenuScreenState& s = g_MenuScreen;
    MenuPadState& pad = Pads()[g_ActiveMenuPad & 3];
    switch (g_MenuScreenState) {
    case kMenuIdle:
    case kMenuFadingIn:
        StepLevel(player, levelDone);
        Navigate(player, input);
        RunRingMotion(player);
        break;
    case kMenuFadingOut:
        StepLevel(player, levelDone);
        break;
    case kMenuAttractAnyKey:
        if (*input && pad.pressed)
            EndAttract();
        break;
    default:
        if (*input && pad.pressed)
            EndAttract();
        else if (g_MenuScreenState == kMenuAttract && s.idle >= kTumbleAfter)
            g_MenuScreenState = kMenuAttractTumble;
        break;
    }
    if (pad.held)
        s.idle = 0;
}

void UpdateScreenFade()
{
    MenuScreenState& s = g_MenuScreen;
    if (s.exitTarget) {
        if (s.exitToRace && g_GameMode == 14)
            s.fade += 2.5f;
        else
            s.fade += std::min((288.0f - s.fade) / 32.0f, 255.0f - s.fade);
        g_BackToMenu = 0;
        if (s.fade >= 255.0f) {
            s.fade = 255.0f;
            const PanelDescriptor* target = s.exitTarget;
            s.exitTarget = nullptr;
            if (s.exitToRace) {
                InsertPanel(target, kPanelAboveRunning, 1);
                ClosePanel(CurrentPanel());
            } else {
                SetFadeParams(0, 64, 3, 4, 0xFFFFFF);
                FadeToPanel(target, nullptr);
            }
        }
    } else {
        s.fade -= std::min(s.fade * 0.05f + 0.1f, s.fade);
        if (s.fade <= 0.0f)
            g_BackToMenu = 0;
    }
    float clear = 255.0f - s.fade;
    g_MessageLevel = static_cast<uint32_t>(clear * clear / 255.0f);
}

void UpdateLabel()
{
    MenuScreenState& s = g_MenuScreen;
    MenuPage* page = s.current;
    int32_t step = page->count / 2 + 15;
    if (page == &CoursePage || g_MenuLabelIndex == static_cast<uint32_t>(page->cursor[0])) {
        s.labelAlpha = std::min(s.labelAlpha + step, 255);
        return;
    }
    s.labelAlpha = std::max(s.labelAlpha - step, 0);
    if (s.labelAlpha < 1)
        g_MenuLabelIndex = static_cast<uint32_t>(page->cursor[0]);
}

void UpdateBackdrop()
{
    struct {
        int32_t level;
        float tilt;
        float brightness;
    } wanted = {255, 0.0f, 1.0f};
    Ask(kPageBackdrop, reinterpret_cast<uintptr_t>(&wanted));
    MenuScreenState& s = g_MenuScreen;
    s.backdropAlpha += std::clamp(wanted.level - s.backdropAlpha, -6, 6);
    auto follow = [](float* v, float target) {
        *v = *v * 0.925f + target * 0.075f;
        if (std::fabs(*v - target) < 0.01f)
            *v = target;
    };
    follow(&s.backdropTilt, wanted.tilt);
    follow(&s.backdropBrightness, wanted.brightness);
}

int32_t TitleWidth(uintptr_t title)
{
    const uint16_t* text = title ? GetText(title) : nullptr;
    if (!text)
        return 0;
    SetTextSize(16);
    return TextWidth(text) + 32;
}

void UpdateMenuTitle()
{
    MenuScreenState& s = g_MenuScreen;
    MenuPage* source = s.pending ? s.pending : s.current;
    uintptr_t wanted = source ? source->title : 0;
    if (wanted != s.title) {
        bool hadTitle = s.title != 0;
        s.oldTitle = s.title;
        s.oldTitleAlpha = s.titleAlpha;
        s.title = wanted;
        s.titleAlpha = 0;
        s.bannerTarget = TitleWidth(wanted);
        if (!hadTitle) {
            s.bannerWidth = s.bannerTarget;
            s.slideDirection = 1;
        } else {
            s.slideDirection = s.direction;
        }
    } else {
        s.titleAlpha += std::min(4, 255 - s.titleAlpha);
    }
    s.oldTitleAlpha -= std::min(4, s.oldTitleAlpha);
    if (s.oldTitleAlpha < 1)
        s.oldTitle = 0;
    s.bannerWidth += std::clamp(s.bannerTarget - s.bannerWidth, -2, 2);
}

void DrawMenuTitleText(uintptr_t title, int32_t alpha, uint32_t zoom, int32_t a)
{
    const uint16_t* text = title ? GetText(title) : nullptr;
    if (!text || alpha <= 0)
        return;
    GbiCommand** dl = &g_DisplayListPtr;
    float v = static_cast<float>(255 - alpha);
    float scale = 1.0f;
    float x = 32.0f;
    if (zoom)
        scale = std::pow(v / 128.0f, 4.0f) + 1.0f;
    else
        x = 32.0f - (v / 256.0f) * (v / 256.0f) * 256.0f;
    if (Mtx* m = TakeMatrixSlot()) {
        MatPosition(m, 0.0f, 0.0f, 0.0f, scale, x, 30.0f, 0.0f);
        AppendGbi(dl, dl::Matrix(console::ToConsole(m), kMtxLoad));
    }
    AppendGbi(dl, dl::RenderPreset(11, 1));
    AppendGbi(dl, dl::RenderPreset(5, 1));
    PrintText(dl, "lrs", alpha * a / 255, 0, 0, 320, 240, text);
    AppendGbi(dl, dl::RenderPreset(11, 0));
    AppendGbi(dl, dl::RenderPreset(5, 0));
}

void DrawMenuTitleBar(uint32_t late)
{
    MenuScreenState& s = g_MenuScreen;
    int32_t a = late ? std::clamp(static_cast<int32_t>(255.0f - 2.0f * s.fade), 0, 255) : 255;
    GbiCommand** dl = &g_DisplayListPtr;
    BeginText(dl);
    SetTextQuadMode(dl, 0);
    PrintText(dl, "/mzcg", 2, 16, 0xFFB0B090u, 0xFF502010u);
    DrawMenuTitleText(s.title, s.titleAlpha, s.slideDirection, a);
    DrawMenuTitleText(s.oldTitle, s.oldTitleAlpha, !s.slideDirection, a);
    EndText(dl);
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
    if (s.bannerWidth > 0) {
        uint32_t colour = (static_cast<uint32_t>(a / 2) << 24) | 0xFFFFFFu;
        SetQuadBatchState(dl, 0, 0, 0, 0, 0, 0);
        BatchQuad(dl, 1, 36, static_cast<int16_t>(s.bannerWidth), 3, 0, 0, 0, colour, colour, colour, colour);
        FlushQuadBatch(dl);
    }
}

}  // namespace

void DestroyMenuPage(MenuPage* page)
{
    if (!page)
        return;
    DismissScreenMessages(0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page)), 0);
    SendMenuPage(Pads(), page, kPageDestroy, 0, -1);
    for (uint16_t& handle : page->handles)
        if (handle) {
            HandleFree(handle);
            handle = 0;
        }
}

void SwitchMenuPage()
{
    MenuScreenState& s = g_MenuScreen;
    MenuPage* pending = s.pending;
    if (!pending)
        return;
    uint32_t retiring = s.retiringCount;
    for (uint32_t i = 0; i < s.retiringCount; ++i)
        if (s.retiring[i] == pending)
            retiring = i;
    s.previous = s.current;
    if (s.history[0] != pending) {
        std::copy_backward(s.history, s.history + kMenuHistory - 1, s.history + kMenuHistory);
        s.history[0] = s.current;
    } else {
        std::copy(s.history + 1, s.history + kMenuHistory, s.history);
        s.history[kMenuHistory - 1] = nullptr;
    }
    if (retiring < s.retiringCount) {
        // mended: a retiring page taken back used to leave the outgoing page
        // neither retired nor destroyed (its handles leaked) and the screen
        // stuck fading out; the outgoing page retires in its place and the
        // page, kept as it was, fades in again.
        s.retiring[retiring] = s.current;
        s.retiringAge[retiring] = 0;
        s.current = pending;
        s.pending = nullptr;
        g_MenuScreenState = kMenuFadingIn;
        s.level = 0.0f;
    } else {
        if (s.retiringCount < kMenuRetiring) {
            s.retiring[s.retiringCount] = s.current;
            s.retiringAge[s.retiringCount] = 0;
            ++s.retiringCount;
        } else {
            DestroyMenuPage(s.current);
        }
        s.current = pending;
        s.pending = nullptr;
        BuildPageRing(pending);
    }
    DebugPrintf("menu page %u\n", static_cast<uint32_t>(s.current->title));
    if (s.instantSwitch) {
        g_MenuScreenState = kMenuIdle;
        s.level = 1.0f;
        s.instantSwitch = 0;
    }
}

void SetMenuCursor(int32_t player, int32_t item)
{
    MenuScreenState& s = g_MenuScreen;
    if (!s.current || player < 0 || player >= kMenuPagePlayers)
        return;
    s.current->cursor[player] = item;
    SoundPlay(kSoundCursorMove, 1.0f, 0x10000, 64, 0);
    s.turnDirection[player] = -1;
}

void MenuScreenEnter()
{
    MenuScreenState& s = g_MenuScreen;
    // stand-in: the backdrop scene, the floor and the message overlay come with
    // the animated scenes; the full-screen flag is kept for them.
    s.title = 0;
    s.titleAlpha = 0;
    s.oldTitle = 0;
    s.oldTitleAlpha = 0;
    s.bannerTarget = 0;
    s.bannerWidth = 0;
    s.backdropAlpha = 0;
    s.backdropTilt = 0.0f;
    s.backdropBrightness = 1.0f;
    g_MenuScreenPanel = &MenuScreenPanel;
    if (s.current) {
        BuildPageRing(s.current);
        DebugPrintf("menu page %u\n", static_cast<uint32_t>(s.current->title));
    }
    g_MenuScreenState = kMenuIdle;
    s.level = 1.0f;
    s.exitTarget = nullptr;
    s.retiringCount = 0;
    s.exitToRace = 0;
}

void MenuScreenLeave()
{
    MenuScreenState& s = g_MenuScreen;
    DestroyMenuPage(s.current);
    for (uint32_t i = 0; i < s.retiringCount; ++i)
        DestroyMenuPage(s.retiring[i]);
    s.retiringCount = 0;
    s.current = nullptr;
    s.pending = nullptr;
    g_MenuScreenPanel = nullptr;
}

void MenuScreenUpdate()
{
    MenuScreenState& s = g_MenuScreen;
    if (!s.current)
        return;
    int32_t input = PanelHasFocus() && !s.exitTarget;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < s.retiringCount; ++i) {
        if (s.retiringAge[i] > kRetireAfterDraws) {
            DestroyMenuPage(s.retiring[i]);
            continue;
        }
        s.retiring[kept] = s.retiring[i];
        s.retiringAge[kept] = s.retiringAge[i];
        ++kept;
    }
    s.retiringCount = kept;
    if (s.pending && g_MenuScreenState != kMenuFadingIn && g_MenuScreenState != kMenuFadingOut) {
        s.style = s.styleCounter;
        s.mirror = s.direction;
        s.styleCounter = (s.styleCounter + 1) & 3;
        g_MenuScreenState = kMenuFadingOut;
    }
    if (Ask(kPageInputBlocked))
        input = 0;
    uint32_t perPlayer = Ask(kPagePerPlayer);
    bool levelDone = false;
    for (int32_t p = 0; p < (perPlayer ? kMenuPagePlayers : 1); ++p) {
        if (perPlayer && !Ask(kPagePerPlayer, 0, p))
            continue;
        if (perPlayer && input)
            g_ActiveMenuPad = static_cast<uint32_t>(p);
        UpdatePlayer(p, &input, &levelDone);
        if (!s.current)
            return;
    }
    UpdateScreenFade();
    UpdateLabel();
    g_ClearDepthBuffer = 1;
    Ask(kPageUpdate, input != 0);
    UpdateBackdrop();
    ++s.idle;
    UpdateMenuTitle();
}

void MenuScreenDraw()
{
    MenuScreenState& s = g_MenuScreen;
    if (!s.current)
        return;
    // The screen clear leaves the primitive-colour presets on, which would
    // draw every untextured vertex black.
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 0));
    Ask(kPageDraw);
    bool lateTitle = s.current == &ResultsPage || s.current == &TournamentResultsPage;
    if (!lateTitle)
        DrawMenuTitleBar(0);
    float d = (1.0f - s.level) * (1.0f - s.level);
    float scale = (s.instantSwitch ? 1.0f + 2.4f * d : 1.0f) * 0.975f;
    if (!Ask(kPagePerPlayer)) {
        DrawPageRing(0, scale);
    } else {
        for (int32_t p = 0; p < kMenuPagePlayers; ++p)
            if (Ask(kPagePerPlayer, 0, p))
                DrawPageRing(p, scale);
    }
    if (lateTitle)
        DrawMenuTitleBar(1);
    if (s.current == &BikeSelectPage && s.fade >= 128.0f)
        DrawFadeOverlay(static_cast<int32_t>((s.fade - 128.0f) * 2.0f), 0, 0, 0);
    for (uint32_t i = 0; i < s.retiringCount; ++i)
        ++s.retiringAge[i];
}
