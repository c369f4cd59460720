#include "frontend/menu_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/float_matrix.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/display_list_banks.h"
#include "frontend/frontend_thread.h"
#include "frontend/frontend_view.h"
#include "frontend/game_data.h"
#include "frontend/menu_floor.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_ring.h"
#include "frontend/menu_scene.h"
#include "frontend/menu_state.h"
#include "frontend/panels.h"
#include "frontend/quad_batch.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/screen_messages.h"
#include "present/text/text_printer.h"
#include "render/gbi_builders.h"
#include "sound/sound_calls.h"

MenuScreenState g_MenuScreen;
uint32_t g_MenuLabelIndex;

const PanelDescriptor MenuScreenPanel = {
    .create = MenuScreenEnter,
    .destroy = MenuScreenLeave,
    .update = MenuScreenUpdate,
    .draw = MenuScreenDraw,
    .period = 1,
};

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
constexpr uint32_t kMenuSceneEntry = 4;

// The tag a page's on-screen messages are posted with: the page itself.
uint32_t MessageTag(const MenuPage* page)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page));
}

// The attract message: an empty text the message overlay recognises by its
// first code unit.
// mended: the overlay reads a message text through its console address; the
// host address, cut to 32 bits, stopped the game at the first attract.
CONSOLE_STATIC uint16_t kAttractMessage[] = {0x2525, 0};

MenuPadState* Pads()
{
    return g_MenuPadStates;
}

uint32_t Ask(uint32_t message, uintptr_t arg = 0, int32_t player = -1)
{
    return SendMenuPage(Pads(), g_MenuScreen.current, message, arg, player);
}

constexpr int32_t kMaxRingItems = 64;

// The picture the item wants, from byte 0 of its picture word (signed: a
// negative one shows none).
int32_t WantedPicture(const MenuItem& item)
{
    return static_cast<int8_t>(item.picture & 0xFF);
}

// The page's title text id for the log; 0 for a page that shows a text of
// its own (its title is then that text's address).
uint32_t PageTitleId(const MenuPage* page)
{
    return page->title < 0x10000 ? static_cast<uint32_t>(page->title) : 0;
}

// The handle heap after a page has built its ring: what is in use and the
// largest block still free, which a page's picture bank has to fit in.
void LogHandleHeap()
{
    uint32_t free = 0, largest = 0;
    HandleHeapStats(&free, &largest, nullptr);
    DebugPrintf("menu heap: %u bytes in use, largest free block %u\n", kHandleHeapSize - free, largest);
}

// Loads the page's picture bank and builds its ring; a page whose bank or
// pictures are missing keeps an empty ring, which draws nothing.
void BuildRingGeometry(MenuPage* page)
{
    FreeMenuRing(&page->ring);
    if (page->handles[0])
        HandleFree(page->handles[0]);
    page->handles[0] = PackedEntryLoad(page->pictureBank);
    if (!page->handles[0]) {
        DebugPrintf("menu page %u: no picture bank %u\n", PageTitleId(page), page->pictureBank);
        return;
    }
    if (page->count > kMaxRingItems || (page->count > 0 && !page->items)) {
        DebugPrintf("menu page %u: %d items is more than a ring holds\n", PageTitleId(page), page->count);
        return;
    }
    const auto count = static_cast<uint32_t>(std::max(page->count, 0));
    MenuRingPicture pictures[kMaxRingItems];
    for (uint32_t i = 0; i < count; ++i) {
        MenuItem& item = page->items[i];
        pictures[i] = PagePicture(page, WantedPicture(item));
        item.picture = (item.picture & ~0xFF00u) | (item.picture & 0xFF) << 8;
    }
    MenuRingLayout layout;
    MenuRingDefaultLayout(&layout, count, count ? pictures[0].width : 0, count ? pictures[0].height : 0);
    SendMenuPage(Pads(), page, kPageLayout, reinterpret_cast<uintptr_t>(&layout), -1);
    if (BuildMenuRing(&page->ring, layout, pictures, count))
        page->ring.pictureBase = console::ToConsole(HandleToPointer(page->handles[0]));
}

