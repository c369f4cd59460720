// Device states to console pads, once per main-loop pass.
//
// Each of a controller's 14 button mappings is applied source by source
// (keyboard, joystick button, hat, axis used as a button); each present source
// sets or clears the button, so the last one decides, and an unassigned
// mapping leaves its button as it was. Sticks move by steps while a key (or a
// joystick button or hat) pushes them and fall back towards the centre when
// nothing does; a joystick axis sets its stick outright.
#include "pc/pc_input.h"
#include "console/debug_print.h"
#include "frontend/frontend_flags.h"
#include "pc/main_globals.h"
#include "pc/pc_input_internal.h"
#include "pc/test_human.h"
#include "race/game_manager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStickLimit = 70.0;
constexpr double kAxisButtonThreshold = 63.0;

const DIJOYSTATE2& CurrentState(const JoystickRecord& joystick)
{
    return joystick.state[g_PcInput.joyIndex];
}

void ApplyMapping(uint16_t& buttons, const PadButtonMap& mapping, const uint8_t* keys)
{
    InputCode code = mapping.code;
    uint16_t mask = static_cast<uint16_t>(mapping.mask);
    auto set = [&](bool active) {
        if (active)
            buttons |= mask;
        else
            buttons &= static_cast<uint16_t>(~mask);
    };
    if (code & kCodeKeyboard)
        set(KeyDown(keys, CodeKey(code)));
    if (!(code & kCodeJoystick))
        return;
    // mended: a joystick marked unusable is ignored by every source, not only by the stick.
    const JoystickRecord* joystick = UsableJoystick(code);
    if (!joystick)
        return;
    const DIJOYSTATE2& state = CurrentState(*joystick);
    if (code & kCodeButton)
        set(state.rgbButtons[CodeButton(code)] & 0x80);
    if (code & kCodeHat)
        set(HatDirections(state.rgdwPOV[CodeHat(code)]) == CodeHatDirections(code));
    if ((code & kCodeAxis) && g_PcInput.joyDataRead) {
        double a = JoystickAxisValue(*joystick, CodeAxis(code));
        bool positive = code & kCodeAxisPositive;
        if (std::fabs(std::trunc(a)) <= kAxisButtonThreshold)
            set(false);
        else if ((a > 0 && positive) || (a < 0 && !positive))
            set(true);
    }
}

// Adds what one stick code pushes: keys to `keyPush`, joystick sources to
// `joyPush`; a joystick axis makes the stick absolute.
void PushStick(InputCode code, int sign, const uint8_t* keys, double& stick, double& keyPush, double& joyPush)
{
    if ((code & kCodeKeyboard) && KeyDown(keys, CodeKey(code)))
        keyPush += sign * g_KeyStickStep;
    if (!(code & kCodeJoystick))
        return;
    const JoystickRecord* joystick = UsableJoystick(code);
    if (!joystick)
        return;
    const DIJOYSTATE2& state = CurrentState(*joystick);
    if ((code & kCodeButton) && (state.rgbButtons[CodeButton(code)] & 0x80))
        joyPush += sign * g_KeyStickStep;
    if ((code & kCodeHat) && HatDirections(state.rgdwPOV[CodeHat(code)]) == CodeHatDirections(code))
        joyPush += sign * g_KeyStickStep;
    if (code & kCodeAxis) {
        joyPush += sign * JoystickAxisValue(*joystick, CodeAxis(code));
        if (joyPush != 0.0)
            stick = 0.0;
    }
}

int8_t StepStick(int8_t current, InputCode negative, InputCode positive, const uint8_t* keys)
{
    double stick = current;
    double keyPush = 0.0;
    double joyPush = 0.0;
    PushStick(negative, -1, keys, stick, keyPush, joyPush);
    PushStick(positive, 1, keys, stick, keyPush, joyPush);
    if (keyPush == 0.0 && joyPush == 0.0) {
        double centre = g_KeyStickCentreStep;
        stick = stick > 0.0 ? std::max(0.0, stick - centre) : std::min(0.0, stick + centre);
    } else {
        stick += joyPush + keyPush;
    }
    stick = std::clamp(stick, -kStickLimit, kStickLimit);
    if (g_KeyRedefineActive)
        stick = 0.0;
    return static_cast<int8_t>(std::trunc(stick));
}

// The menus read a stick within this of centre as centred.
constexpr int kMenuStickCentre = 14;

