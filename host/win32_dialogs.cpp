// Modal dialogs of the window stand-in: a dialog is a window whose
// procedure is the dialog procedure, with one child window per control of
// its template.
#include "host/win32_user_internal.h"

namespace host {
namespace {

// Templates are found only by numeric id. A string name or an absent resource table gives null,
// and DialogBoxParamA then returns -1.
const DialogTemplate* FindTemplate(const char* name)
{
    const ModuleResources* resources = Windowing().resources;
    if (!resources || !IS_INTRESOURCE(name))
        return nullptr;
    auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    for (const DialogTemplate& dialog : resources->dialogs) {
        if (dialog.id == id)
            return &dialog;
    }
    return nullptr;
}

// Each handle is the next value of a counter in the shared state, and the record is moved into the
// window map under it.
HWND NewWindow(WindowRecord record)
{
    auto& state = Windowing();
    HWND window = reinterpret_cast<HWND>(state.nextHandle++);
    state.windows.emplace(reinterpret_cast<uintptr_t>(window), std::move(record));
    return window;
}

// A dialog whose record is gone counts as ended, so no further step runs on it.
bool Ended(HWND dialog)
{
    WindowRecord* record = FindWindowRecord(dialog);
    return !record || record->ended;
}

}  // namespace

// Once set, the driver runs in place of the key-driven loop for every later dialog.
void SetDialogDriver(DialogDriver driver)
{
    Windowing().dialogDriver = std::move(driver);
}

// Sets the selection first and then notifies the dialog with CBN_SELENDOK, as a user's choice
// would. An unknown control id does nothing.
void ChooseComboItem(HWND dialog, int comboId, int index)
{
    HWND combo = GetDlgItem(dialog, comboId);
    if (!combo)
        return;
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(comboId), CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(combo));
}

// Notification code 0 is a plain button click. If no control has the id, lParam is null, yet the
// dialog procedure still gets the command.
void PressButton(HWND dialog, int buttonId)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(buttonId), 0),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, buttonId)));
}

// Gives an empty list when the handle is not a combo box.
std::vector<std::string> ComboItems(HWND combo)
{
    std::vector<std::string> texts;
    WindowRecord* record = FindWindowRecord(combo);
    if (record && record->combo) {
        for (const ComboItem& item : record->items)
            texts.push_back(item.text);
    }
    return texts;
}

}  // namespace host

using host::FindWindowRecord;
using host::WindowRecord;

INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure,
                        LPARAM param)
{
    const host::DialogTemplate* dialogTemplate = host::FindTemplate(templateName);
    if (!dialogTemplate || !procedure)
        return -1;
    WindowRecord record;
    // "#32770" is the class name Windows uses for dialog boxes.
    record.className = "#32770";
    record.title = dialogTemplate->title ? dialogTemplate->title : "";
    record.instance = instance;
    record.parent = owner;
    record.dialogProcedure = procedure;
    record.visible = true;
    HWND dialog = host::NewWindow(std::move(record));
    HWND firstControl = nullptr;
    // Controls are made in template order, so the first one is what WM_INITDIALOG passes as the
    // control to focus.
    for (const host::DialogControl& control : dialogTemplate->controls) {
        WindowRecord child;
        child.className = control.kind == host::ControlKind::ComboBox ? "ComboBox" : "Button";
        child.title = control.text ? control.text : "";
        child.parent = dialog;
        child.controlId = control.id;
        child.combo = control.kind == host::ControlKind::ComboBox;
        child.visible = true;
        HWND handle = host::NewWindow(std::move(child));
        if (!firstControl)
            firstControl = handle;
    }

    // The procedure may already call EndDialog while handling WM_INITDIALOG, so each later step
    // first checks Ended.
    SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstControl), param);
    if (!host::Ended(dialog) && host::Windowing().dialogDriver)
        host::Windowing().dialogDriver(dialog);
    else if (!host::Ended(dialog))
        host::RunDialogByKeys(dialog);
    // A dialog still open after the driver or the key loop is cancelled, so this call never
    // returns with the dialog running.
    if (!host::Ended(dialog))
        host::PressButton(dialog, IDCANCEL);
    // IDCANCEL is the result unless the record remains and was marked ended.
    INT_PTR result = IDCANCEL;
    if (WindowRecord* ended = FindWindowRecord(dialog); ended && ended->ended)
        result = ended->result;
    DestroyWindow(dialog);
    return result;
}

// Only marks the record. DialogBoxParamA reads ended and result once control returns to it. A
// window without a dialog procedure is refused with 0.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    WindowRecord* record = FindWindowRecord(dialog);
    if (!record || !record->dialogProcedure)
        return 0;
    record->ended = true;
    record->result = result;
    return 1;
}

HWND GetDlgItem(HWND dialog, int id)
{
    // A linear search over every window that returns the first child of this dialog with the id.
    for (const auto& [handle, record] : host::Windowing().windows) {
        if (record.parent == dialog && record.controlId == id)
            return reinterpret_cast<HWND>(handle);
    }
    return nullptr;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}