// A page becomes current: it is created, every player's ring is placed at
// his cursor and the page fades in.
void BuildPageRing(MenuPage* page)
{
    MenuScreenState& s = g_MenuScreen;
    SendMenuPage(Pads(), page, kPageCreate, 0, -1);
    s.perPlayer = SendMenuPage(Pads(), page, kPagePerPlayer, 0, -1);
    g_MenuState = kMenuFadingIn;
    s.level = 0.0f;
    s.mirror ^= 1;
    const auto count = static_cast<uint32_t>(std::max(page->count, 0));
    for (int p = 0; p < kMenuPagePlayers; ++p) {
        const auto cursor = static_cast<uint32_t>(page->cursor[p]);
        s.spin[p] += s.motion[p].angle;
        PlaceMenuRing(&s.motion[p], cursor, count);
        s.spin[p] -= s.motion[p].angle;
        s.pointerItem[p] = cursor;
        s.turnDirection[p] = 0;
    }
    s.idle = 0;
    g_MenuLabelIndex = static_cast<uint32_t>(page->cursor[0]);
    s.labelAlpha = 0;
    BuildRingGeometry(page);
    LogHandleHeap();
}

void RunRingMotion(int32_t player)
{
    MenuScreenState& s = g_MenuScreen;
    MenuRingMotion* motion = &s.motion[player];
    if (!Ask(kPageAnimate, reinterpret_cast<uintptr_t>(motion), player))
        RunMenuRingMotion(motion, static_cast<uint32_t>(s.current->cursor[player]), &s.pointerItem[player],
                          s.turnDirection[player]);
}

// The ring eases home while the page fades out.
void EaseRingHome(MenuRingMotion* m)
{
    EaseAngle(&m->tiltXVelocity, &m->tiltX, 0.0f, true);
    EaseAngle(&m->tiltYVelocity, &m->tiltY, 0.0f, true);
    EaseAngle(&m->flipXVelocity, &m->flipX, 0.0f, true);
    EaseAngle(&m->flipYVelocity, &m->flipY, 0.0f, true);
    EaseAngle(&m->flipZVelocity, &m->flipZ, 0.0f, true);
    EaseRingAngle(m);
}

// Points the ring at an item, by whole turns so that a forward move never
// turns it back and a back move never forward.
void AimRing(int32_t player, int32_t item, int32_t step)
{
    MenuRingMotion& m = g_MenuScreen.motion[player];
    const auto count = static_cast<uint32_t>(std::max(g_MenuScreen.current->count, 0));
    float target = MenuItemAngle(static_cast<uint32_t>(item), count);
    while (step > 0 && target < m.target)
        target += 360.0f;
    while (step < 0 && target > m.target)
        target -= 360.0f;
    m.target = target;
}

int32_t AskRing(uint32_t message, void* arg, uint32_t player)
{
    return static_cast<int32_t>(Ask(message, reinterpret_cast<uintptr_t>(arg), static_cast<int32_t>(player)));
}