int StickSide(int8_t stick)
{
    return stick > kMenuStickCentre ? 1 : stick < -kMenuStickCentre ? -1 : 0;
}

// Whether two pad states read differently in a menu: a button, or a stick
// leaving or reaching its centre or turning over.
bool ReadsOtherwise(const OSContPad& a, const OSContPad& b)
{
    return a.button != b.button || StickSide(a.stickX) != StickSide(b.stickX) ||
           StickSide(a.stickY) != StickSide(b.stickY);
}

}  // namespace

InputTables ChooseInputTables(uint32_t inputMode)
{
    if (inputMode != 0) {
        const PadButtonTable* buttons = kMenuButtonMaps;
        if (g_TextEntryKeys)
            buttons = kTextEntryButtonMaps;
        if (g_CutsceneKeys)
            buttons = kCutsceneButtonMaps;
        return {buttons, kArrowAnalogueCodes};
    }
    if (g_TextEntryKeys)
        return {kTextEntryButtonMaps, kArrowAnalogueCodes};
    return {g_PadButtonMaps, g_PadAnalogueCodes};
}

void ReadPCInput(OSContPad* pads, uint32_t inputMode)
{
    PcInputState& s = g_PcInput;
    if (inputMode != s.previousMode) {
        DebugPrintf("clearing buttons.\n");
        // Pads 3 and 4 keep theirs: their own maps drive them in every mode.
        for (int c = 0; c < 2; ++c)
            pads[c].button = 0;
    }
    s.previousMode = inputMode;
    // mended: a key pressed and let go between two of the menus' reads was
    // lost, so a short tap moved a menu only on some passes, and so was a
    // release and a new press (a quick second tap). In the menus a state that
    // reads otherwise than the one the last tick took is held, while the
    // devices' state reads otherwise again, until a tick has taken it.
    const bool taken = g_PlayerPadCopies != s.padCopiesSeen;
    s.padCopiesSeen = g_PlayerPadCopies;
    OSContPad before[kNumControllers];
    std::copy(pads, pads + kNumControllers, before);
    if (taken)
        std::copy(pads, pads + kNumControllers, s.padsTaken);

    InputTables tables = ChooseInputTables(inputMode);
    if (!ReadInputDevices()) {
        DebugPrintf("ReadPCInput(): unable to get input data\n");
        return;
    }
    TestHumanPass(g_PcInput.keys[g_PcInput.keyIndex], tables.buttons == g_PadButtonMaps);
    const uint8_t* keys = CurrentKeys();
    for (int c = 0; c < kNumControllers; ++c) {
        OSContPad& pad = pads[c];
        // reading: the fixed menu, text-entry and cut-scene tables are the
        // first controller's, "the others unassigned", yet the menus have
        // pages where the second to fourth players join, confirm and type
        // their names with their own pads; the others keep their own mappings
        // in those modes.
        const PadButtonTable& buttons = c == 0 ? tables.buttons[c] : g_PadButtonMaps[c];
        for (const PadButtonMap& mapping : buttons.entries)
            if (mapping.code)
                ApplyMapping(pad.button, mapping, keys);
        const InputCode* sticks = c == 0 ? tables.sticks[c] : g_PadAnalogueCodes[c];
        // mended: the held state was also where the stick moved on from, so
        // while no tick came a released stick stayed up and fell by one pass's
        // step a tick; at a fast pass rate it took a quarter of a second to
        // come back to centre, and a quick second tap, still "held", moved
        // nothing. The stick moves on from where the keys had brought it.
        int8_t(&live)[2] = s.liveSticks[c];
        if (!s.sticksHeld[c]) {
            live[0] = pad.stickX;
            live[1] = pad.stickY;
        }
        live[0] = StepStick(live[0], sticks[kStickXNegative], sticks[kStickXPositive], keys);
        live[1] = StepStick(live[1], sticks[kStickYNegative], sticks[kStickYPositive], keys);
        pad.stickX = live[0];
        pad.stickY = live[1];
        if (inputMode != 0 && !taken && ReadsOtherwise(before[c], s.padsTaken[c]) &&
            ReadsOtherwise(pad, before[c])) {
            pad.button = before[c].button;
            pad.stickX = before[c].stickX;
            pad.stickY = before[c].stickY;
        }
        s.sticksHeld[c] = pad.stickX != live[0] || pad.stickY != live[1];
    }
}
