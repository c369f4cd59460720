// The thread message queue, sending, dispatching and accelerators of the
// window stand-in.
#include "host/win32_user_internal.h"

#include <algorithm>

namespace host {
namespace {

// A null window matches every message. A filter of 0 and 0 takes every message number.
bool InFilter(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// Handles are 1-based indices into the accelerator list, made by LoadAcceleratorsA, so that 0 can
// mean no table.
const AcceleratorTable* TableOf(HACCEL handle)
{
    const ModuleResources* resources = Windowing().resources;
    auto index = reinterpret_cast<uintptr_t>(handle);
    if (!resources || index == 0 || index > resources->accelerators.size())
        return nullptr;
    return &resources->accelerators[index - 1];
}

// Combo boxes are answered from their record alone. wParam is read as a signed index, so -1 counts
// as invalid rather than a huge number.
LRESULT ComboMessage(WindowRecord& combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto count = static_cast<int>(combo.items.size());
    auto index = static_cast<int>(static_cast<intptr_t>(wParam));
    bool valid = index >= 0 && index < count;
    switch (message) {
    case CB_ADDSTRING:
        // Items are appended without sorting. The return value is the new item's index, which
        // equals the count before adding.
        combo.items.push_back({lParam ? reinterpret_cast<const char*>(lParam) : "", 0});
        return count;
    case CB_GETCOUNT:
        return count;
    case CB_RESETCONTENT:
        combo.items.clear();
        combo.selection = -1;
        return 1;
    case CB_SETITEMDATA:
        if (!valid)
            return CB_ERR;
        combo.items[index].data = lParam;
        return 1;
    case CB_GETITEMDATA:
        return valid ? combo.items[index].data : CB_ERR;
    case CB_SETCURSEL:
        // An out-of-range index, -1 among them, clears the selection and gives CB_ERR.
        combo.selection = valid ? index : -1;
        return valid ? index : CB_ERR;
    case CB_GETCURSEL:
        return combo.selection >= 0 ? combo.selection : CB_ERR;
    case CB_GETLBTEXTLEN:
        return valid ? static_cast<LRESULT>(combo.items[index].text.size()) : CB_ERR;
    case CB_GETLBTEXT:
        // The text and a terminating zero are copied into the caller's buffer. CB_GETLBTEXTLEN
        // gives the length without that zero.
        if (!valid || !lParam)
            return CB_ERR;
        std::copy(combo.items[index].text.begin(), combo.items[index].text.end(),
                  reinterpret_cast<char*>(lParam));
        reinterpret_cast<char*>(lParam)[combo.items[index].text.size()] = '\0';
        return static_cast<LRESULT>(combo.items[index].text.size());
    default:
        return 0;
    }
}

}  // namespace

// Delivery order is combo box first, then dialog procedure, then window procedure, then default
// handling.
LRESULT DeliverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    if (record->combo)
        return ComboMessage(*record, message, wParam, lParam);
    if (record->dialogProcedure)
        return record->dialogProcedure(window, message, wParam, lParam);
    if (record->procedure)
        return record->procedure(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

int QueuedMessageCount()
{
    // A posted quit counts as one more message, because PeekMessageA hands it out after the queue.
    return static_cast<int>(Windowing().queue.size()) + (Windowing().quitPosted ? 1 : 0);
}

}  // namespace host

using host::Windowing;

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window makes a thread message, while a handle with no record is refused.
    if (window && !host::FindWindowRecord(window))
        return 0;
    Windowing().queue.push_back({window, message, wParam, lParam, 0, {0, 0}});
    return 1;
}

void PostQuitMessage(int exitCode)
{
    Windowing().quitPosted = true;
    Windowing().quitCode = exitCode;
}

// A sent message bypasses the queue and is handled before this call returns.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return host::DeliverMessage(window, message, wParam, lParam);
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    auto& state = Windowing();
    auto& queue = state.queue;
    // The first message that passes the filter is taken, so a filtered peek can leave earlier
    // messages waiting.
    auto found = std::find_if(queue.begin(), queue.end(), [&](const MSG& waiting) {
        return host::InFilter(waiting, window, filterMin, filterMax);
    });
    if (found != queue.end()) {
        if (msg)
            *msg = *found;
        if (removeFlags & PM_REMOVE)
            queue.erase(found);
        return 1;
    }
    // WM_QUIT is built from the flag only when no queued message matched, so it comes after
    // everything posted earlier. PM_REMOVE clears the flag.
    MSG quit{nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0, 0, {0, 0}};
    if (state.quitPosted && host::InFilter(quit, nullptr, filterMin, filterMax)) {
        if (msg)
            *msg = quit;
        if (removeFlags & PM_REMOVE)
            state.quitPosted = false;
        return 1;
    }
    // A window that needs painting gets WM_PAINT once nothing else waits; it
    // stays due until the window is validated.
    for (const auto& [handle, record] : state.windows) {
        MSG paint{reinterpret_cast<HWND>(handle), WM_PAINT, 0, 0, 0, {0, 0}};
        // Hidden windows are never painted. The message is not removed even with PM_REMOVE, since
        // only BeginPaint validates the window.
        if (record.invalid && record.visible && host::InFilter(paint, window, filterMin, filterMax)) {
            if (msg)
                *msg = paint;
            return 1;
        }
    }
    return 0;
}

BOOL TranslateMessage(const MSG* msg)
{
    // Character messages are not made: nothing in the program reads them.
    if (!msg)
        return 0;
    // A key-down reports 1 as though it had been translated; other messages report 0.
    return msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN ? 1 : 0;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // A thread message has no window, so it is not dispatched anywhere.
    if (!msg || !msg->hwnd)
        return 0;
    return host::DeliverMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

HACCEL LoadAcceleratorsA(HINSTANCE, const char* name)
{
    const host::ModuleResources* resources = Windowing().resources;
    if (!resources || !IS_INTRESOURCE(name))
        return nullptr;
    // Only numeric names are searched. The handle returned is the table's index plus 1, which
    // TableOf undoes.
    auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    for (size_t i = 0; i < resources->accelerators.size(); ++i) {
        if (resources->accelerators[i].id == id)
            return reinterpret_cast<HACCEL>(i + 1);
    }
    return nullptr;
}

int TranslateAcceleratorA(HWND window, HACCEL table, MSG* msg)
{
    const host::AcceleratorTable* accelerators = host::TableOf(table);
    if (!accelerators || !msg || !host::FindWindowRecord(window))
        return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return 0;
    // Bit 29 of a key message says Alt was held; the stand-in knows no other
    // modifier state, so entries asking for Shift or Control never match.
    bool alt = (static_cast<uintptr_t>(msg->lParam) >> 29) & 1;
    for (const ACCEL& entry : accelerators->entries) {
        // Only virtual-key entries take part; character-code entries are skipped.
        if (!(entry.fVirt & FVIRTKEY) || entry.key != msg->wParam)
            continue;
        if (entry.fVirt & (FSHIFT | FCONTROL))
            continue;
        if (((entry.fVirt & FALT) != 0) != alt)
            continue;
        // A high word of 1 marks the command as coming from an accelerator. The first matching
        // entry ends the search.
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}