// The transition of a page change: ring and hub turn away as L falls and
// back as it rises, in one of four styles, mirrored every other change.
void TransitionValues(MenuRingDraw* draw)
{
    const MenuScreenState& s = g_MenuScreen;
    const float d = (1.0f - s.level) * (1.0f - s.level);
    float* ring = draw->ringRotation;
    float* hub = draw->hubRotation;
    const float mirrored = s.mirror ? -1.0f : 1.0f;
    draw->ringScale = 1.0f;
    draw->hubScale = 1.0f;
    if (s.instantSwitch) {
        draw->ringScale = 1.0f + 2.4f * d;
        ring[2] = 180.0f * d;
        draw->hubScale = 1.0f - d;
        hub[0] = 90.0f * d;
        hub[1] = 90.0f * d;
    } else {
        switch (s.style & 3) {
        case 0:
            ring[1] = -90.0f * d;
            hub[0] = 90.0f * d;
            hub[2] = 180.0f * d;
            break;
        case 1:
            ring[0] = 90.0f * d;
            ring[2] = 180.0f * d;
            hub[1] = -90.0f * d;
            hub[2] = -180.0f * d;
            break;
        case 2:
            ring[0] = 90.0f * d;
            ring[1] = 180.0f * d * mirrored;
            hub[1] = -90.0f * d;
            break;
        default:
            ring[1] = -90.0f * d;
            ring[2] = 90.0f * d;
            hub[0] = 90.0f * d;
            hub[1] = 180.0f * d * mirrored;
            hub[2] = -180.0f * d;
            break;
        }
    }
    if (s.mirror)
        for (int i = 0; i < 3; ++i) {
            ring[i] = -ring[i];
            hub[i] = -hub[i];
        }
    if (s.fade != 0.0f) {
        const float f = s.fade / 255.0f;
        const bool nameEntry = s.current == &NameEntryPage;
        draw->ringZ -= 240.0f * f;
        draw->hubZ -= 320.0f * f;
        ring[2] += (nameEntry ? 60.0f : 180.0f) * f;
        hub[2] -= (nameEntry ? 180.0f : 360.0f) * f;
    }
    draw->centreX = ((255.0f - s.fade) * 140.0f + 160.0f * s.fade) / 255.0f;
    draw->centreY = ((255.0f - s.fade) * 122.0f + 120.0f * s.fade) / 255.0f;
    // The ring and hub scales are in the ring's units of 1/256.
    draw->ringScale *= 0.975f * 256.0f;
    draw->hubScale *= 0.975f * 256.0f;
}

// The menus' camera: 33 degrees, the design screen filling the z = 0 plane.
console::Addr MenuProjection()
{
    Mtx* m = TakeMatrixSlot();
    if (!m)
        return 0;
    float persp[16], look[16], both[16];
    uint16_t norm = 0;
    MatPerspectiveF(persp, &norm, 33.0f, 4.0f / 3.0f, std::max(256.0f - g_MenuScreen.fade, 1.0f), 1024.0f,
                    1.0f);
    MatLookAtF(look, 160.0f, 120.0f, -406.0f, 160.0f, 120.0f, 0.0f, 0.0f, -1.0f, 0.0f);
    MatCatF(look, persp, both);
    MatF2L(both, m);
    return console::ToConsole(m);
}

void ClearLabelModels()
{
    for (MenuLabelModel& label : g_MenuScreen.labels) {
        if (label.handle)
            HandleFree(label.handle);
        label = {-1, 0, 0};
    }
}

// The label model of a packed entry from the cache, loaded in place of the
// one shown longest ago on a miss; null when the entry holds no model.
const MenuLabelModel* LabelModel(int32_t index)
{
    MenuLabelModel* labels = g_MenuScreen.labels;
    int32_t found = kMenuLabelModels - 1;
    for (int32_t i = 0; i < kMenuLabelModels; ++i)
        if (labels[i].index == index) {
            found = i;
            break;
        }
    MenuLabelModel entry = labels[found];
    if (entry.index != index) {
        if (entry.handle)
            HandleFree(entry.handle);
        entry = {index, 0, 0};
        const uint32_t size = PackedEntrySize(static_cast<uint32_t>(index));
        // mended: taken first fit, the cached models settled in the holes the
        // rings of earlier pages left and split the heap, until a page's
        // picture bank no longer fitted and the page showed no ring; the cache
        // now lives at the heap's top, out of the way of the pages' blocks.
        entry.handle = size ? HandleAllocHigh(size) : 0;
        void* block = entry.handle ? HandleToPointer(entry.handle) : nullptr;
        if (block && PackedEntryUnpack(static_cast<uint32_t>(index), block) &&
            RelocateDisplayListBank(block, size, static_cast<uint32_t>(index))) {
            // The bank's first word now holds its first list's address.
            uint32_t first;
            std::memcpy(&first, block, 4);
            entry.list = first;
        } else {
            DebugPrintf("menu label %d: no model\n", index);
        }
    }
    std::copy_backward(labels, labels + found, labels + found + 1);
    labels[0] = entry;
    return entry.list ? &labels[0] : nullptr;
}

