// The process: start-up checks, the one main window with its window and
// device object, the memory and task machinery, the data image, sound, the
// console boot and then the main loop; shut-down in the reverse order.
#pragma once

#include "host/win32_types.h"

class D3DWindow;

inline constexpr const char* kMainWindowClass = "DorizIrori";
inline constexpr const char* kMainWindowTitle = "Quarnel PC";
inline constexpr const char* kFirstRunMarker = "firstime";
// In the user's data folder: the first run is over although the data
// directory could not lose its marker.
inline constexpr const char* kFirstRunOverNote = "firstime.over";

// 0 after a run that ended normally, 1 when the game could not start (the
// reason is on stderr).
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int showCommand);

// Sets g_FirstRun from the marker file in the data directory and deletes the
// file (or, when it cannot be deleted, notes in the user's data folder that
// the first run is over).
void CheckFirstRunMarker();

// 1 to go on, 0 to end the process.
int initmain();
// 1 when no other instance runs, 0 when one does (after bringing it forward).
int CheckPreviousInstance();
// 1 on success, 0 on failure.
int initmainwindow();

HRESULT CreateMainWindow(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param,
                         BOOL wantZBuffer, HWND* outWindow, D3DWindow** outObject);

void TermMainWindow();
int DestroyMainWindow();
