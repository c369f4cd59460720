/*
 * Starts the process and owns the main window. WinMain runs a fixed order: the first-run check,
 * the command line, start-up checks and the window (initmain), then the task library, work memory,
 * fog ramp, data image, sound, the console boot thread and finally the main loop. CreateMainWindow
 * makes the window and its D3DWindow object together, and also starts input and installs the
 * key-binding services; DestroyMainWindow and TermMainWindow undo them. The window handle and
 * object live in globals that the window procedure shares.
 */
#include "pc/win_main.h"
#include "console/console_memory_setup.h"
#include "console/debug_print.h"
#include "console/tasker/support_lib.h"
#include "data/rom_image.h"
#include "frontend/key_redefine_page.h"
#include "host/ddraw.h"
#include "host/user_data_dir.h"
#include "host/win32_user.h"
#include "pc/command_line.h"
#include "pc/dx_version.h"
#include "pc/main_globals.h"
#include "pc/main_loop.h"
#include "pc/pc_input.h"
#include "pc/scene_services.h"
#include "pc/window_procedure.h"
#include "race/boot.h"
#include "render/d3d_scene.h"
#include "render/d3d_window.h"
#include "render/display_list.h"
#include "sound/pc_sound.h"

#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kWorkRamSize = 0x80000;
// Compared with the version GetDXVersion reports; below it a message box is shown and start-up
// stops.
constexpr uint32_t kMinimumDxVersion = 0x500;
constexpr int kWindowExtraBytes = 4;

}  // namespace

// The marker is opened by its bare name, so relative to the working directory. No marker means not
// a first run; a marker together with the note in the user's data folder also means not a first
// run, and the marker is left in place.
void CheckFirstRunMarker()
{
    g_FirstRun = 0;
    std::FILE* marker = std::fopen(kFirstRunMarker, "rb");
    if (!marker)
        return;
    std::fclose(marker);
    const std::string over = host::UserDataPath(kFirstRunOverNote);
    if (std::FILE* note = std::fopen(over.c_str(), "rb")) {
        std::fclose(note);
        return;
    }
    // A marker that is removed is enough; otherwise the note is written so the next start takes
    // the early return above.
    g_FirstRun = 1;
    // mended: the marker is deleted with a file call instead of a command
    // given to the system's command interpreter.
    if (std::remove(kFirstRunMarker) == 0)
        return;
    // mended: a data directory that keeps its marker (an installed, read-only
    // one) no longer makes every run a first run that ignores the player's
    // settings: the user's data folder notes that the first run is over.
    if (host::MakeUserDataDirectory()) {
        // An empty file is enough, since only its existence is checked.
        if (std::FILE* note = std::fopen(over.c_str(), "wb"))
            std::fclose(note);
    }
}

int WinMain(HINSTANCE, HINSTANCE, const char* commandLine, int)
{
    // The first-run check comes before the command line is parsed, and the command line before
    // initmain, since the display size it sets is offered as a mode right after.
    CheckFirstRunMarker();
    ParseCommandLine(commandLine);
    // The desktop offers the size the command line asks for.
    host::AddDisplayMode(static_cast<DWORD>(g_DisplayWidth), static_cast<DWORD>(g_DisplayHeight));
    DebugPrintf("initialising app..\n");

    // The static flag makes the start-up sequence run once even if WinMain is entered again; a
    // repeated call goes straight to the return of 0.
    static bool started = false;
    if (!started) {
        started = true;
        // mended: a game that cannot set up its display ended with status 0
        // and no word; the reason has been given on stderr by then.
        if (!initmain()) {
            std::fprintf(stderr, "quarnel: the game cannot start\n");
            return 1;
        }
        DebugPrintf("initmain done.\n");
        SupportLibStartup();
        ConsoleMemorySetup(kWorkRamSize);
        InitFogRamp();
        // mended: an incomplete data image was reported and then run on; the
        // game now stops, each missing, empty or damaged file named above.
        if (!LoadRomImage()) {
            std::fprintf(stderr, "quarnel: the game's data in \"%s\" is incomplete; it cannot start\n",
                         RomDataDirectory().c_str());
            // initmain has created the window by now, so a data failure tears it down before
            // returning.
            TermMainWindow();
            return 1;
        }
        InitPCSound();
        BootIdleThread();
        // MainLoop returns when the game ends; the exit status then is 0.
        MainLoop();
    }
    DebugPrintf("WinMain - Exit, status = %08lX", 0ul);
    return 0;
}

// Each step returns 0 at the first failure and the later ones are not run: a module handle, a high
// enough display-library version, no other instance, then the main window.
int initmain()
{
    DebugPrintf("initmain().\n");
    g_hInstance = GetModuleHandleA(nullptr);
    if (!g_hInstance)
        return 0;
    uint32_t version = 0;
    uint32_t platform = 0;
    GetDXVersion(&version, &platform);
    DebugPrintf("got dx ver.\n");
    if (version < kMinimumDxVersion) {
        MessageBoxA(
            nullptr,
            "This App requires DX 5.0 or greater\r\nin order to run.\n Please run DX5ENG.EXE on the root "
            "of the Quarnel CD\n to install DX 5.0.",
            "Error", MB_OK);
        return 0;
    }
    DebugPrintf("cheking prev app.\n");
    if (!CheckPreviousInstance())
        return 0;
    DebugPrintf("no prev app.\n");
    if (!initmainwindow())
        return 0;
    DebugPrintf("done initmainwindow.\n");
    return 1;
}