// The floor under the ring and the floating label of the item.
void DrawMenuFloor()
{
    MenuScreenState& s = g_MenuScreen;
    if (s.backdropAlpha <= 0)
        return;
    s.labelDrawAlpha = static_cast<int32_t>(static_cast<float>(s.labelAlpha) * s.level *
                                            static_cast<float>(s.backdropAlpha) / 255.0f);
    if (const auto index = static_cast<int32_t>(Ask(kPageLabel)); index > 0)
        DrawLabelModel(index);
    DrawMenuFloorMesh(s.backdropAlpha, s.backdropTilt, s.backdropBrightness);
}

void DrawPageRing(int32_t player, const MenuRingDraw& placement)
{
    MenuScreenState& s = g_MenuScreen;
    MenuRingDraw draw = placement;
    draw.player = static_cast<uint32_t>(player);
    draw.perPlayer = s.perPlayer;
    draw.tint = 0xFFA08000u;
    Ask(kPageHubTint, reinterpret_cast<uintptr_t>(&draw.tint), player);
    draw.frameCount = g_FrontEndTick;
    draw.attractState = g_MenuState;
    draw.fade = static_cast<uint32_t>(s.fade);
    draw.exiting = s.exitToRace || g_BackToMenu;
    draw.hook = AskRing;
    DrawMenuRing(&s.current->ring, s.motion[player], draw);
}

// Items whose wanted picture changed since the ring was built show the new
// one.
void RepointChangedPictures(MenuPage* page)
{
    if (!page->ring.list)
        return;
    const int32_t count = std::min(page->count, static_cast<int32_t>(page->ring.itemCount));
    for (int32_t i = 0; i < count; ++i) {
        MenuItem& item = page->items[i];
        const uint32_t wanted = item.picture & 0xFF;
        if (((item.picture >> 8) & 0xFF) == wanted)
            continue;
        RepointMenuRingPicture(&page->ring, static_cast<uint32_t>(i), PagePicture(page, WantedPicture(item)));
        item.picture = (item.picture & ~0xFF00u) | wanted << 8;
    }
}

void StepLevel(int32_t player, bool* levelDone)
{
    if (*levelDone)
        return;
    *levelDone = true;
    MenuScreenState& s = g_MenuScreen;
    if (g_MenuState == kMenuFadingIn) {
        s.level += kLevelStep;
        if (s.level >= 1.0f) {
            s.level = 1.0f;
            g_MenuState = kMenuIdle;
            s.instantSwitch = 0;
        }
    } else if (g_MenuState == kMenuFadingOut) {
        s.level -= kLevelStep;
        if (s.level < 0.0f)
            SwitchMenuPage();
    }
    (void)player;
}

void EndAttract()
{
    g_MenuScreen.idle = 0;
    g_MenuState = kMenuIdle;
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
        AimRing(player, item, step);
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
    } else if ((pad.pressed & kConfirmButtons) && g_MenuState == kMenuIdle) {
        Ask(kPageConfirm, 0, player);
    } else if ((pad.pressed & kBackButtons) && g_MenuState == kMenuIdle) {
        Ask(kPageBack, 0, player);
    } else if (s.idle >= kAttractAfter && g_MenuState == kMenuIdle) {
        auto r = static_cast<int32_t>(Ask(kPageIdle, 0, player));
        if (r >= 0) {
            PostScreenMessage(console::ToConsole(kAttractMessage), 0);
            g_MenuState = r == 1 ? kMenuAttractAnyKey : r == 2 ? kMenuAttractSpin : kMenuAttract;
        }
    }
    if (s.exitTarget || FocusedPanel() != &MenuScreenPanel || s.pending)
        *input = 0;
}

