#include "pc/pad_tables.h"

#include "host/direct_input.h"

namespace {

// A table from its 14 codes in table order.
constexpr PadButtonTable Table(const InputCode (&codes)[kPadButtonCount])
{
    PadButtonTable table{};
    for (int i = 0; i < kPadButtonCount; ++i)
        table.entries[i] = {kPadButtonOrder[i], codes[i]};
    return table;
}

constexpr PadButtonTable kUnassignedTable = Table({});

// Columns: A, B, L, R, Z, Start, D-pad up, left, right, down, C up, left, right, down.
constexpr PadButtonTable kDefaultTable =
    Table({KeyCode(DIK_G), KeyCode(DIK_K), KeyCode(DIK_N), KeyCode(DIK_H), KeyCode(DIK_J),
           KeyCode(DIK_ESCAPE), KeyCode(DIK_I), 0, 0, KeyCode(DIK_O), KeyCode(DIK_M), KeyCode(DIK_D),
           KeyCode(DIK_F), KeyCode(DIK_SPACE)});
// mended: the menu table gave the C buttons no key, so from the keyboard the results' pages could never be
// turned nor the bike on its selection page; Page Up and Page Down are C left and C right.
constexpr PadButtonTable kMenuTable =
    Table({KeyCode(DIK_1), KeyCode(DIK_ESCAPE), 0, KeyCode(DIK_SPACE), 0, KeyCode(DIK_RETURN), 0, 0, 0, 0, 0,
           KeyCode(DIK_PRIOR), KeyCode(DIK_NEXT), 0});
constexpr PadButtonTable kTextEntryTable =
    Table({KeyCode(DIK_SPACE), KeyCode(DIK_BACK), 0, 0, KeyCode(DIK_ESCAPE), KeyCode(DIK_RETURN), 0, 0, 0, 0,
           0, 0, 0, 0});
// reading: Return is Start in cut-scenes, as the cut-scene screen says of its
// keys, so the key that leads on everywhere else leads on here too; Escape is
// Z, which a cut-scene does not read.
constexpr PadButtonTable kCutsceneTable =
    Table({KeyCode(DIK_SPACE), KeyCode(DIK_BACK), 0, 0, KeyCode(DIK_ESCAPE), KeyCode(DIK_RETURN), 0, 0, 0, 0,
           0, 0, 0, 0});

}  // namespace

const PadButtonTable kDefaultButtonMaps[kNumControllers] = {kDefaultTable, kUnassignedTable, kUnassignedTable,
                                                            kUnassignedTable};
const PadButtonTable kMenuButtonMaps[kNumControllers] = {kMenuTable, kUnassignedTable, kUnassignedTable,
                                                         kUnassignedTable};
const PadButtonTable kTextEntryButtonMaps[kNumControllers] = {kTextEntryTable, kUnassignedTable,
                                                              kUnassignedTable, kUnassignedTable};
const PadButtonTable kCutsceneButtonMaps[kNumControllers] = {kCutsceneTable, kUnassignedTable,
                                                             kUnassignedTable, kUnassignedTable};

// x negative, x positive, y negative, y positive. The first pad's stick also
// follows joystick 0: its X axis on the positive x code and its Y axis
// (positive towards the player) on the negative y code.
const InputCode kDefaultAnalogueCodes[kNumControllers][4] = {
    {KeyCode(DIK_LEFT), KeyCode(DIK_RIGHT) | JoyAxisCode(0, kAxisX),
     KeyCode(DIK_DOWN) | JoyAxisCode(0, kAxisY), KeyCode(DIK_UP)},
};
const InputCode kArrowAnalogueCodes[kNumControllers][4] = {
    {KeyCode(DIK_LEFT), KeyCode(DIK_RIGHT), KeyCode(DIK_DOWN), KeyCode(DIK_UP)},
};

const SensitivityLevel kDefaultSensitivityLevels[kNumSensitivityLevels] = {{30, 50}, {20, 75}, {10, 100}};

PadButtonTable g_PadButtonMaps[kNumControllers];
InputCode g_PadAnalogueCodes[kNumControllers][4];
SensitivityLevel g_SensitivityLevels[kNumSensitivityLevels] = {{30, 50}, {20, 75}, {10, 100}};

bool IsValidInputCode(InputCode code)
{
    if ((code & kCodeKeyboard) && CodeKey(code) == 0)
        return false;
    bool joystickSource = code & (kCodeButton | kCodeHat | kCodeAxis);
    if (!joystickSource)
        return true;
    if (!(code & kCodeJoystick) || CodeJoystick(code) >= kMaxJoysticks)
        return false;
    if ((code & kCodeButton) && CodeButton(code) >= kMaxJoyButtons)
        return false;
    if ((code & kCodeHat) && (CodeHat(code) >= kMaxJoyHats || CodeHatDirections(code) == 0))
        return false;
    return true;
}
