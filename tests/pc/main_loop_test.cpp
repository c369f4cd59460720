/*
 * Runs MainLoopWith with recording services, so each startup, pass and shutdown step appends a
 * line to g_log, and then compares the whole log with the expected order. A run ends through
 * g_QuitRequested, set either by a task in the tasker or by the g_passesBeforeQuit countdown. The
 * idle-wait tests check IdleWaitMilliseconds and WaitForWork on each clock. A last test lets the
 * real ReadPCInput replay an input script through the loop. Before each loop the fixtures set up
 * console memory, a fresh windowing layer with a main window, and the fixed clock.
 */
#include "pc_input_fixture.h"

#include "console/console_memory_setup.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "host/input_source.h"
#include "host/millisecond_clock.h"
#include "host/win32_user.h"
#include "pc/main_globals.h"
#include "pc/main_loop.h"
#include "pc/resources.h"
#include "race/race_thread.h"
#include "render/menu_scene_flag.h"
#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;
// Must be reset before each loop that relies on it.
int g_passesBeforeQuit = -1;  // -1: only a task quits

void Note(std::string text)
{
    g_log.push_back(std::move(text));
}

LRESULT NotingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only application messages are logged, so the window's own system traffic stays out of the
    // compared log.
    if (message >= WM_USER)
        Note("message " + std::to_string(message));
    return DefWindowProcA(window, message, wParam, lParam);
}

// Never returns; TaskSleep(1) gives control back, so each scheduler call runs one more round, and
// the third round asks to quit.
void QuitOnThirdRun(TaskRecord*)
{
    for (int run = 1;; ++run) {
        Note("task");
        if (run == 3) {
            g_QuitRequested = 1;
            Note("quit");
        }
        TaskSleep(1);
    }
}

// Every service only notes its name, except passBegins, which also advances the host clock and
// counts passes down to a quit, and schedulerPass, which runs the real scheduler.
MainLoopServices RecordingServices()
{
    MainLoopServices s{};
    s.releaseAllTextures = [] { Note("release textures"); };
    s.findCDAuxDevice = [] { Note("find CD"); };
    s.openCDAudio = [] { Note("open CD"); };
    s.preloadBikeModels = [] { Note("preload bikes"); };
    s.loadAllCharacterModels = [] { Note("load characters"); };
    s.passBegins = [] {
        host::ClockPass();
        Note("pass");
        // Post-decrement: with 1, the first pass leaves it at 0 and the second pass sets the quit
        // at its start.
        if (g_passesBeforeQuit >= 0 && g_passesBeforeQuit-- == 0)
            g_QuitRequested = 1;
    };
    s.schedulerPass = [] {
        Note("scheduler");
        TaskSchedulerPass();
    };
    s.renderMainWindow = [](HWND) { Note("render"); };
    // Logs the mode and the key-stick values so the tests see what the loop set before input was
    // read.
    s.readPCInput = [](OSContPad*, uint32_t mode) {
        Note("input mode " + std::to_string(mode) + " step " + std::to_string(g_KeyStickStep) + " centre " +
             std::to_string(g_KeyStickCentreStep) + " frame " + std::to_string(g_FrameTime));
    };
    s.controllerDataRead = [] { Note("controller data"); };
    s.padsRead = [] { Note("pads read"); };
    s.expireTextures = [] { Note("expire"); };
    s.updatePCSound = [] { Note("sound"); };
    s.readDeviceCaps = [] { Note("caps"); };
    s.termInput = [] { Note("term input"); };
    s.termPCSound = [] { Note("term sound"); };
    s.termMainWindow = [] { Note("term window"); };
    s.stopCDAudio = [] { Note("stop CD"); };
    return s;
}

class MainLoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        ConsoleMemorySetup(0x80000);
        host::ResetWindowing();
        host::SetModuleResources(&ProgramResources());
        // The fixed clock gives each pass the same length, so the logged frame time is exact.
        host::SetClockMode(host::ClockMode::Fixed);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = NotingProc;
        windowClass.lpszClassName = "LoopTest";
        RegisterClassA(&windowClass);
        g_hInstance = GetModuleHandleA(nullptr);
        g_hMainWindow =
            CreateWindowExA(0, "LoopTest", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        g_log.clear();
        g_QuitRequested = 0;
        // Cleared so the frame time starts the same in every test.
        g_PrevFrameTime = 0;
    }
    void TearDown() override
    {
        host::ResetWindowing();
        host::SetModuleResources(nullptr);
    }
};

TEST_F(MainLoopTest, APassRunsItsStepsInOrderAndAQuitFromATaskEndsTheLoopAtTheNextPass)
{
    TaskCreate(3, QuitOnThirdRun, 4096, 0, 0);
    // Posted before the loop starts, so it is handled before the WM_USER message the loop posts
    // itself.
    PostMessageA(g_hMainWindow, WM_USER + 5, 0, 0);
    // Expected to be cleared by the loop.
    g_TexturesRestored = 1;

    MainLoopWith(RecordingServices());

    const std::string input = "input mode 0 step 10 centre 27 frame 2.500000";  // 15 ms a pass
    const std::vector<std::string> expected = {
        "release textures", "find CD", "open CD", "preload bikes", "load characters",
        // pass 1: the repost of WM_USER follows what was already waiting
        "pass", "message 1029", "message 1024", "scheduler", "task", "scheduler", "task", "render", input,
        "controller data", "pads read", "expire", "sound", "caps",
        // pass 2: the quit comes from the task, the pass still completes
        "pass", "scheduler", "task", "quit", "scheduler", "task", "render", input, "controller data",
        "pads read", "expire", "sound", "caps",
        // pass 3 ends at its start
        "pass", "term input", "term sound", "term window", "stop CD"};
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(g_TexturesRestored, 0u);
    // Afterwards the texture frame is 1000, an accelerator table is loaded and the frame time is
    // back at 0.
    EXPECT_EQ(g_TextureFrame, 1000);
    EXPECT_NE(g_hAccel, nullptr);
    EXPECT_EQ(g_FrameTime, 0.0f);
    // 30 is two passes of 15 ms.
    EXPECT_EQ(g_PrevFrameTime, 30u);
    EXPECT_EQ(g_PaletteBuffer[1], 4162);  // 2 in each field of a 5-6-5 pixel
    EXPECT_EQ(g_PaletteBuffer[15], 15 * 4162);
}

