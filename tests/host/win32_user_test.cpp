/*
 * Exercises the host's windowing layer through its Win32-style calls. One recording window
 * procedure logs each message it receives into a global list and then hands it to the default
 * procedure, so tests compare what arrived with what they expect. Each test starts from
 * ResetWindowing with the test class registered anew and a cleared log. It ends by resetting
 * windowing and module resources, so no window, queue entry or resource table carries over. The
 * clock test at the end checks the fixed and real millisecond clocks.
 */
#include "host/millisecond_clock.h"
#include "host/win32_user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One delivered message as the recording procedure saw it; lParam is not kept.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
};

// Shared log filled by RecordingProc; tests clear it before the part whose messages they check.
std::vector<Seen> g_seen;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back({window, message, wParam});
    // Passing on to the default procedure keeps its handling, such as validating on WM_PAINT,
    // which the paint test relies on.
    return DefWindowProcA(window, message, wParam, lParam);
}

// Just the message codes of the log, in arrival order.
std::vector<UINT> Messages()
{
    std::vector<UINT> messages;
    for (const Seen& seen : g_seen)
        messages.push_back(seen.message);
    return messages;
}

class WindowingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Reset first so the registration below starts from an empty windowing state.
        host::ResetWindowing();
        g_seen.clear();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = "TestClass";
        // RegisterClassA returns zero on failure, so a failed registration stops the test before
        // any window is made.
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }
    void TearDown() override
    {
        host::ResetWindowing();
        // Tests that install resources hand in a local object, so the pointer is cleared before
        // that object goes out of scope.
        host::SetModuleResources(nullptr);
    }

    // Makes a 640 by 480 popup of the test class; its WM_CREATE reaches the log.
    HWND Make(const char* title = "Title")
    {
        return CreateWindowExA(0, "TestClass", title, WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                               nullptr);
    }
};

TEST_F(WindowingTest, PostedMessagesComeInOrderThenQuitThenNothing)
{
    HWND window = Make();
    ASSERT_TRUE(PostMessageA(window, WM_USER, 1, 0));
    ASSERT_TRUE(PostMessageA(window, WM_USER + 1, 2, 0));
    PostQuitMessage(7);
    // The quit message is queued alongside the two posts, giving three.
    EXPECT_EQ(host::QueuedMessageCount(), 3);

    MSG msg{};
    // With PM_NOREMOVE the filtered peek leaves both messages queued, so the removal loop below
    // still sees all three.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));  // a filter skips ahead
    EXPECT_EQ(msg.wParam, 2u);
    std::vector<UINT> order;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_QUIT}));
    // WM_QUIT carries the code given to PostQuitMessage in wParam.
    EXPECT_EQ(msg.wParam, 7u);
    // The log holds WM_CREATE from creation and the two posted messages; dispatching WM_QUIT did
    // not reach the procedure.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_USER, WM_USER + 1}));
}

TEST_F(WindowingTest, AMessageForADestroyedWindowIsNotPostedOrDelivered)
{
    HWND window = Make();
    // Queued before destruction, so the loop below checks that destroying the window also drops it
    // from the queue.
    PostMessageA(window, WM_USER, 0, 0);
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    // Drop the messages sent during destruction itself, so only queued deliveries are checked.
    g_seen.clear();
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_TRUE(g_seen.empty());
    // A send to a dead handle returns zero without calling the procedure.
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
}

TEST_F(WindowingTest, ShowingAWindowActivatesItAndFocusMovesWithTheDesktop)
{
    HWND window = Make();
    g_seen.clear();
    ShowWindow(window, SW_SHOWDEFAULT);
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetForegroundWindow(), window);
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE}));
    // WM_ACTIVATEAPP's wParam is 1 on gaining activation and 0 on losing it.
    EXPECT_EQ(g_seen[0].wParam, 1u);
    EXPECT_EQ(LOWORD(g_seen[1].wParam), WA_ACTIVE);

    g_seen.clear();
    // Losing the app focus sends the window-level deactivation before the app-level one, the
    // reverse of the order on gaining it.
    host::SetAppFocus(false);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP}));
    EXPECT_EQ(g_seen[0].wParam, 0u);
    EXPECT_EQ(g_seen[1].wParam, 0u);

    g_seen.clear();
    host::SetAppFocus(true);
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE}));
}

