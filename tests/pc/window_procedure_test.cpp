/*
 * Tests the main window's message handling on the host's emulated windowing, from start-up through
 * minimising, focus changes, menu loops, close and size requests, the about key, device
 * capabilities and a second start. SetUp gives each process its own settings file, resets the
 * host, fixes the clock and offers an 800 x 600 mode. It then creates the window through
 * initmainwindow and installs kRecording, so restores and pauses land in g_calls in order.
 * TearDown undoes this. Draws renders one step with a one-command frame list and reports whether
 * exactly one frame was presented. The last test checks SimpleWindowProc alone on a bare window.
 */
#include "host/ddraw.h"
#include "host/millisecond_clock.h"
#include "host/presenter.h"
#include "host/win32_user.h"
#include "pc/main_globals.h"
#include "pc/main_loop.h"
#include "pc/pc_input.h"
#include "pc/resources.h"
#include "pc/win_main.h"
#include "pc/window_procedure.h"
#include "render/d3d_scene.h"
#include "render/d3d_window.h"
#include "render/driver_list.h"
#include "render/scene_lists.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The service lambdas capture nothing, so they reach their log through this global. SetUp clears
// it once the window exists.
std::vector<std::string> g_calls;

// Records the restores; passes pauses on, so drawing follows them.
const WindowServices kRecording = {
    .restoreSurfaces =
        [](D3DWindow*) {
            g_calls.push_back("restore surfaces");
            return S_OK;
        },
    .restorePalette =
        [](D3DWindow*) {
            g_calls.push_back("restore palette");
            return S_OK;
        },
    .pause =
        [](D3DWindow* object, BOOL on) {
            g_calls.push_back(on ? "pause" : "resume");
            // The real Pause runs, so pauseCount and whether Draws presents both follow the
            // recorded pauses.
            return object->Pause(on);
        },
    .restoreAllTextures = [] { g_calls.push_back("restore textures"); },
    .changeDriver = DefaultWindowServices().changeDriver,
    .changeDevice = DefaultWindowServices().changeDevice,
    .changeMode = DefaultWindowServices().changeMode,
};

// The main window as start-up makes it, on the host's device.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time from sharing
        // one settings file.
        settings_ =
            std::filesystem::path(testing::TempDir()) / ("quarnel-window-" + std::to_string(getpid()));
        setenv("QUARNEL_CONFIG", settings_.c_str(), 1);
        unsetenv("QUARNEL_INPUT");
        host::ResetWindowing();
        host::SetModuleResources(&ProgramResources());
        host::SetClockMode(host::ClockMode::Fixed);
        host::AddDisplayMode(800, 600);
        g_hInstance = GetModuleHandleA(nullptr);
        // initmainwindow returns 1 on success. The ASSERT stops the test before window_ and
        // object_ are read from the globals it sets.
        ASSERT_EQ(initmainwindow(), 1);
        window_ = g_hMainWindow;
        object_ = g_MainWindowObject;
        // The recording services are installed only after start-up, and g_calls is cleared, so
        // nothing done during creation is counted.
        SetWindowServices(&kRecording);
        g_calls.clear();
    }
    void TearDown() override
    {
        // The recording services are removed before TermMainWindow, so the shutdown does not reach
        // these lambdas.
        SetWindowServices(nullptr);
        host::SetDialogDriver(nullptr);
        TermInput();
        TermMainWindow();
        delete g_Scene;
        g_Scene = nullptr;
        g_FrameDisplayList = nullptr;
        ReleaseDriverList();
        host::ResetWindowing();
        host::SetModuleResources(nullptr);
        std::filesystem::remove(settings_);
    }

    // Whether a render step shows the frame the game left.
    bool Draws()
    {
        // The list pointer is set only around the render and cleared after it, so no later frame
        // reads frame_. Exactly one more presented frame means this step drew.
        g_FrameDisplayList = frame_;
        long before = host::ThePresenter().FramesPresented();
        RenderMainWindow(window_);
        g_FrameDisplayList = nullptr;
        return host::ThePresenter().FramesPresented() == before + 1;
    }

    std::filesystem::path settings_;
    HWND window_ = nullptr;
    D3DWindow* object_ = nullptr;
    GbiCommand frame_[1] = {};
};

