/*
 * Drives one menu page through its messages and binds one profile's controls through a four-value
 * state in g_KeyBindingState. Confirming a control item sets -1; updates wait for Return's
 * release, move to 1 and poll the input layer each update. A binding returns the state to 0;
 * Escape sets -2, which returns to 0 once Escape is up. OpenKeyRedefinition must store the profile
 * before the page opens, since renaming and matching read g_KeyProfile, and a null profile or
 * service is skipped.
 */
#include "frontend/key_redefine_page.h"

#include <cstdio>

#include "console/debug_print.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/bike_select.h"
#include "frontend/frontend_flags.h"
#include "frontend/game_data.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_page_handlers.h"
#include "frontend/menu_screen.h"
#include "frontend/message_box.h"
#include "frontend/name_entry.h"
#include "present/text/screen_messages.h"
#include "sound/sound_calls.h"

KeyBindingServices g_KeyBindingServices;
int32_t g_KeyBindingState;

namespace {

constexpr int32_t kItems = 14;
constexpr int32_t kRenameItem = 0;
constexpr int32_t kDefaultsItem = 12;
constexpr int32_t kBackItem = 13;
constexpr uint32_t kListeningBox = 100;
constexpr uint32_t kListeningColour = 0xFFFFFF;
// The button icons the page's on-screen help shows, held while it is open.
constexpr uint32_t kPageResource = 114;
constexpr uint32_t kProfileNameTitle = 208;

struct KeyItem {
    uint16_t title;
    uint16_t help;
    int8_t mask;  // the profile's button mask, -1 for the other items
};
constexpr KeyItem kKeyItems[kItems] = {
    {52, 40, -1}, {15, 37, 0}, {21, 38, 4}, {62, 45, 1}, {53, 41, 5},  {69, 42, 6}, {70, 44, 7},
    {30, 39, 8},  {23, 47, 3}, {22, 46, 2}, {24, 48, 9}, {25, 49, 10}, {0, 43, -1}, {56, 205, -1},
};

MenuItem g_KeyMenuItems[kItems];
ProfileRecord* g_KeyProfile;
uint16_t g_PageResource;

uint32_t HelpTag(MenuPage* page)
{
    // The page's address, cut to 32 bits, tags its help message.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page));
}

int32_t ItemOf(const MenuPage* page, int32_t player)
{
    // A negative player reads player 0's cursor and others are masked to 0..3; a cursor outside
    // the items falls back to Back.
    const int32_t item = page->cursor[player < 0 ? 0 : player & 3];
    return item >= 0 && item < kItems ? item : kBackItem;
}

void SetState(int32_t state)
{
    g_KeyBindingState = state;
    // Keeps g_KeyRedefineActive true exactly while the state is not idle.
    g_KeyRedefineActive = state != 0;
}

void Nudge()
{
    g_MenuScreen.turnDirection[0] = 1;
}

void Listen(MenuPage* page)
{
    // Always player 0's cursor, whichever pad is polled.
    const int32_t item = ItemOf(page, 0);
    const int8_t maskIndex = kKeyItems[item].mask;
    HoldMessageBox(kListeningBox, kListeningColour);
    DebugPrintf("polling..\n");
    const uint32_t mask =
        g_KeyProfile && maskIndex >= 0 ? g_KeyProfile->controlMasks[static_cast<int32_t>(maskIndex)] : 0;
    // The input layer tests Escape first and never binds a mask of 0, so
    // an unbindable control listens until Escape.
    int result = 2;
    // Without a match service the result stays 2, so the state stays at listening.
    if (g_KeyBindingServices.match)
        result = g_KeyBindingServices.match(static_cast<int>(g_ActiveMenuPad & 3), mask);
    // Results 2 and 3 keep state 1, so the next update polls again and holds the box once more.
    if (result == kKeyMatchBound) {
        SetState(0);
        Nudge();
        CloseMessageBox();
        SoundPlay(25, 1.0f, 0x10000, 64, 0);
        g_UnsavedChanges = 1;
    } else if (result == kKeyMatchCancelled) {
        SetState(-2);
    }
}

void Update(MenuPage* page)
{
    const KeyBindingServices& k = g_KeyBindingServices;
    switch (g_KeyBindingState) {
    case 1:
        Listen(page);
        break;
    case -1:
        // A missing release test counts as released, so listening starts on the next update.
        if (!k.returnUp || k.returnUp()) {
            DebugPrintf("got return up.\n");
            SetState(1);
        }
        break;
    case -2:
        if (!k.escapeUp || k.escapeUp()) {
            SetState(0);
            CloseMessageBox();
        }
        break;
    default: {
        const int32_t item = ItemOf(page, 0);
        // While idle, the eleven control items post one help message and every other item another.
        PostScreenMessage(item >= 1 && item <= 11 ? 139 : 150, HelpTag(page));
        break;
    }
    }
}

// A renamed profile: an empty or all-blank name becomes "Player" and the
// controller's number, as the defaults name it.
void ProfileNameDone(int32_t accepted, void* context)
{
    auto* profile = static_cast<ProfileRecord*>(context);
    if (!accepted || !profile)
        return;
    bool blank = true;
    // The scan stops at the first zero or the array's end, so an empty name counts as blank too: a
    // profile on port 1 becomes Player2.
    for (size_t i = 0; i < sizeof(profile->name) && profile->name[i]; ++i)
        blank = blank && profile->name[i] == ' ';
    if (blank)
        std::snprintf(profile->name, sizeof(profile->name), "Player%d", (profile->controllerPort & 3) + 1);
    profile->wordA = 1;
    g_UnsavedChanges = 1;
}

void BackToBikes()
{
    OpenMenuPage(&BikeSelectPage, 1);
}

}  // namespace

