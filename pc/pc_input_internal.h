// State shared by the files of the PC input layer.
//
// Device states are double-buffered: each read switches to the other slot,
// so the previous pass's state stays at hand (a newly pressed hat is one
// that differs from it).
#pragma once

#include "host/direct_input.h"
#include "pc/pad_tables.h"

#include <cstdint>

struct JoystickRecord {
    uint32_t buttonCount;  // at most kMaxJoyButtons
    uint32_t hatCount;     // at most kMaxJoyHats
    uint32_t axisMask;     // bit i: the axis at state offset 4*i exists
    uint32_t usable;
    DIJOYSTATE2 state[2];
    float scale;  // axis value = position / 100 * scale
    IDirectInputDevice2* device;
};

struct PcInputState {
    IDirectInput* directInput;
    IDirectInputDevice* keyboard;
    uint8_t keys[2][256];
    int keyIndex;
    int joyIndex;
    int joystickCount;
    uint32_t joyDataRead;
    uint32_t previousMode;
    uint32_t padCopiesSeen;                // the game's pad copies at the previous read
    OSContPad padsTaken[kNumControllers];  // the pads as the last copy took them
    // Each pad's sticks as the devices moved them, and whether the pad holds
    // a state for a tick instead (the sticks move on from these).
    int8_t liveSticks[kNumControllers][2];
    uint8_t sticksHeld[kNumControllers];
    JoystickRecord joysticks[kMaxJoysticks];
};

extern PcInputState g_PcInput;

inline bool KeyDown(const uint8_t* keys, uint32_t key)
{
    return keys[key & 0xFF] & 0x80;
}

inline const uint8_t* CurrentKeys()
{
    return g_PcInput.keys[g_PcInput.keyIndex];
}

// The joystick a code names, when it is recorded and usable; else null.
const JoystickRecord* UsableJoystick(InputCode code);

// The direction set of a hat position (hundredths of a degree).
uint32_t HatDirections(uint32_t value);

// An axis of the current state as the game scales it: position / 100 * scale;
// 0 for an axis code other than X, Y or Z.
double JoystickAxisValue(const JoystickRecord& joystick, uint32_t axis);

// Reads the keyboard and every usable joystick into the next state slots;
// false when the keyboard cannot be read.
bool ReadInputDevices();

// The button and stick tables ReadPCInput uses for an input mode and the
// screens' flags.
struct InputTables {
    const PadButtonTable* buttons;
    const InputCode (*sticks)[4];
};
InputTables ChooseInputTables(uint32_t inputMode);

// Closes the settings key at shut-down; the next registry step opens it again.
void CloseSettingsKey();