TEST_F(MainWindowTest, StartUpLeavesTheObjectInTheWindowAndActive)
{
    // The window's user data holds the object pointer; the kMsg queries below answer from the same
    // object.
    EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(object_));
    EXPECT_TRUE(object_->flags & kWindowActive);
    EXPECT_EQ(object_->scene, g_Scene);
    EXPECT_EQ(SendMessageA(window_, kMsgIsObjectReady, 0, 0), 1);
    EXPECT_EQ(SendMessageA(window_, kMsgGetObject, 0, 0), reinterpret_cast<LRESULT>(object_));
    EXPECT_EQ(SendMessageA(window_, kMsgGetBackBuffer, 0, 0), reinterpret_cast<LRESULT>(object_->backBuffer));
    // Start-up leaves exactly one message queued.
    EXPECT_EQ(host::QueuedMessageCount(), 1);  // the input re-synchronisation
    EXPECT_TRUE(Draws());

    // A second, default-made object announced through kMsgObjectCreated does not replace the one
    // already in the window.
    D3DWindow unready;
    SendMessageA(window_, kMsgObjectCreated, 0, reinterpret_cast<LPARAM>(&unready));
    EXPECT_EQ(SendMessageA(window_, kMsgGetObject, 0, 0), reinterpret_cast<LRESULT>(object_));
}

TEST_F(MainWindowTest, NothingIsDrawnWhileMinimisedAndRestoringBringsSurfacesThenTextures)
{
    ShowWindow(window_, SW_MINIMIZE);
    // Minimising sets g_WindowMinimised and stops drawing, but calls no restore.
    EXPECT_EQ(g_WindowMinimised, 1u);
    EXPECT_FALSE(Draws());
    EXPECT_TRUE(g_calls.empty());

    ShowWindow(window_, SW_RESTORE);
    EXPECT_EQ(g_WindowMinimised, 0u);
    // Restoring brings back surfaces, then textures, with no palette restore, unlike regaining
    // focus below.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"restore surfaces", "restore textures"}));
    EXPECT_TRUE(Draws());
}

TEST_F(MainWindowTest, CloseRequestsLeaveTheWindowOpen)
{
    EXPECT_EQ(SendMessageA(window_, WM_CLOSE, 0, 0), 0);
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(kCmdClose, 0), 0);
    SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(g_hMainWindow, window_);
}

TEST_F(MainWindowTest, MaximiseMoveAndSizeAreRefusedAndTheWindowKeepsTheSurfaceSize)
{
    EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, SC_MAXIMIZE, 0), 0);
    EXPECT_FALSE(IsZoomed(window_));
    EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, SC_MOVE, 0), 0);
    // The low four bits of an SC_ command belong to the system, so the refusal must hold with them
    // set, as in SC_SIZE | 2.
    EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, SC_SIZE | 2, 0), 0);

    // After the mode is 800 x 600, a request to move to (50, 60) at 300 x 200 still leaves the
    // window at 0, 0, 800, 600.
    ASSERT_EQ(object_->ChangeMode(800, 600, 16), S_OK);
    SetWindowPos(window_, nullptr, 50, 60, 300, 200, 0);
    RECT rect;
    GetWindowRect(window_, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);
    MINMAXINFO limits{};
    // WM_GETMINMAXINFO returns 0 and fills both the minimum and the maximum track size from the
    // 800 x 600 surface.
    EXPECT_EQ(SendMessageA(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits)), 0);
    EXPECT_EQ(limits.ptMinTrackSize.x, 800);
    EXPECT_EQ(limits.ptMaxTrackSize.y, 600);
}

