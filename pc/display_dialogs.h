// The three display dialogs of the window menu: pick another display driver
// (dialog 115), Direct3D device (116) or display mode (117) from the driver
// list, and apply the choice through the window object.
#pragma once

#include "host/win32_types.h"

#include <string>

struct DriverRecord;
struct DeviceRecord;
struct ModeRecord;

// Combo boxes of the dialogs.
inline constexpr int kComboDrivers = 1003;
inline constexpr int kComboDevices = 1004;
inline constexpr int kComboModes = 1001;

// What a dialog works on: the object's current choice and the new one.
struct DisplaySelection {
    DriverRecord* oldDriver;
    DriverRecord* newDriver;
    DeviceRecord* oldDevice;
    DeviceRecord* newDevice;
    ModeRecord* oldMode;
    ModeRecord* newMode;
};

void ChangeDisplayDialog(HWND window, int dialogId);
INT_PTR DisplayDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The text a mode is listed with.
std::string DisplayModeText(const ModeRecord& mode);
