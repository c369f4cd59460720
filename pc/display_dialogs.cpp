// A display dialog works on a DisplaySelection: each combo box item carries
// its driver, device or mode record, the current choice is selected, and a
// confirmed selection becomes the new choice (a new driver empties the device
// and mode lists and fills them again for it). OK closes with 1 when
// something differs from the object's current choice.
#include "pc/display_dialogs.h"
#include "host/win32_user.h"
#include "pc/window_procedure.h"
#include "render/d3d_window.h"
#include "render/driver_list.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Returns the pointer that WM_INITDIALOG stored in DWLP_USER; it is null before that message, or
// when the dialog was opened without a selection.
DisplaySelection* SelectionOf(HWND dialog)
{
    return reinterpret_cast<DisplaySelection*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Lets one procedure serve dialogs that have only some of the three combo boxes: fills and choices
// skip any list that is absent.
bool HasControl(HWND dialog, int id)
{
    return GetDlgItem(dialog, id) != nullptr;
}

// CB_ADDSTRING returns the index where the item actually went, which need not be the end, so the
// record and the selection are set at that index. When the add fails the item is dropped, and its
// record can never be chosen.
void AddItem(HWND dialog, int comboId, const std::string& text, const void* record, bool select)
{
    LRESULT index =
        SendDlgItemMessageA(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index == CB_ERR)
        return;
    SendDlgItemMessageA(dialog, comboId, CB_SETITEMDATA, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(record));
    if (select)
        SendDlgItemMessageA(dialog, comboId, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The record of the selected item, or null when nothing is selected.
template <typename Record> Record* SelectedRecord(HWND dialog, int comboId)
{
    if (!HasControl(dialog, comboId))
        return nullptr;
    LRESULT index = SendDlgItemMessageA(dialog, comboId, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return nullptr;
    LRESULT data = SendDlgItemMessageA(dialog, comboId, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    // The item data is the record pointer that AddItem stored; CB_GETITEMDATA reports failure as
    // CB_ERR.
    return data == CB_ERR ? nullptr : reinterpret_cast<Record*>(data);
}

// The list's own record of a driver, by its GUID (the primary driver by its
// mark).
// mended: the lookup skips the command line's driver offset, which would
// otherwise mark the driver after the current one, or fail the fill when the
// current driver is the last.
DriverRecord* ListedDriver(const DriverRecord* driver)
{
    if (!driver)
        return nullptr;
    for (DriverRecord* listed = g_DriverList.head; listed; listed = listed->next) {
        bool same =
            driver->IsPrimary() ? listed->IsPrimary() : !listed->IsPrimary() && listed->guid == driver->guid;
        // Entries that are not valid are skipped even when they match. A primary driver matches
        // any listed primary, and any other driver matches only a non-primary entry with the same
        // GUID.
        if (listed->IsValid() && same)
            return listed;
    }
    return nullptr;
}

bool FillDriverList(HWND dialog, const DisplaySelection& selection)
{
    EnumerateDrivers();
    // The new driver takes precedence, though when the dialog opens both fields hold the object's
    // current driver.
    DriverRecord* marked = ListedDriver(selection.newDriver ? selection.newDriver : selection.oldDriver);
    // A current driver that cannot be found in the list fails the fill, and initialisation then
    // fills no further lists.
    if (!marked)
        return false;
    for (DriverRecord* driver = g_DriverList.head; driver; driver = driver->next) {
        std::string text = driver->IsPrimary() ? driver->description + " (Primary)" : driver->description;
        // Every driver in the list is added, and the one found above is selected.
        AddItem(dialog, kComboDrivers, text, driver, driver == marked);
    }
    return true;
}

bool FillDeviceList(HWND dialog, const DisplaySelection& selection)
{
    DriverRecord* driver = selection.newDriver;
    if (!driver)
        return false;
    const GUID* wanted = selection.newDevice ? &selection.newDevice->guid : nullptr;
    // When no device has been chosen yet, the lookup is given no GUID to match.
    DeviceRecord* marked = FindDriverDevice(driver, wanted, nullptr);
    // With no device to mark, the fill fails and the device list stays empty.
    if (!marked)
        return false;
    for (DeviceRecord* device = driver->deviceHead; device; device = device->next)
        AddItem(dialog, kComboDevices, device->name, device, device == marked);
    return true;
}

bool FillModeList(HWND dialog, const DisplaySelection& selection)
{
    DriverRecord* driver = selection.newDriver;
    if (!driver)
        return false;
    DeviceRecord* device =
        selection.newDevice ? selection.newDevice : FindDriverDevice(driver, nullptr, nullptr);
    // With no mode chosen yet, a 640 x 480 x 16 mode is looked for; when none is found, the list
    // still fills but nothing in it is selected.
    ModeRecord* marked =
        selection.newMode ? selection.newMode : FindDriverMode(driver, 640, 480, 16, 0, device);
    std::vector<ModeRecord*> modes;
    for (ModeRecord* mode = driver->modeHead; mode; mode = mode->next)
        modes.push_back(mode);
    if (modes.empty())
        return false;
    // Modes are ordered by depth, then width, then height, so 800 x 600 x 16 comes before 640 x
    // 480 x 32. Modes that differ only in refresh keep the driver's order because the sort is
    // stable.
    std::stable_sort(modes.begin(), modes.end(), [](const ModeRecord* a, const ModeRecord* b) {
        if (a->BitDepth() != b->BitDepth())
            return a->BitDepth() < b->BitDepth();
        if (a->Width() != b->Width())
            return a->Width() < b->Width();
        return a->Height() < b->Height();
    });
    for (ModeRecord* mode : modes) {
        // Only modes the device can use are listed, so a marked mode it cannot use appears nowhere
        // and leaves the list unselected.
        if (mode->IsUsableBy(device))
            AddItem(dialog, kComboModes, DisplayModeText(*mode), mode, mode == marked);
    }
    return true;
}

void Refill(HWND dialog, int comboId, const DisplaySelection& selection)
{
    // The old items, and the record pointers they carry, are removed first so the lists do not
    // accumulate. Any id other than the device list refills the mode list, and a failed fill is
    // ignored here.
    SendDlgItemMessageA(dialog, comboId, CB_RESETCONTENT, 0, 0);
    if (comboId == kComboDevices)
        FillDeviceList(dialog, selection);
    else
        FillModeList(dialog, selection);
}

void OnSelectionConfirmed(HWND dialog, DisplaySelection& selection, int comboId)
{
    switch (comboId) {
    case kComboDrivers:
        // Clearing the device and mode lets the refills mark defaults for the new driver.
        // newDevice stays null until a device is confirmed, so the mode list marks modes against
        // the driver's default device.
        if (auto* driver = SelectedRecord<DriverRecord>(dialog, kComboDrivers);
            driver && driver != selection.newDriver) {
            selection.newDriver = driver;
            selection.newDevice = nullptr;
            selection.newMode = nullptr;
            Refill(dialog, kComboDevices, selection);
            Refill(dialog, kComboModes, selection);
        }
        break;
    case kComboDevices:
        if (auto* device = SelectedRecord<DeviceRecord>(dialog, kComboDevices);
            device && device != selection.newDevice) {
            selection.newDevice = device;
            // The chosen mode is kept; if the new device cannot use it, the refilled list selects
            // nothing.
            Refill(dialog, kComboModes, selection);
        }
        break;
    case kComboModes:
        if (auto* mode = SelectedRecord<ModeRecord>(dialog, kComboModes); mode && mode != selection.newMode)
            selection.newMode = mode;
        break;
    default:
        break;
    }
}

// Takes a list's selection as the new value when it differs from the old.
template <typename Record> bool TakeChoice(HWND dialog, int comboId, Record* oldValue, Record*& newValue)
{
    Record* chosen = SelectedRecord<Record>(dialog, comboId);
    if (chosen && chosen != oldValue) {
        newValue = chosen;
        return true;
    }
    // With no selection, or with the old value selected again, the new value returns to the old
    // one. For example, a dialog with only a mode list resets the driver and device this way.
    newValue = oldValue;
    return false;
}

void OnOk(HWND dialog, DisplaySelection& selection)
{
    bool changed = TakeChoice(dialog, kComboDrivers, selection.oldDriver, selection.newDriver);
    // The call is placed before the ||, so every list is read even once a change has been found;
    // the other order would short-circuit and leave a stale newDevice or newMode.
    changed = TakeChoice(dialog, kComboDevices, selection.oldDevice, selection.newDevice) || changed;
    changed = TakeChoice(dialog, kComboModes, selection.oldMode, selection.newMode) || changed;
    EndDialog(dialog, changed ? 1 : 0);
}

}  // namespace

std::string DisplayModeText(const ModeRecord& mode)
{
    char text[64];
    // A rate is shown only when the description flags it and it is nonzero.
    DWORD refresh = (mode.desc.dwFlags & DDSD_REFRESHRATE) ? mode.desc.dwRefreshRate : 0;
    auto width = static_cast<int>(mode.Width());
    auto height = static_cast<int>(mode.Height());
    auto depth = static_cast<int>(mode.BitDepth());
    // The %4d pads each number, so a 640 x 480 x 16 mode at 60 Hz reads " 640 x  480 x   16 (  60
    // Hz)", which is well within the 64 bytes.
    if (refresh)
        std::snprintf(text, sizeof text, "%4d x %4d x %4d (%4d Hz)", width, height, depth,
                      static_cast<int>(refresh));
    else
        std::snprintf(text, sizeof text, "%4d x %4d x %4d", width, height, depth);
    return text;
}

INT_PTR DisplayDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The pointer is stored before the null check, so that later messages find null through
        // SelectionOf and close the dialog.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto* selection = reinterpret_cast<DisplaySelection*>(lParam);
        if (!selection)
            return 0;
        // The fills run in order (drivers, then devices, then modes), and the first one that fails
        // stops the rest.
        if (HasControl(dialog, kComboDrivers) && !FillDriverList(dialog, *selection))
            return 0;
        if (HasControl(dialog, kComboDevices) && !FillDeviceList(dialog, *selection))
            return 0;
        if (HasControl(dialog, kComboModes) && !FillModeList(dialog, *selection))
            return 0;
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    DisplaySelection* selection = SelectionOf(dialog);
    if (!selection) {
        EndDialog(dialog, 0);
        return 1;
    }
    // The notification code is in the high word and the control id in the low word.
    if (HIWORD(wParam) == CBN_SELENDOK) {
        OnSelectionConfirmed(dialog, *selection, LOWORD(wParam));
        return 1;
    }
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOk(dialog, *selection);
        return 1;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}

void ChangeDisplayDialog(HWND window, int dialogId)
{
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    auto* object = reinterpret_cast<D3DWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!instance || !object)
        return;
    // The old and new values each start as the object's current choice, in the struct's order: old
    // driver, new driver, old device, new device, old mode, new mode.
    DisplaySelection selection{object->driver, object->driver, object->device,
                               object->device, object->mode,   object->mode};
    const WindowServices& services = CurrentWindowServices();
    // The object is paused with 1 for the length of the modal dialog and resumed with 0
    // afterwards, whatever the result.
    services.pause(object, 1);
    INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(static_cast<WORD>(dialogId)), window,
                                     DisplayDialogProc, reinterpret_cast<LPARAM>(&selection));
    services.pause(object, 0);
    // Any result other than 1 is ignored; that covers cancel, OK with nothing changed and a dialog
    // that could not be shown.
    if (result != 1)
        return;
    // Only one change is applied, the widest first. A new driver carries the new device and mode
    // with it, a new device carries the mode, and a mode on its own is applied through its width,
    // height and depth.
    if (selection.newDriver != selection.oldDriver) {
        services.changeDriver(object, selection.newDriver->GetGuid(), selection.newDevice, selection.newMode);
    } else if (selection.newDevice != selection.oldDevice) {
        services.changeDevice(object, &selection.newDevice->guid, selection.newMode);
    } else if (selection.newMode != selection.oldMode) {
        ModeRecord* mode = selection.newMode;
        services.changeMode(object, mode->Width(), mode->Height(), mode->BitDepth());
    }
}