TEST_F(MainLoopTest, TheInputModeFollowsTheSceneAndThePause)
{
    // Keeps only the input lines, without the frame time.
    auto inputLines = [] {
        std::vector<std::string> lines;
        for (const std::string& line : g_log) {
            if (line.rfind("input", 0) == 0)
                lines.push_back(line.substr(0, line.find(" frame")));
        }
        return lines;
    };
    g_MenuSceneFlag = 1;
    g_passesBeforeQuit = 1;
    MainLoopWith(RecordingServices());
    // The menu scene gives mode 1 and a step of 20.
    EXPECT_EQ(inputLines(), (std::vector<std::string>{"input mode 1 step 20 centre 27"}));

    g_log.clear();
    g_QuitRequested = 0;
    // The clock and previous frame time are reset so the second run starts like the first.
    host::SetClockMode(host::ClockMode::Fixed);
    g_PrevFrameTime = 0;
    g_MenuSceneFlag = 0;
    g_RacePaused = 1;
    g_passesBeforeQuit = 1;
    MainLoopWith(RecordingServices());
    // A paused race gives the same mode as the menu.
    EXPECT_EQ(inputLines(), (std::vector<std::string>{"input mode 1 step 20 centre 27"}));
}

TEST(IdleWait, TheLoopSleepsOnlyUntilTheNextRetraceWhenNoThreadMoved)
{
    // The wait is 30 ms times the part of the retrace still to come, rounded up: 0.5 gives 15 and
    // 0.99 gives 1. At 1 or past it, with NaN, or once a thread moved, it is 0, and a negative
    // value gives the full 30.
    const struct {
        float ticks;
        bool moved;
        uint32_t ms;
    } cases[] = {
        {0.0f, false, 30},  {0.5f, false, 15},
        {0.99f, false, 1},  {1.0f, false, 0},
        {3.0f, false, 0},   {0.5f, true, 0},
        {-2.0f, false, 30}, {std::numeric_limits<float>::quiet_NaN(), false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdleWaitMilliseconds(c.ticks, c.moved), c.ms) << c.ticks << " " << c.moved;
}

TEST(IdleWait, OnlyTheRealClockSleeps)
{
    // Half a retrace gone, so the real clock should wait about 15 ms.
    g_RetraceTicks = 0.5f;
    auto timed = [] {
        auto start = std::chrono::steady_clock::now();
        WaitForWork();
        return std::chrono::steady_clock::now() - start;
    };
    host::SetClockMode(host::ClockMode::Fixed);
    // The first call only records the traffic so far, so the calls after it compare against a
    // settled count.
    timed();  // takes note of the traffic so far
    EXPECT_LT(timed(), std::chrono::milliseconds(5));
    host::SetClockMode(host::ClockMode::Real);
    EXPECT_GE(timed(), std::chrono::milliseconds(15));
    // Any new traffic makes WaitForWork return at once, even on the real clock.
    ++g_MesgTraffic;  // a thread moved: the next pass comes at once
    EXPECT_LT(timed(), std::chrono::milliseconds(5));
}

TEST_F(MainLoopTest, WithoutAMainWindowNothingRuns)
{
    // Without a main window the loop runs no step at all, not even a startup one.
    g_hMainWindow = nullptr;
    MainLoopWith(RecordingServices());
    EXPECT_TRUE(g_log.empty());
}

class ScriptedLoopTest : public PcInputTest {};

TEST_F(ScriptedLoopTest, AnInputScriptReachesThePadsPassByPass)
{
    std::filesystem::path script = dir_ / "start.input";
    // Statements need not be in pass order: the one for pass 2 comes after the one for pass 3.
    std::ofstream(script) << "at 1 key g down\n"
                             "at 3 key g up\n"
                             "at 2 key return down\n";
    setenv("QUARNEL_INPUT", script.c_str(), 1);
    host::SetInputSource(nullptr);  // choose again, as at start
    Start();
    host::ResetWindowing();
    g_hInstance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "ScriptTest";
    RegisterClassA(&windowClass);
    g_hMainWindow =
        CreateWindowExA(0, "ScriptTest", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    g_QuitRequested = 0;
    // Five passes run before the quit stops the sixth at its start.
    g_passesBeforeQuit = 5;

    // Static so the capture-free lambda below can reach it.
    static std::vector<uint16_t> buttons;
    buttons.clear();
    MainLoopServices services = RecordingServices();
    // No tasks run, so only input affects the pads.
    services.schedulerPass = [] {};
    services.readPCInput = [](OSContPad* pads, uint32_t mode) {
        ReadPCInput(pads, mode);
        buttons.push_back(g_ContPads[0].button);
    };
    // Advancing the script after the pads are read gives one script pass per loop pass.
    services.padsRead = host::AdvanceInputPass;
    MainLoopWith(services);

    // In a race G is A; Return means nothing.
    EXPECT_EQ(buttons, (std::vector<uint16_t>{0, kPadA, kPadA, 0, 0}));
}

}  // namespace
