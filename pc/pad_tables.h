// The mapping from PC inputs to console pad buttons and sticks.
//
// An InputCode names the PC sources that drive one pad button or one stick
// direction; several kinds of source may share one code (a key and a
// joystick axis, say). Each controller has 14 button mappings in a fixed
// order of masks and four stick codes (x negative, x positive, y negative,
// y positive). The live tables are what ReadPCInput uses in a race; the
// fixed tables replace them in menus, name entry and cut-scenes.
#pragma once

#include "console/os/cont_pad.h"

#include <cstdint>

using InputCode = uint32_t;

// Source bits.
inline constexpr InputCode kCodeKeyboard = 1u << 26;
inline constexpr InputCode kCodeJoystick = 1u << 27;
inline constexpr InputCode kCodeHat = 1u << 28;
inline constexpr InputCode kCodeButton = 1u << 29;
inline constexpr InputCode kCodeAxis = 1u << 30;
inline constexpr InputCode kCodeAxisPositive = 1u << 31;  // axis used as a button: which way presses it

// Fields.
inline constexpr uint32_t CodeField(InputCode code, unsigned low, unsigned high)
{
    return (code >> low) & ((1u << (high - low + 1)) - 1);
}
inline constexpr uint32_t CodeKey(InputCode code)
{
    return CodeField(code, 0, 7);
}
inline constexpr uint32_t CodeJoystick(InputCode code)
{
    return CodeField(code, 8, 10);
}
inline constexpr uint32_t CodeButton(InputCode code)
{
    return CodeField(code, 11, 16);
}
inline constexpr uint32_t CodeHat(InputCode code)
{
    return CodeField(code, 17, 18);
}
inline constexpr uint32_t CodeHatDirections(InputCode code)
{
    return CodeField(code, 19, 22);
}
inline constexpr uint32_t CodeAxis(InputCode code)
{
    return CodeField(code, 23, 25);
}

// Hat direction sets (diagonals combine two) and axis codes.
inline constexpr uint32_t kHatUp = 1;
inline constexpr uint32_t kHatLeft = 2;
inline constexpr uint32_t kHatDown = 4;
inline constexpr uint32_t kHatRight = 8;
inline constexpr uint32_t kAxisX = 1;
inline constexpr uint32_t kAxisY = 2;
inline constexpr uint32_t kAxisZ = 4;

inline constexpr InputCode KeyCode(uint32_t key)
{
    return kCodeKeyboard | (key & 0xFF);
}
inline constexpr InputCode JoyButtonCode(uint32_t joystick, uint32_t button)
{
    return kCodeJoystick | kCodeButton | (joystick & 7) << 8 | (button & 63) << 11;
}
inline constexpr InputCode JoyHatCode(uint32_t joystick, uint32_t hat, uint32_t directions)
{
    return kCodeJoystick | kCodeHat | (joystick & 7) << 8 | (hat & 3) << 17 | (directions & 15) << 19;
}
inline constexpr InputCode JoyAxisCode(uint32_t joystick, uint32_t axis)
{
    return kCodeJoystick | kCodeAxis | (joystick & 7) << 8 | (axis & 7) << 23;
}

inline constexpr int kNumControllers = 4;
inline constexpr int kPadButtonCount = 14;
inline constexpr int kMaxJoysticks = 8;
inline constexpr int kMaxJoyButtons = 63;
inline constexpr int kMaxJoyHats = 4;

struct PadButtonMap {
    uint32_t mask;   // +0 console button mask
    InputCode code;  // +4
};
static_assert(sizeof(PadButtonMap) == 8);

// One controller's 14 mappings, in the order of kPadButtonOrder.
struct PadButtonTable {
    PadButtonMap entries[kPadButtonCount];
};
static_assert(sizeof(PadButtonTable) == 112);

inline constexpr uint16_t kPadButtonOrder[kPadButtonCount] = {
    kPadA,    kPadB,     kPadL,    kPadR,   kPadZ,     kPadStart,  kPadUp,
    kPadLeft, kPadRight, kPadDown, kPadCUp, kPadCLeft, kPadCRight, kPadCDown,
};

// Stick code indices.
inline constexpr int kStickXNegative = 0;
inline constexpr int kStickXPositive = 1;
inline constexpr int kStickYNegative = 2;
inline constexpr int kStickYPositive = 3;

struct SensitivityLevel {
    int32_t deadZone;     // percent of the half range
    int32_t sensitivity;  // 100 = an axis reads 70 at full deflection
};

inline constexpr int kNumSensitivityLevels = 3;
inline constexpr int32_t kMaxDeadZone = 100;
inline constexpr int32_t kMaxSensitivity = 1000;

extern const PadButtonTable kDefaultButtonMaps[kNumControllers];
extern const InputCode kDefaultAnalogueCodes[kNumControllers][4];
extern const PadButtonTable kMenuButtonMaps[kNumControllers];
extern const PadButtonTable kTextEntryButtonMaps[kNumControllers];
extern const PadButtonTable kCutsceneButtonMaps[kNumControllers];
extern const InputCode kArrowAnalogueCodes[kNumControllers][4];
extern const SensitivityLevel kDefaultSensitivityLevels[kNumSensitivityLevels];

// The live tables.
extern PadButtonTable g_PadButtonMaps[kNumControllers];
extern InputCode g_PadAnalogueCodes[kNumControllers][4];
extern SensitivityLevel g_SensitivityLevels[kNumSensitivityLevels];

// True when every source a code names lies within the devices the input layer
// can hold (a key 1..255, joystick 0..7, button 0..62, hat 0..3 with a
// direction); 0 (unassigned) is valid.
bool IsValidInputCode(InputCode code);