TEST_F(WindowingTest, MinimiseAndRestoreReportTheirSizeKinds)
{
    HWND window = Make();
    ShowWindow(window, SW_SHOWDEFAULT);
    g_seen.clear();
    // Minimising is asked for through the system command and restoring through ShowWindow; between
    // them exactly two WM_SIZE kinds are logged.
    SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(window));
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsIconic(window));
    std::vector<WPARAM> sizes;
    for (const Seen& seen : g_seen) {
        if (seen.message == WM_SIZE)
            sizes.push_back(seen.wParam);
    }
    EXPECT_EQ(sizes, (std::vector<WPARAM>{SIZE_MINIMIZED, SIZE_RESTORED}));
}

TEST_F(WindowingTest, FindWindowMatchesClassWithoutCaseAndTitleExactly)
{
    HWND window = Make("Quarnel PC");
    // The class name matches regardless of case, the title only exactly.
    EXPECT_EQ(FindWindowA("testclass", "Quarnel PC"), window);
    EXPECT_EQ(FindWindowA("TestClass", "quarnel pc"), nullptr);
    EXPECT_EQ(FindWindowA("Other", nullptr), nullptr);
    EXPECT_EQ(GetLastActivePopup(window), window);
    // Only that the thread and process id call is stable for one window is checked, not its value.
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), GetWindowThreadProcessId(window, nullptr));
    EXPECT_FALSE(UnregisterClassA("TestClass", nullptr));  // a class with live windows stays
    DestroyWindow(window);
    // Once the last window of the class is destroyed the class can go.
    EXPECT_TRUE(UnregisterClassA("TestClass", nullptr));
}

TEST_F(WindowingTest, AnAcceleratorTurnsItsKeyIntoACommand)
{
    host::ModuleResources resources;
    // Table 113 maps F2 to command 40004 and Alt+F4 to 40001; both entries match by virtual key.
    resources.accelerators = {{113, {{FVIRTKEY, VK_F2, 40004}, {FVIRTKEY | FALT, VK_F4, 40001}}}};
    host::SetModuleResources(&resources);
    HWND window = Make();
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(113));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(999)), nullptr);

    g_seen.clear();
    MSG key{window, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(window, table, &key), 1);
    // Bit 29 of lParam is the context code marking Alt as held, which the FALT entry requires.
    MSG altF4{window, WM_SYSKEYDOWN, VK_F4, LPARAM{1} << 29, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(window, table, &altF4), 1);
    MSG plainF4{window, WM_KEYDOWN, VK_F4, 0, 0, {0, 0}};
    // F4 without Alt matches no entry, and a key release is not translated, so both return 0 and
    // send nothing.
    EXPECT_EQ(TranslateAcceleratorA(window, table, &plainF4), 0);
    MSG keyUp{window, WM_KEYUP, VK_F2, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(window, table, &keyUp), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, WM_COMMAND);
    // The high word 1 marks the command as coming from an accelerator.
    EXPECT_EQ(g_seen[0].wParam, MAKEWPARAM(40004, 1));
    EXPECT_EQ(g_seen[1].wParam, MAKEWPARAM(40001, 1));
}