void UpdatePlayer(int32_t player, int32_t* input, bool* levelDone)
{
    MenuScreenState& s = g_MenuScreen;
    MenuPadState& pad = Pads()[g_ActiveMenuPad & 3];
    MenuRingMotion& m = s.motion[player];
    const uint32_t state = g_MenuState;
    if (state == kMenuAttractTumble || state == kMenuAttractAnyKey) {
        m.tiltX = WrapDegrees(m.tiltX + 0.7f, 360.0f);
        m.tiltY = WrapDegrees(m.tiltY + 0.6f, 360.0f);
        m.angle = WrapDegrees(m.angle + 0.5f, 360.0f);
    }
    if (state == kMenuAttract || state == kMenuAttractTumble || state == kMenuAttractSpin) {
        m.flipX = WrapDegrees(m.flipX + 1.2f, 360.0f);
        m.flipY = WrapDegrees(m.flipY + 1.0f, 360.0f);
        m.flipZ = WrapDegrees(m.flipZ + 0.8f, 360.0f);
    }
    switch (state) {
    case kMenuIdle:
    case kMenuFadingIn:
        StepLevel(player, levelDone);
        Navigate(player, input);
        if (s.current)
            RunRingMotion(player);
        break;
    case kMenuFadingOut:
        StepLevel(player, levelDone);
        EaseRingHome(&m);
        break;
    case kMenuAttractAnyKey:
        if (*input && pad.pressed)
            EndAttract();
        break;
    default:
        if (*input && pad.pressed)
            EndAttract();
        else if (g_MenuState == kMenuAttract && s.idle >= kTumbleAfter)
            g_MenuState = kMenuAttractTumble;
        break;
    }
    if (pad.held)
        s.idle = 0;
    // The target and the angle turn together, so the ring does not unwind.
    MenuRingMotion& after = s.motion[player];
    while (after.target >= 360.0f) {
        after.target -= 360.0f;
        after.angle -= 360.0f;
    }
    while (after.target < 0.0f) {
        after.target += 360.0f;
        after.angle += 360.0f;
    }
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
            if (s.exitToRace) {
                InsertPanel(target, kPanelAboveRunning, 1);
                ClosePanel(CurrentPanel());
            } else {
                // still set, so that the fade takes the change this time
                SetFadeParams(0, 64, 3, 4, 0xFFFFFF);
                FadeToPanel(target, nullptr);
            }
            s.exitTarget = nullptr;
        }
    } else {
        s.fade -= std::min(s.fade * 0.05f + 0.1f, s.fade);
        if (s.fade <= 0.0f)
            g_BackToMenu = 0;
    }
    float clear = 255.0f - s.fade;
    // mended: the lines at the foot kept their brightness while the page
    // that posted them turned away, so a help line stood alone on the screen
    // that came next (black while a cut-scene comes in); they fade out with
    // the leaving page.
    const float leaving = g_MenuState == kMenuFadingOut ? std::clamp(s.level, 0.0f, 1.0f) : 1.0f;
    g_MessageLevel = static_cast<uint32_t>(clear * clear / 255.0f * leaving);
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
    MenuBackdropWish wanted = {255, 0.0f, 1.0f};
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

// A page's log line names its banner's text id; a page whose banner is a
// text of its own (the name entry's) has no id to name.
void LogPageShown(const MenuPage& page)
{
    if (page.title < 0x10000)
        DebugPrintf("menu page %u\n", static_cast<uint32_t>(page.title));
    else
        DebugPrintf("menu page with a title of its own\n");
}

int32_t TitleWidth(uintptr_t title)
{
    const uint16_t* text = title ? GetText(title) : nullptr;
    if (!text)
        return 0;
    SetTextSize(16);
    return TextWidth(text) + 32;
}

