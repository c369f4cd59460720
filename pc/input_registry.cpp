// The controller mappings and joystick sensitivities in the settings key.
//
// Stored forms (little-endian): "cont1digital".."cont4digital" hold a
// controller's 14 {u32 mask, u32 code} pairs (112 bytes) in table order;
// "cont1analogue".."cont4analogue" its four stick codes (16 bytes);
// "LowSens".."HighSens" and "LowDZ".."HighDZ" one 32-bit integer each.
// Nothing here writes the sensitivities; they are read only.
#include "common/byte_order.h"
#include "console/debug_print.h"
#include "host/registry.h"
#include "pc/main_globals.h"
#include "pc/pc_input.h"
#include "pc/pc_input_internal.h"

#include <cstdio>

namespace {

constexpr char kSettingsKey[] = "Software\\Halvorn Entertainment\\Brevanta\\1.00";
constexpr uint32_t kDigitalBytes = sizeof(PadButtonTable);
constexpr uint32_t kAnalogueBytes = 4 * sizeof(InputCode);

const char* const kSensitivityNames[kNumSensitivityLevels] = {"LowSens", "MedSens", "HighSens"};
const char* const kDeadZoneNames[kNumSensitivityLevels] = {"LowDZ", "MedDZ", "HighDZ"};

HKEY g_settingsKey;

void ValueName(char (&name)[24], int controller, const char* kind)
{
    std::snprintf(name, sizeof(name), "cont%d%s", controller + 1, kind);
}

// mended: stored mappings are checked one by one; a pair whose mask is not the one of its place, or whose
// code names a source beyond what the input layer holds, is ignored and the mapping in force kept.
void TakeButtons(int controller, const uint8_t* bytes)
{
    PadButtonTable& table = g_PadButtonMaps[controller];
    for (int i = 0; i < kPadButtonCount; ++i) {
        uint32_t mask = LoadLe32(bytes + 8 * i);
        InputCode code = LoadLe32(bytes + 8 * i + 4);
        if (mask == kPadButtonOrder[i] && IsValidInputCode(code))
            table.entries[i] = {mask, code};
        else
            DebugPrintf("bad reg info for controller %d button %d - kept\n", controller, i);
    }
}

void TakeSticks(int controller, const uint8_t* bytes)
{
    for (int i = 0; i < 4; ++i) {
        InputCode code = LoadLe32(bytes + 4 * i);
        if (IsValidInputCode(code))
            g_PadAnalogueCodes[controller][i] = code;
        else
            DebugPrintf("bad reg info for controller %d axis %d - kept\n", controller, i);
    }
}

bool QueryInt(const char* name, int32_t& value)
{
    uint8_t bytes[4];
    uint32_t size = sizeof(bytes);
    if (QueryRegValue(name, bytes, &size) != 0 || size != sizeof(bytes))
        return false;
    value = static_cast<int32_t>(LoadLe32(bytes));
    return true;
}

}  // namespace

int OpenSettingsKey()
{
    if (g_settingsKey)
        return 1;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                       nullptr, &g_settingsKey, &disposition) != ERROR_SUCCESS) {
        g_settingsKey = nullptr;
        DebugPrintf("unable to open / create registry key\n");
        return 0;
    }
    return 1;
}

void CloseSettingsKey()
{
    if (g_settingsKey)
        RegCloseKey(g_settingsKey);
    g_settingsKey = nullptr;
}

int32_t SetRegValue(const char* name, const void* data, uint32_t size)
{
    return RegSetValueEx(g_settingsKey, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
}

int32_t QueryRegValue(const char* name, void* data, uint32_t* size)
{
    return RegQueryValueEx(g_settingsKey, name, nullptr, nullptr, static_cast<BYTE*>(data), size);
}

void LoadControllerRegInfo()
{
    if (!OpenSettingsKey() || g_FirstRun)
        return;
    for (int c = 0; c < kNumControllers; ++c) {
        char name[24];
        uint8_t digital[kDigitalBytes];
        uint32_t size = sizeof(digital);
        ValueName(name, c, "digital");
        if (QueryRegValue(name, digital, &size) == 0 && size == kDigitalBytes) {
            TakeButtons(c, digital);
            DebugPrintf("got reg info for controller %d ( digital )\n", c);
        } else {
            DebugPrintf("no reg info for controller %d ( digital )\n", c);
        }

        uint8_t analogue[kAnalogueBytes];
        size = sizeof(analogue);
        ValueName(name, c, "analogue");
        if (QueryRegValue(name, analogue, &size) == 0 && size == kAnalogueBytes) {
            TakeSticks(c, analogue);
            DebugPrintf("got reg info for controller %d ( analogue )\n", c);
        } else {
            DebugPrintf("no reg info for controller %d ( analogue )\n", c);
        }
    }
}

void LoadSensitivityRegInfo()
{
    if (!OpenSettingsKey() || g_FirstRun)
        return;
    for (int level = 0; level < kNumSensitivityLevels; ++level) {
        SensitivityLevel& current = g_SensitivityLevels[level];
        int32_t sensitivity = 0;
        int32_t deadZone = 0;
        bool found =
            QueryInt(kSensitivityNames[level], sensitivity) && QueryInt(kDeadZoneNames[level], deadZone);
        // mended: values outside the ranges a dead zone (percent) and a sensitivity can have are ignored; a
        // large dead zone would overflow its conversion to the device's units.
        bool inRange =
            deadZone >= 0 && deadZone <= kMaxDeadZone && sensitivity >= 0 && sensitivity <= kMaxSensitivity;
        if (found && inRange) {
            current = {deadZone, sensitivity};
            DebugPrintf("got reg info for sensitivity level %d - ( deadzone = %d, Sens = %d )\n", level,
                        current.deadZone, current.sensitivity);
        } else {
            DebugPrintf(
                "no reg info for sensitivity level %d - using defaults ( deadzone = %d, Sens = %d )\n", level,
                current.deadZone, current.sensitivity);
        }
    }
}

void StoreControllerRegInfo()
{
    if (!OpenSettingsKey())
        return;
    host::RegistryWriteBatch batch;
    for (int c = 0; c < kNumControllers; ++c) {
        char name[24];
        uint8_t digital[kDigitalBytes];
        for (int i = 0; i < kPadButtonCount; ++i) {
            StoreLe32(digital + 8 * i, g_PadButtonMaps[c].entries[i].mask);
            StoreLe32(digital + 8 * i + 4, g_PadButtonMaps[c].entries[i].code);
        }
        ValueName(name, c, "digital");
        if (SetRegValue(name, digital, sizeof(digital)) != 0)
            DebugPrintf("unable to store reg info for controller %d ( digital )\n", c);

        uint8_t analogue[kAnalogueBytes];
        for (int i = 0; i < 4; ++i)
            StoreLe32(analogue + 4 * i, g_PadAnalogueCodes[c][i]);
        ValueName(name, c, "analogue");
        if (SetRegValue(name, analogue, sizeof(analogue)) != 0)
            DebugPrintf("unable to store reg info for controller %d ( analogue )\n", c);
    }
}