TEST_F(WindowingTest, AWindowThatNeedsPaintingGetsWmPaintUntilValidated)
{
    HWND window = Make();
    ShowWindow(window, SW_SHOW);
    MSG msg{};
    // Showing alone queues no paint here; only the invalidation does.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    InvalidateRect(window, nullptr, 0);
    // WM_PAINT is produced while the window stays invalid, and stops once it is validated.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    DispatchMessageA(&msg);  // the default procedure validates
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Fills combo 1001 with three items whose item data is 100 plus their index and keeps the caller's
// pointer in DWLP_USER. On a confirmed selection it stores that item's data through the pointer;
// OK ends the dialog with 5, Cancel with 0.
INT_PTR PickingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        for (const char* text : {"first", "second", "third"}) {
            LRESULT index =
                SendDlgItemMessageA(dialog, 1001, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            // CB_ADDSTRING returns the new item's index, so the data for items 0, 1 and 2 is 100,
            // 101 and 102.
            SendDlgItemMessageA(dialog, 1001, CB_SETITEMDATA, static_cast<WPARAM>(index), 100 + index);
        }
        SendDlgItemMessageA(dialog, 1001, CB_SETCURSEL, 0, 0);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    // The pointer stored at WM_INITDIALOG, read back on each command.
    auto* picked = reinterpret_cast<LRESULT*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (HIWORD(wParam) == CBN_SELENDOK) {
        LRESULT index = SendDlgItemMessageA(dialog, 1001, CB_GETCURSEL, 0, 0);
        *picked = SendDlgItemMessageA(dialog, 1001, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
        return 1;
    }
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 5 : 0);
        return 1;
    }
    return 0;
}

TEST_F(WindowingTest, ADialogRunsItsProcedureAgainstItsControlsAndTheDriver)
{
    host::ModuleResources resources;
    // Dialog 117, captioned Pick, holds combo 1001 and an OK button; there is no dialog 118, which
    // the last call uses.
    resources.dialogs = {
        {117,
         "Pick",
         {{1001, host::ControlKind::ComboBox, nullptr}, {IDOK, host::ControlKind::Button, "OK"}}}};
    host::SetModuleResources(&resources);
    HWND owner = Make();
    LRESULT picked = 0;
    std::vector<std::string> texts;
    // The driver acts in place of a user while the dialog is up: it reads the items, picks index
    // 2, whose data is 102, and presses OK.
    host::SetDialogDriver([&](HWND dialog) {
        texts = host::ComboItems(GetDlgItem(dialog, 1001));
        host::ChooseComboItem(dialog, 1001, 2);
        host::PressButton(dialog, IDOK);
    });
    INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(117), owner, PickingDialogProc,
                                     reinterpret_cast<LPARAM>(&picked));
    EXPECT_EQ(result, 5);
    EXPECT_EQ(picked, 102);
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(host::WindowCount(), 1);  // the dialog and its controls are gone

    host::SetDialogDriver(nullptr);  // nobody there: cancelled
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(117), owner, PickingDialogProc,
                              reinterpret_cast<LPARAM>(&picked)),
              0);
    // A dialog missing from the resources makes the call return -1.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(118), owner, PickingDialogProc, 0), -1);
}

TEST_F(WindowingTest, TheMessageBoxWritesCaptionAndTextToStandardError)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "first line\r\nsecond line", "Error", MB_OK), IDOK);
    // The caption prefixes the line and the CRLF in the text becomes a plain newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: first line\nsecond line\n");
}

TEST_F(WindowingTest, TheCursorIsShownAndHidden)
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    SetCursor(arrow);
    EXPECT_EQ(host::CurrentCursor(), arrow);
    // SetCursor returns the cursor it replaces; a null cursor hides it.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(host::CurrentCursor(), nullptr);
}

TEST(MillisecondClock, TheFixedClockStepsFifteenMillisecondsPerPass)
{
    host::SetClockMode(host::ClockMode::Fixed);
    // In fixed mode the time reads 0 here and moves only by ClockPass, 15 ms each, so two passes
    // give 30.
    EXPECT_EQ(timeGetTime(), 0u);
    host::ClockPass();
    host::ClockPass();
    EXPECT_EQ(timeGetTime(), 30u);
    EXPECT_EQ(timeGetTime(), 30u);  // reading does not move it

    host::SetClockMode(host::ClockMode::Real);
    DWORD first = timeGetTime();
    host::ClockPass();
    EXPECT_GE(timeGetTime(), first);
    // Real time counts from the start of the process, so a test run stays well under an hour.
    EXPECT_LT(timeGetTime(), 3'600'000u);  // counted from the start of the process
}

}  // namespace
