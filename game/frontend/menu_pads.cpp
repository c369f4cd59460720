#include "frontend/menu_pads.h"
#include "race/game_manager.h"

#include <cstdlib>

#include "console/os/cont_pad.h"

MenuPadState g_MenuPadStates[kMenuPads];
int32_t g_MenuPadOwner = -1;
uint32_t g_ActiveMenuPad;
float g_MenuRepeatScale = 1.0f;
uint8_t g_StartHeldAtBoot[kMenuPads];
uint32_t g_MenuPadReads;

namespace {

constexpr int32_t kDeadZone = 24;
constexpr int32_t kFirstRepeatReads = 25;
constexpr float kRepeatReads = 10.0f;
constexpr float kStickLockReads = 15.0f;
constexpr uint32_t kStartReadCount = 4;

// The menus measure the stick on a scale where 160 reads as 256.
int32_t ScaleStick(int32_t value)
{
    int32_t scaled = value * 256 / 160;
    return std::abs(scaled) < kDeadZone ? 0 : scaled;
}

uint32_t StickBits(int32_t horizontal, int32_t vertical)
{
    uint32_t bits = 0;
    if (horizontal < -(std::abs(vertical) / 2)) {
        bits |= kMenuStickLeft;
    } else if (horizontal > std::abs(vertical) / 2) {
        bits |= kMenuStickRight;
    }
    if (vertical < -(std::abs(horizontal) / 2)) {
        bits |= kMenuStickUp;
    } else if (vertical > std::abs(horizontal) / 2) {
        bits |= kMenuStickDown;
    }
    return bits;
}

void ReadOnePad(MenuPadState& state, const OSContPad& pad)
{
    if (pad.error != 0) {
        state.present = 0;
        state.held = 0;
        state.horizontal = 0;
        state.vertical = 0;
    } else {
        state.present = 1;
        state.held = pad.button;
        state.vertical = ScaleStick(-pad.stickY);
        state.horizontal = ScaleStick(pad.stickX);
    }
    state.held |= StickBits(state.horizontal, state.vertical);

    const bool fromNothing = state.previous == 0;
    state.pressed = state.held & ~state.previous;
    state.previous = state.held;

    // A stick swings through neighbouring directions on its way; the lock
    // keeps one push from moving the focus several times.
    if (state.stickLock > 0) {
        state.pressed &= ~kMenuStickBits;
        state.stickLock--;
    } else if ((state.pressed & kMenuStickBits) != 0) {
        state.stickLock = static_cast<int32_t>(kStickLockReads * g_MenuRepeatScale);
    }

    // mended: a stick pushed again from centre while the lock runs has its
    // press held back, and the repeat timer, left at 0 by the release, then
    // repeated it at once and every 10 reads: a quick second tap moved a
    // menu two or more items. Such a push starts the first delay as a press.
    if (state.pressed != 0 || (fromNothing && state.held != 0)) {
        state.repeat = state.held;
        state.repeatTimer = kFirstRepeatReads;
    } else if (state.held != 0) {
        state.repeatTimer--;
        if (state.repeatTimer <= 0) {
            state.repeat = state.held;
            state.repeatTimer = static_cast<int32_t>(kRepeatReads * g_MenuRepeatScale);
        } else {
            state.repeat = 0;
        }
    } else {
        state.repeat = 0;
        state.repeatTimer = 0;
    }
}

uint32_t PickActivePad()
{
    if (g_MenuPadOwner >= 0) {
        return static_cast<uint32_t>(g_MenuPadOwner);
    }
    for (uint32_t pad = 0; pad < kMenuPads; pad++) {
        if (g_MenuPadStates[pad].held != 0) {
            return pad;
        }
    }
    return 0;
}

}  // namespace

void ReadMenuPads()
{
    for (int pad = 0; pad < kMenuPads; pad++) {
        ReadOnePad(g_MenuPadStates[pad], g_PlayerPads[pad]);
    }
    g_ActiveMenuPad = PickActivePad();

    g_MenuPadReads++;
    if (g_MenuPadReads == kStartReadCount) {
        for (int pad = 0; pad < kMenuPads; pad++) {
            g_StartHeldAtBoot[pad] = (g_MenuPadStates[pad].held & kPadStart) != 0 ? 1 : 0;
        }
    }
}