// No title shown and none fading: the next page's title comes in from an
// empty banner.
void ResetMenuTitle()
{
    MenuScreenState& s = g_MenuScreen;
    s.title = 0;
    s.titleAlpha = 0;
    s.oldTitle = 0;
    s.oldTitleAlpha = 0;
    s.bannerTarget = 0;
    s.bannerWidth = 0;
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
    // reading: the text alpha reaches the glyphs through the environment
    // colour, which preset 11 makes their alpha and preset 5 weighs their
    // colour by (a glyph quad's own alpha is always opaque). The title's
    // glyphs are drawn before its presets go off, under its own matrix:
    // left for EndText, both titles came under the last matrix loaded with
    // neither's presets.
    SetTextFade(dl, static_cast<uint32_t>(alpha * a / 255));
    PrintText(dl, "rs", 0, 0, 320, 240, text);
    ClearTextFade(dl);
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
    // The titles' fades leave their alpha in the environment colour; what
    // is drawn after them finds it opaque white, as the ring leaves it.
    AppendGbi(dl, dl::SetEnvColor(0xFFFFFFFF));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
    if (s.bannerWidth > 0) {
        const auto alpha = static_cast<uint32_t>(a / 2);
        const uint32_t colour = alpha << 24 | 0xFFFFFFu;
        // mended: the batch emits no texture for the bar and the last
        // glyph's stayed bound: the bar took its corner texel, and where
        // that was blank the colour key dropped the whole bar.
        AppendGbi(dl, dl::NoTexture(true));
        SetQuadBatchState(dl, 0, 0, 0, 0, 0, 0);
        // reading: the bar's alpha shows only under the constant-alpha
        // preset, as the glyph shadows' does; under the text's opaque
        // render mode it was pure white.
        BeginTranslucentQuads(dl, alpha);
        BatchQuad(dl, 1, 36, static_cast<int16_t>(s.bannerWidth), 3, 0, 0, 0, colour, colour, colour, colour);
        EndTranslucentQuads(dl);
        AppendGbi(dl, dl::NoTexture(false));
    }
}

}  // namespace

MenuRingPicture PagePicture(const MenuPage* page, int32_t picture)
{
    const uint16_t bank = page->handles[0];
    if (!bank || picture < 0)
        return MenuRingPicture{};
    return MenuRingPictureFromBank(static_cast<const uint8_t*>(HandleToPointer(bank)), HandleSize(bank),
                                   static_cast<uint32_t>(picture));
}

void DestroyMenuPage(MenuPage* page)
{
    if (!page)
        return;
    DismissScreenMessages(0, MessageTag(page), 0);
    SendMenuPage(Pads(), page, kPageDestroy, 0, -1);
    FreeMenuRing(&page->ring);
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
    // The leaving page's lines have faded out with it (UpdateScreenFade) and
    // go now rather than when it is destroyed, some draws into the next page,
    // so that the next page's line comes alone and at once.
    DismissScreenMessages(0, MessageTag(s.current), 1);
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
        g_MenuState = kMenuFadingIn;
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
    LogPageShown(*s.current);
    if (s.instantSwitch) {
        g_MenuState = kMenuIdle;
        s.level = 1.0f;
        s.instantSwitch = 0;
    }
}

// The label turns slowly and comes forward as it fades in.
void DrawLabelModel(int32_t index)
{
    const MenuLabelModel* label = LabelModel(index);
    Mtx* m = label ? TakeMatrixSlot() : nullptr;
    if (!m)
        return;
    const int32_t alpha = std::clamp(g_MenuScreen.labelDrawAlpha, 0, 255);
    const float e = std::pow((255.0f - static_cast<float>(alpha)) / 255.0f, 2.0f);
    const auto n = static_cast<float>(g_FrontEndTick);
    MatPosition(m, std::sin(n / 90.0f) * 10.0f + 180.0f, n, std::cos(n / 60.0f) * 10.0f, 0.09f,
                310.0f - 30.0f * e, 20.0f + 20.0f * e, 256.0f + 120.0f * e);
    AppendGbi(dl::Matrix(console::ToConsole(m), kMtxLoad));
    if (alpha < 255)
        AppendGbi(dl::RenderPreset(kPresetConstantAlpha, static_cast<uint32_t>(alpha)));
    // A label's textures lie in the screen's texture bank.
    if (const uint32_t textures = MenuTextureBankAddress())
        AppendGbi(dl::Segment(kMenuTextureSegment, textures));
    AppendGbi(dl::Call(label->list));
    RestoreMenuTextureState();
    AppendGbi(dl::RenderPreset(kPresetOpaque, 1));
}