// Looks for another window with the main class and title. If it belongs to the foreground window's
// thread and is not minimised it is already in front and nothing is done. Otherwise its last
// active popup (or the window itself) is restored if minimised and brought forward. Both cases
// return 0 so this process stops.
int CheckPreviousInstance()
{
    HWND other = FindWindowA(kMainWindowClass, kMainWindowTitle);
    if (!other)
        return 1;
    HWND foreground = GetForegroundWindow();
    DWORD foregroundThread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    if (foregroundThread && GetWindowThreadProcessId(other, nullptr) == foregroundThread && !IsIconic(other))
        return 0;
    HWND popup = GetLastActivePopup(other);
    if (IsIconic(popup))
        ShowWindow(popup, SW_RESTORE);
    BringWindowToTop(popup);
    SetForegroundWindow(popup);
    return 0;
}

// Registers the class with MainWindowProc and the resource icon and menu, then creates the popup
// window with a z-buffer. It builds the scene, installs the scene services before attaching it,
// and only then publishes the handle and posts kMsgSyncAcquire.
int initmainwindow()
{
    DebugPrintf("loadcursor.\n");
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = kWindowExtraBytes;
    windowClass.hInstance = g_hInstance;
    windowClass.hIcon = LoadIconA(g_hInstance, MAKEINTRESOURCEA(kIconMain));
    windowClass.hCursor = arrow;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = MAKEINTRESOURCEA(kMenuMain);
    windowClass.lpszClassName = kMainWindowClass;
    if (!RegisterClassA(&windowClass))
        return 0;
    DebugPrintf("done reg.class.\n");

    HWND window = nullptr;
    // The window is created at 640 x 480 whatever the command line says: the
    // display mode decides the surface size.
    HRESULT hr =
        CreateMainWindow(WS_EX_APPWINDOW, kMainWindowClass, kMainWindowTitle, WS_POPUP, 0, 0, 640, 480,
                         nullptr, nullptr, g_hInstance, nullptr, 1, &window, &g_MainWindowObject);
    if (FAILED(hr)) {
        std::fprintf(stderr, "quarnel: the main window and its display could not be set up\n");
        return 0;
    }
    g_Scene = new D3DScene;
    InstallSceneServices();
    if (FAILED(g_MainWindowObject->AttachScene(g_Scene)))
        return 0;
    g_hMainWindow = window;
    // Posted, so it is handled once messages are pumped; MainWindowProc answers it with the
    // sync-acquire log and default WM_ACTIVATE handling.
    PostMessageA(window, kMsgSyncAcquire, 0, 0);
    return 1;
}

// A null className is rejected; a null instance becomes this module and a null parent the desktop
// window. The window is shown before the object's Create, which receives its handle. On failure
// the object is deleted, and the window too once it exists; the outputs are written only on
// success, handing the object to the caller. A failure of input start-up is only logged and still
// returns S_OK.
HRESULT CreateMainWindow(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param,
                         BOOL wantZBuffer, HWND* outWindow, D3DWindow** outObject)
{
    if (!className)
        return E_INVALIDARG;
    if (!instance)
        instance = GetModuleHandleA(nullptr);
    if (!parent)
        parent = GetDesktopWindow();
    auto* object = new D3DWindow;
    HWND window =
        CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu, instance, param);
    if (!window) {
        delete object;
        return E_FAIL;
    }
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    HRESULT hr = object->Create(window, nullptr, 0, 0, 0, 0, nullptr, wantZBuffer != 0);
    if (FAILED(hr)) {
        delete object;
        DestroyWindow(window);
        return hr;
    }
    if (outWindow)
        *outWindow = window;
    if (outObject)
        *outObject = object;
    if (!InitPCInput(window, instance))
        DebugPrintf("InitPCInput failed; no input devices\n");
    // The key-binding services are installed only after the window and its input exist.
    g_KeyBindingServices = {
        .match = Matchn64button,
        .returnUp = IsReturnKeyUp,
        .escapeUp = IsEscapeKeyUp,
        .setDefaults = SetDefaultGameKeys,
        .store = StoreControllerRegInfo,
    };
    return S_OK;
}

// The window is destroyed before its class is unregistered, because Windows refuses to unregister
// a class while windows of it remain.
void TermMainWindow()
{
    DestroyMainWindow();
    UnregisterClassA(kMainWindowClass, g_hInstance);
}

// Both globals are cleared, so a second call finds nothing to destroy; it always returns 0.
int DestroyMainWindow()
{
    if (IsWindow(g_hMainWindow))
        DestroyWindow(g_hMainWindow);
    g_hMainWindow = nullptr;
    if (g_MainWindowObject) {
        delete g_MainWindowObject;
        g_MainWindowObject = nullptr;
    }
    return 0;
}
