// The key redefinition page: one player binds a key or joystick input to each
// of the eleven game controls of his profile, renames the profile or restores
// the default keys. Opened from the bike selection with R; only the pad of
// the player who opened it drives it.
#pragma once

#include <cstdint>

#include "frontend/game_data.h"
#include "frontend/menu_page.h"

// What the page needs from the platform's input layer, filled in by the
// program at start-up; a null entry means the platform cannot do it.
struct KeyBindingServices {
    // 1 bound, 2 nothing yet, 3 the mask has no entry, 4 Escape held.
    int (*match)(int controller, uint32_t mask);
    int (*returnUp)();
    int (*escapeUp)();
    void (*setDefaults)();
    void (*store)();
};
extern KeyBindingServices g_KeyBindingServices;

inline constexpr int kKeyMatchBound = 1;
inline constexpr int kKeyMatchCancelled = 4;

// 0 idle, -1 waiting for Return's release, 1 listening, -2 waiting for
// Escape's release.
extern int32_t g_KeyBindingState;

void OpenKeyRedefinition(ProfileRecord* profile);
uint32_t KeyRedefinePage(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player);