void SetMenuCursor(int32_t player, int32_t item)
{
    MenuScreenState& s = g_MenuScreen;
    if (!s.current || player < 0 || player >= kMenuPagePlayers)
        return;
    s.current->cursor[player] = item;
    SoundPlay(kSoundCursorMove, 1.0f, 0x10000, 64, 0);
    s.turnDirection[player] = -1;
    AimRing(player, item, -1);
}

void MenuScreenEnter()
{
    MenuScreenState& s = g_MenuScreen;
    // What the pages take from the arena (the cut-scenes' scene blocks) is
    // given back when the screen leaves. The screen leaves before the panel
    // that follows it is created (a fade closes it first), or, towards a
    // race, before anything of the race is set up.
    if (s.fullScreen) {
        ArenaMark();
        MenuSceneLoad(kMenuSceneEntry);
        // Created at once: the first page posts its lines on its creation,
        // below, and a later creation would empty the queue again.
        if (!IsPanelOpen(&g_ScreenMessageModule))
            OpenPanel(&g_ScreenMessageModule);
    }
    ResetMenuTitle();
    s.backdropAlpha = 0;
    s.backdropTilt = 0.0f;
    s.backdropBrightness = 1.0f;
    MenuFloorLoad();
    g_MenuScreenPanel = &MenuScreenPanel;
    for (int p = 0; p < kMenuPagePlayers; ++p) {
        s.motion[p] = MenuRingMotion{};
        s.spin[p] = 0.0f;
    }
    if (s.current) {
        BuildPageRing(s.current);
        LogPageShown(*s.current);
    }
    g_MenuState = kMenuIdle;
    s.level = 1.0f;
    s.exitTarget = nullptr;
    s.retiringCount = 0;
    s.exitToRace = 0;
    for (MenuLabelModel& label : s.labels)
        label = {-1, 0, 0};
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
    ClearLabelModels();
    MenuFloorRelease();
    if (s.fullScreen) {
        MenuSceneRelease();
        ArenaRelease();
    }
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
    if (s.pending && g_MenuState != kMenuFadingIn && g_MenuState != kMenuFadingOut) {
        s.style = s.styleCounter;
        s.mirror = s.direction;
        s.styleCounter = (s.styleCounter + 1) & 3;
        g_MenuState = kMenuFadingOut;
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
    if (s.fullScreen)
        MenuSceneUpdate();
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
    if (s.fullScreen && !Ask(kPageNoScene))
        MenuSceneDraw();
    Ask(kPageDraw);
    if (s.current != &BikeSelectPage)
        RepointChangedPictures(s.current);
    MenuRingDraw placement{};
    TransitionValues(&placement);
    bool lateTitle = s.current == &ResultsPage || s.current == &TournamentResultsPage;
    if (!lateTitle)
        DrawMenuTitleBar(0);
    placement.projection = MenuProjection();
    if (placement.projection) {
        AppendGbi(dl::Matrix(placement.projection, kMtxProjection | kMtxLoad));
        // The ring's alpha (its whitening) must not come from an environment
        // colour something else left (a scene's emitter leaves it opaque
        // white, frames before), and what is drawn after the ring (the
        // message lines) is shown opaque as before.
        AppendGbi(dl::SetEnvColor(0));
        DrawMenuFloor();
        if (!Ask(kPagePerPlayer)) {
            DrawPageRing(0, placement);
        } else {
            for (int32_t p = 0; p < kMenuPagePlayers; ++p)
                if (Ask(kPagePerPlayer, 0, p)) {
                    DrawPageRing(p, placement);
                    AppendGbi(dl::Matrix(placement.projection, kMtxProjection | kMtxLoad));
                }
        }
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::SetEnvColor(0xFFFFFFFF));
        AppendGbi(dl::Matrix(console::ToConsole(&g_FrontEndOrtho), kMtxProjection | kMtxLoad));
        AppendGbi(dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
    }
    if (lateTitle)
        DrawMenuTitleBar(1);
    if (s.current == &BikeSelectPage && s.fade >= 128.0f)
        DrawFadeOverlay(static_cast<int32_t>((s.fade - 128.0f) * 2.0f), 0, 0, 0);
    for (uint32_t i = 0; i < s.retiringCount; ++i)
        ++s.retiringAge[i];
}
