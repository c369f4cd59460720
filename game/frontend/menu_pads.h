// Menu input: the console pads turned into the records every panel reads.
//
// Menus never read the pads themselves. Once per run of the focused panel
// the panel stack calls ReadMenuPads, which dead-zones the sticks, folds them
// into four direction bits beside the buttons, and derives the newly pressed
// bits and an auto-repeat word for held buttons. The four records are the
// context argument of every panel callback.
#pragma once

#include <cstdint>

struct MenuPadState {
    int32_t present;      // +0 1 when the pad is connected
    int32_t vertical;     // +4 stick, positive down, dead-zoned
    int32_t horizontal;   // +8 stick, positive right, dead-zoned
    uint32_t held;        // +12 buttons and stick direction bits
    uint32_t pressed;     // +16 bits of held new since the previous read
    uint32_t repeat;      // +20 held on a press and on each auto-repeat
    uint32_t previous;    // +24 held of the previous read
    int32_t repeatTimer;  // +28 reads until the next auto-repeat
    int32_t stickLock;    // +32 reads during which new stick directions are not pressed
};
static_assert(sizeof(MenuPadState) == 36);

inline constexpr int kMenuPads = 4;

// Stick direction bits of held: the direction-pad bits shifted left by 8.
inline constexpr uint32_t kMenuStickRight = 0x10000;
inline constexpr uint32_t kMenuStickLeft = 0x20000;
inline constexpr uint32_t kMenuStickDown = 0x40000;
inline constexpr uint32_t kMenuStickUp = 0x80000;
inline constexpr uint32_t kMenuStickBits = 0xF0000;

extern MenuPadState g_MenuPadStates[kMenuPads];
// The pad whose input alone drives the menus, or -1 for any pad.
extern int32_t g_MenuPadOwner;
// The pad chosen by the last read.
extern uint32_t g_ActiveMenuPad;
// 1.0 normally; pages that want faster repeat set 0.5 while open.
extern float g_MenuRepeatScale;
// Per pad, 1 when it held START at the fourth read after start.
extern uint8_t g_StartHeldAtBoot[kMenuPads];
// Calls of ReadMenuPads since start.
extern uint32_t g_MenuPadReads;

void ReadMenuPads();
