// What the key-redefinition screen calls: rebinding one pad button to the
// input now held, the key-release tests and the reset to defaults.
#include "console/debug_print.h"
#include "pc/pc_input.h"
#include "pc/pc_input_internal.h"

#include <cstring>

namespace {

bool IsArrowKey(uint32_t key)
{
    return key == DIK_UP || key == DIK_DOWN || key == DIK_LEFT || key == DIK_RIGHT;
}

// Binds the first held joystick button, or newly pushed hat, to `mapping`.
bool BindJoystick(PadButtonMap& mapping)
{
    const PcInputState& s = g_PcInput;
    for (int j = 0; j < s.joystickCount; ++j) {
        const JoystickRecord& joystick = s.joysticks[j];
        if (!joystick.usable)
            continue;
        const DIJOYSTATE2& now = joystick.state[s.joyIndex];
        const DIJOYSTATE2& before = joystick.state[s.joyIndex ^ 1];
        for (uint32_t b = 0; b < joystick.buttonCount; ++b) {
            if (!(now.rgbButtons[b] & 0x80))
                continue;
            mapping.code = JoyButtonCode(j, b);
            DebugPrintf("joybutton pressed.\n");
            DebugPrintf("assigning joy button %d to pad button\n", static_cast<int>(b));
            return true;
        }
        for (uint32_t h = 0; h < joystick.hatCount; ++h) {
            uint32_t directions = HatDirections(now.rgdwPOV[h]);
            if (directions == 0 || directions == HatDirections(before.rgdwPOV[h]))
                continue;
            mapping.code = JoyHatCode(j, h, directions);
            DebugPrintf("assigning joy pov %d dir %d to pad button\n", static_cast<int>(h),
                        static_cast<int>(directions));
            return true;
        }
    }
    return false;
}

}  // namespace

void SetDefaultGameKeys()
{
    DebugPrintf("setting default game keys\n");
    std::memcpy(g_PadButtonMaps, kDefaultButtonMaps, sizeof(g_PadButtonMaps));
    std::memcpy(g_PadAnalogueCodes, kDefaultAnalogueCodes, sizeof(g_PadAnalogueCodes));
}

int Matchn64button(int controller, uint32_t mask)
{
    const uint8_t* keys = CurrentKeys();
    // mended: Escape is tested before the empty mask, so a screen asking for an item that cannot be bound can
    // still be left.
    if (KeyDown(keys, DIK_ESCAPE))
        return kMatchCancelled;
    if (mask == 0)
        return kMatchNothingYet;
    DebugPrintf("Calling Matchn64button.\n");

    PadButtonMap* mapping = nullptr;
    // mended: a controller outside 0..3 finds no table instead of one beyond the array.
    if (controller >= 0 && controller < kNumControllers)
        for (PadButtonMap& entry : g_PadButtonMaps[controller].entries)
            if (entry.mask == mask) {
                mapping = &entry;
                break;
            }
    if (!mapping) {
        DebugPrintf("unable to match n64 button - check calling parameters\n");
        return kMatchUnknownMask;
    }

    for (uint32_t key = 1; key < 256; ++key) {
        if (!KeyDown(keys, key))
            continue;
        if (IsArrowKey(key))
            return kMatchNothingYet;
        mapping->code = KeyCode(key);
        DebugPrintf("assigning key %x to pad button\n", key);
        return kMatchAssigned;
    }
    return BindJoystick(*mapping) ? kMatchAssigned : kMatchNothingYet;
}

int IsReturnKeyUp()
{
    return KeyDown(CurrentKeys(), DIK_RETURN) ? 0 : 1;
}

int IsEscapeKeyUp()
{
    return KeyDown(CurrentKeys(), DIK_ESCAPE) ? 0 : 1;
}
