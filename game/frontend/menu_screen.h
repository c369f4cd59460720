// The menu screen: the panel every menu page is shown on. It owns the
// current page and the change to the next one (a fade out, a switch, a fade
// in with one of four 3D transitions), the cursors, the idle attract states,
// the title banner, the floating label and the screen's own fade when
// another panel takes over.
#pragma once

#include <cstdint>

#include "frontend/menu_page.h"
#include "frontend/panels.h"

inline constexpr int kMenuHistory = 8;
inline constexpr int kMenuRetiring = 12;

// g_MenuState values.
enum MenuScreenMode : int32_t {
    kMenuIdle = 0,
    kMenuFadingIn = 1,   // the cursor moves; confirm and back wait
    kMenuFadingOut = 2,  // toward the pending page, no input
    kMenuAttract = 3,
    kMenuAttractTumble = 4,
    kMenuAttractAnyKey = 5,
    kMenuAttractSpin = 6,
};

// One label model of the cache: its packed entry (-1: none), its block and
// the address of the display list it starts with (0: none).
inline constexpr int kMenuLabelModels = 8;
struct MenuLabelModel {
    int32_t index;
    uint16_t handle;
    uint32_t list;
};

struct MenuScreenState {
    uint32_t fullScreen;  // opened from outside the menus: the screen owns the backdrop
    uint32_t instantSwitch;
    MenuPage* current;
    MenuPage* pending;
    MenuPage* previous;
    MenuPage* history[kMenuHistory];  // newest first
    MenuPage* retiring[kMenuRetiring];
    int32_t retiringAge[kMenuRetiring];  // draws since the page left
    uint32_t retiringCount;
    uint32_t direction;  // back of the last OpenMenuPage
    uint32_t mirror;
    uint32_t style;
    uint32_t styleCounter;
    float level;  // L: 1 = page fully shown
    float fade;   // F: 255 = faded out
    uint32_t idle;
    int32_t backdropAlpha;
    float backdropTilt;
    float backdropBrightness;
    uintptr_t title;
    int32_t titleAlpha;
    uintptr_t oldTitle;
    int32_t oldTitleAlpha;
    int32_t bannerTarget;
    int32_t bannerWidth;
    uint32_t slideDirection;
    int32_t labelAlpha;
    int32_t labelDrawAlpha;
    int32_t turnDirection[kMenuPagePlayers];
    uint32_t pointerItem[kMenuPagePlayers];  // the item shown on the hub
    MenuRingMotion motion[kMenuPagePlayers];
    float spin[kMenuPagePlayers];  // whole ring turns, kept across pages
    uint32_t perPlayer;
    const PanelDescriptor* exitTarget;
    uint32_t exitToRace;
    // The label models, most recently shown first.
    MenuLabelModel labels[kMenuLabelModels];
};

extern MenuScreenState g_MenuScreen;
// The item whose label is shown.
extern uint32_t g_MenuLabelIndex;

extern const PanelDescriptor MenuScreenPanel;

void MenuScreenEnter();
void MenuScreenLeave();
void MenuScreenUpdate();
void MenuScreenDraw();
// Performs the pending page change.
void SwitchMenuPage();
void DestroyMenuPage(MenuPage* page);
// Moves a player's cursor as the tournament roster does.
void SetMenuCursor(int32_t player, int32_t item);
// Draws the label model of packed entry `index` at the top right, loading it
// into the screen's cache (eight models, the one shown longest ago making
// room); an entry without a model draws nothing.
void DrawLabelModel(int32_t index);
// Picture `picture` of the page's loaded bank; none when the bank is not
// loaded or the number is negative.
MenuRingPicture PagePicture(const MenuPage* page, int32_t picture);