void OpenKeyRedefinition(ProfileRecord* profile)
{
    g_KeyProfile = profile;
    OpenMenuPage(&BikeSelectMorePage, 0);
}

uint32_t KeyRedefinePage(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    switch (message) {
    case kPageCreate:
        for (int32_t i = 0; i < kItems; ++i)
            g_KeyMenuItems[i] = {i, static_cast<uint32_t>(i)};
        page->items = g_KeyMenuItems;
        page->count = kItems;
        page->cursor[0] = kBackItem;
        SetState(0);
        // A failed load leaves 0, which destroy then skips.
        g_PageResource = PackedEntryLoad(kPageResource);
        return 0;
    case kPageDestroy:
        // A box is open in every non-idle state, so leaving mid-binding closes it; store runs
        // whatever the state.
        if (g_KeyBindingState != 0)
            CloseMessageBox();
        SetState(0);
        if (g_KeyBindingServices.store)
            g_KeyBindingServices.store();
        if (g_PageResource)
            HandleFree(g_PageResource);
        g_PageResource = 0;
        return 0;
    case kPageUpdate:
        Update(page);
        return 0;
    case kPageLabel:
        // The label follows player 0's item, the help the asking player's.
        return kKeyItems[ItemOf(page, 0)].title;
    case kPageHelp:
        PrintHelpText(kKeyItems[ItemOf(page, player)].help);
        return 0;
    case kPageLayout:
        WidenLayout(arg, 1.4f, 1.0f, 4.0f, 4.0f);
        return 0;
    case kPageInput:
        // While a binding is being taken the pad belongs to the platform's
        // input layer: nothing moves the cursor.
        return g_KeyBindingState != 0;
    case kPageConfirm: {
        // While a binding runs, confirm does nothing and plays no sound.
        if (g_KeyBindingState != 0)
            return 0;
        SoundPlay(25, 1.0f, 0x10000, 64, 0);
        const int32_t item = ItemOf(page, player);
        if (item == kBackItem) {
            BackToBikes();
        } else if (item == kRenameItem) {
            // The length limit leaves room for the terminator.
            if (g_KeyProfile)
                OpenNameEntry(kProfileNameTitle, sizeof(g_KeyProfile->name) - 1, g_KeyProfile->name,
                              g_KeyProfile, ProfileNameDone, nullptr);
        } else if (item == kDefaultsItem) {
            if (g_KeyBindingServices.setDefaults)
                g_KeyBindingServices.setDefaults();
            // Marked unsaved even when the platform has no defaults service.
            g_UnsavedChanges = 1;
            Nudge();
        } else {
            // Binding begins by waiting for Return's release; Update then moves to listening.
            SetState(-1);
        }
        return 0;
    }
    case kPageBack:
        // Back is ignored while a binding runs.
        if (g_KeyBindingState == 0)
            BackToBikes();
        return 0;
    default:
        return 0;
    }
}