TEST_F(MainWindowTest, AwayFromTheDesktopTheCursorShowsAndDrawingStops)
{
    // Losing focus clears kWindowActive, sets g_AppInactive, shows the arrow cursor and stops
    // drawing.
    host::SetAppFocus(false);
    EXPECT_FALSE(object_->flags & kWindowActive);
    EXPECT_EQ(g_AppInactive, 1u);
    SendMessageA(window_, WM_SETCURSOR, 0, 0);
    EXPECT_EQ(host::CurrentCursor(), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_FALSE(Draws());

    host::SetAppFocus(true);
    EXPECT_TRUE(object_->flags & kWindowActive);
    EXPECT_EQ(g_AppInactive, 0u);
    // Regaining focus restores surfaces, then the palette, then textures, hides the cursor (a null
    // cursor) and lets drawing go on.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"restore surfaces", "restore palette", "restore textures"}));
    SendMessageA(window_, WM_SETCURSOR, 0, 0);
    EXPECT_EQ(host::CurrentCursor(), nullptr);
    EXPECT_TRUE(Draws());
}

TEST_F(MainWindowTest, AMenuLoopPausesTheObjectUntilItEnds)
{
    SendMessageA(window_, WM_ENTERMENULOOP, 0, 0);
    // Entering the menu loop raises pauseCount to 1; leaving it drops the count back to 0 and
    // queues one more re-synchronisation, two with start-up's.
    EXPECT_EQ(object_->pauseCount, 1u);
    EXPECT_EQ(host::CurrentCursor(), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_FALSE(Draws());
    SendMessageA(window_, WM_EXITMENULOOP, 0, 0);
    EXPECT_EQ(object_->pauseCount, 0u);
    EXPECT_EQ(host::CurrentCursor(), nullptr);
    EXPECT_EQ(g_AppInactive, 0u);
    EXPECT_EQ(host::QueuedMessageCount(), 2);  // a second re-synchronisation
    EXPECT_TRUE(Draws());
}

TEST_F(MainWindowTest, TheAboutKeyShowsTheBoxWhileTheGameIsPaused)
{
    uint32_t pausedDuringBox = 0;
    // Runs while the about box is open: it records pauseCount at that moment and presses OK, so
    // the box closes before TranslateAcceleratorA returns.
    host::SetDialogDriver([&](HWND dialog) {
        pausedDuringBox = object_->pauseCount;
        host::PressButton(dialog, IDOK);
    });
    HACCEL table = LoadAcceleratorsA(g_hInstance, MAKEINTRESOURCEA(kAcceleratorTable));
    MSG key{window_, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
    // F1 in the accelerator table is translated (the call returns 1) into the about command, which
    // pauses around the box and resumes after it.
    ASSERT_EQ(TranslateAcceleratorA(window_, table, &key), 1);
    EXPECT_EQ(pausedDuringBox, 1u);
    EXPECT_EQ(object_->pauseCount, 0u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(MainWindowTest, TheDeviceCapabilitiesAreReadOnce)
{
    ReadDeviceCapsOnce();
    // Before any frame is rendered, the read does nothing and g_CapsRead stays 0.
    EXPECT_EQ(g_CapsRead, 0u);  // no frame rendered yet: no device published
    ASSERT_TRUE(Draws());
    ReadDeviceCapsOnce();
    EXPECT_EQ(g_CapsRead, 1u);
    EXPECT_EQ(g_TexCapsAlpha, 1);
    EXPECT_EQ(g_TexCapsPow2, 0);
    EXPECT_EQ(g_TexCapsSquareOnly, 0);
    EXPECT_EQ(g_HardwareDevice, 1);
    // After the first real read, values written by hand survive a third call, which shows the
    // capabilities are not read again.
    g_PaletteBuffer[0] = 0x1234;
    g_TexCapsAlpha = 0;
    ReadDeviceCapsOnce();
    EXPECT_EQ(g_PaletteBuffer[0], 0x1234);
    EXPECT_EQ(g_TexCapsAlpha, 0);
}

TEST_F(MainWindowTest, ASecondStartBringsTheFirstWindowForward)
{
    // While the window exists the call returns 0, and for a minimised, unfocused window it also
    // restores the window and brings it forward. Once the window is gone it returns 1.
    EXPECT_EQ(CheckPreviousInstance(), 0);  // in front and not minimised: just ends
    ShowWindow(window_, SW_MINIMIZE);
    host::SetAppFocus(false);
    EXPECT_EQ(CheckPreviousInstance(), 0);
    EXPECT_FALSE(IsIconic(window_));
    EXPECT_EQ(GetForegroundWindow(), window_);
    TermMainWindow();
    EXPECT_EQ(CheckPreviousInstance(), 1);
}

TEST(SimpleWindowProc, KeepsTheInactiveFlagAndAsksForInputAgainAfterALoop)
{
    // This test has no fixture, so it resets the host's windowing itself at the start and at the
    // end.
    host::ResetWindowing();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = SimpleWindowProc;
    windowClass.lpszClassName = "Simple";
    RegisterClassA(&windowClass);
    HWND window =
        CreateWindowExA(0, "Simple", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    EXPECT_EQ(g_AppInactive, 0u);

    const struct {
        UINT message;
        WPARAM wParam;
        uint32_t inactive;
        int queued;  // re-synchronisations waiting
    } cases[] = {
        {WM_ENTERMENULOOP, 0, 1, 0}, {WM_EXITMENULOOP, 0, 0, 1}, {WM_ACTIVATE, WA_INACTIVE, 1, 1},
        {WM_ENTERSIZEMOVE, 0, 1, 1}, {WM_EXITSIZEMOVE, 0, 0, 2}, {WM_SYSCOMMAND, SC_MINIMIZE, 0, 2},
        {WM_EXITMENULOOP, 0, 1, 3},  {kMsgSyncAcquire, 0, 1, 3},
    };
    // The rows run in order on one window, so each expects the state left by the ones before. The
    // queued count only grows: each WM_EXITMENULOOP or WM_EXITSIZEMOVE adds one, from 0 up to 3,
    // while kMsgSyncAcquire adds none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SendMessageA(window, c.message, c.wParam, 0);
        EXPECT_EQ(g_AppInactive, c.inactive);
        EXPECT_EQ(host::QueuedMessageCount(), c.queued);
    }
    EXPECT_TRUE(IsIconic(window));  // the default handled the minimise

    DestroyWindow(window);
    // Destroying the window queues the quit message, bringing the count from 3 to 4.
    EXPECT_EQ(host::QueuedMessageCount(), 4);  // the quit message
    host::ResetWindowing();
}

}  // namespace
