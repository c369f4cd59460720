// The records behind the window stand-in's handles, shared by its sources.
#pragma once

#include "host/win32_user.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace host {

struct ClassRecord {
    WNDCLASSA info;
    std::string name;
    std::string menuName;  // empty, or "#<id>" for a numbered menu
};

struct ComboItem {
    std::string text;
    LRESULT data = 0;
};

struct WindowRecord {
    std::string className;  // as registered (compared without regard to case)
    std::string title;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    bool minimised = false;
    bool maximised = false;
    bool invalid = false;
    LONG_PTR userData = 0;

    // A dialog: its procedure, its user word and how it ended.
    DLGPROC dialogProcedure = nullptr;
    LONG_PTR dialogUser = 0;
    bool ended = false;
    INT_PTR result = 0;

    // A control of a dialog.
    int controlId = 0;
    bool combo = false;
    std::vector<ComboItem> items;
    int selection = -1;
};

struct WindowingState {
    std::map<std::string, ClassRecord> classes;  // by lower-case name
    std::map<uintptr_t, WindowRecord> windows;   // by handle number
    uintptr_t nextHandle = 0x100;
    HWND active = nullptr;      // the active window while the application is in the foreground
    HWND lastActive = nullptr;  // kept while it is in the background
    bool foreground = true;
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;
    HCURSOR cursor = nullptr;
    DialogDriver dialogDriver;
    const ModuleResources* resources = nullptr;
};

WindowingState& Windowing();

// The record of a live window, or null.
WindowRecord* FindWindowRecord(HWND window);

std::string LowerCase(const char* text);

// Sends a message to a window's procedure, a dialog's procedure or a combo
// box; 0 for a handle that is not a window.
LRESULT DeliverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace host
