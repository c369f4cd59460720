/*
 * Exercises D3DWindow's life cycle on a real window whose procedure records the object's
 * notifications. Each test first calls Create, which must return S_OK and leave the window ready.
 * Tests that draw also attach a D3DScene and point g_FrameDisplayList at a frame, because
 * DrawFrame presents nothing without one and clears the pointer once it has drawn. Faults injected
 * into the host layer (refused display modes, a flip still drawing, lost surfaces) check that the
 * window ends in a working state. Success is judged by the host presenter's frame count and the
 * reports recorded.
 */
#include "driver_fixture.h"

#include "console/os/os_services.h"
#include "host/millisecond_clock.h"
#include "host/presenter.h"
#include "host/win32_user.h"
#include "pc/main_globals.h"
#include "render/d3d_device.h"
#include "render/d3d_scene.h"
#include "render/d3d_window.h"
#include "render/scene_lists.h"

#include <memory>
#include <vector>

namespace {

// Notifications caught by ReportingProc as (message, lParam) pairs, in arrival order. SetUp
// empties it after the window opens, and some tests clear it again so back() or front() is the
// report of the step under test.
std::vector<std::pair<UINT, LPARAM>> g_reports;

// Records only messages whose value lies between kMsgObjectCreated and kMsgDeviceChanged. It
// passes every message on to DefWindowProcA so the window behaves as usual.
LRESULT ReportingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= kMsgObjectCreated && message <= kMsgDeviceChanged)
        g_reports.emplace_back(message, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

class D3DWindowTest : public WindowedDeviceTest {
protected:
    void SetUp() override
    {
        OpenWindow("DeviceTest", ReportingProc);
        // Registers an 800 x 600 mode with the host; the mode-change tests switch to it.
        host::AddDisplayMode(800, 600);
        // Cleared after the window opens so reports raised during setup don't count against the
        // single kMsgObjectCreated that the first test expects.
        g_reports.clear();
    }

    // Uses a null device and zero size and depth. The ASSERTs here end only this helper, so a
    // failed Create still lets the calling test run on.
    void Create()
    {
        ASSERT_EQ(object_->Create(window_, nullptr, 0, 0, 0, 0, nullptr, true), S_OK);
        ASSERT_TRUE(object_->IsReady());
    }

    void AttachScene()
    {
        scene_ = std::make_unique<D3DScene>();
        ASSERT_EQ(object_->AttachScene(scene_.get()), S_OK);
    }

    // The surface rectangle is the drawing area that the tests compare with the expected display
    // size.
    static RECT Rect(const D3DWindow& object) { return object.surfaceRect; }

    // A zeroed one-command list. Pointing g_FrameDisplayList at it marks a frame as left for
    // DrawFrame to present.
    GbiCommand frame_[1] = {};
};

// RECT has no equality operator, so this one compares all four edges for EXPECT_TRUE(a == b).
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(D3DWindowTest, CreateBringsEveryLayerUpAndFiniTakesThemDown)
{
    // A null window is refused with APPERR_INVALIDPARAMS.
    EXPECT_EQ(object_->Create(nullptr, nullptr, 0, 0, 0, 0, nullptr, true), APPERR_INVALIDPARAMS);
    Create();
    EXPECT_EQ(object_->state, kStateAll);
    // With zero width, height and depth passed in, the surface comes out at 640 x 480.
    EXPECT_TRUE(Rect(*object_) == (RECT{0, 0, 640, 480}));
    EXPECT_NE(object_->backBuffer, nullptr);
    EXPECT_NE(object_->zBuffer, nullptr);
    EXPECT_EQ(object_->palette, nullptr);  // a 16-bit primary has none
    // Create raises exactly one report, carrying the object's own pointer as lParam.
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], std::make_pair(kMsgObjectCreated, reinterpret_cast<LPARAM>(object_.get())));

    EXPECT_EQ(object_->Fini(), S_OK);
    EXPECT_EQ(object_->state, 0u);
    EXPECT_EQ(object_->primary, nullptr);
    EXPECT_EQ(g_reports.back().first, kMsgObjectFini);
    // After Fini, drawing is refused with APPERR_NOT_INITIALIZED.
    EXPECT_EQ(object_->DrawFrame(), APPERR_NOT_INITIALIZED);
}

TEST_F(D3DWindowTest, ARefusedModeFallsBackTo640By480AndTheDisplaySizeFollows)
{
    // The display globals start at 800 x 600 so the test can see them rewritten to the fallback
    // size.
    g_DisplayWidth = 800;
    g_DisplayHeight = 600;
    // The host refuses the next SetDisplayMode. Create must still succeed at 640 x 480, and both
    // the globals and the mode must follow.
    host::InjectFailure(host::FaultPoint::SetDisplayMode, DDERR_UNSUPPORTEDMODE);
    Create();
    EXPECT_TRUE(Rect(*object_) == (RECT{0, 0, 640, 480}));
    EXPECT_EQ(g_DisplayWidth, 640);
    EXPECT_EQ(g_DisplayHeight, 480);
    EXPECT_EQ(object_->mode->Width(), 640u);
}

TEST_F(D3DWindowTest, ADepthTheDisplayRefusesFallsBackTo16Bits)
{
    Create();
    const struct {
        DWORD width, height, depth;
    } cases[] = {{640, 480, 32}, {320, 200, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // The render layer goes down before the primary and comes back after it, so the mode can
        // be swapped while neither exists.
        object_->FiniRender();
        object_->FiniPrimary();
        // A 32-bit 640 x 480 mode and an 8-bit 320 x 200 mode both come out of InitDisplayMode as
        // 16-bit at 640 x 480.
        object_->mode = AddTestMode(*object_->driver, c.width, c.height, c.depth);
        ASSERT_EQ(object_->InitDisplayMode(), S_OK);
        EXPECT_EQ(object_->mode->BitDepth(), 16u);
        EXPECT_EQ(object_->mode->Width(), 640u);
        EXPECT_TRUE(Rect(*object_) == (RECT{0, 0, 640, 480}));
        ASSERT_EQ(object_->INITPRIMARY(), S_OK);
        ASSERT_EQ(object_->initrender(), S_OK);
    }
}

TEST_F(D3DWindowTest, PauseNestsAndAnUnmatchedResumeIsAnError)
{
    Create();
    // Pause(1) raises pauseCount and Pause(0) lowers it. The third Pause(0) finds it already 0,
    // returns APPERR_GENERIC and leaves it at 0.
    EXPECT_EQ(object_->Pause(1), S_OK);
    EXPECT_EQ(object_->Pause(1), S_OK);
    EXPECT_EQ(object_->pauseCount, 2u);
    g_FrameDisplayList = frame_;
    long before = host::ThePresenter().FramesPresented();
    // While paused, DrawFrame still returns S_OK but presents nothing, even with a frame waiting.
    EXPECT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_EQ(host::ThePresenter().FramesPresented(), before);  // nothing drawn while paused
    EXPECT_EQ(object_->Pause(0), S_OK);
    EXPECT_EQ(object_->Pause(0), S_OK);
    EXPECT_EQ(object_->Pause(0), APPERR_GENERIC);
    EXPECT_EQ(object_->pauseCount, 0u);
}

TEST_F(D3DWindowTest, AFrameIsPresentedOnlyWhenTheGameLeftOne)
{
    Create();
    AttachScene();
    long before = host::ThePresenter().FramesPresented();
    EXPECT_EQ(object_->DrawFrame(), S_OK);
    // With no frame list set, DrawFrame succeeds without presenting.
    EXPECT_EQ(host::ThePresenter().FramesPresented(), before);

    g_FrameDisplayList = frame_;
    // Two clock passes advance the host clock by 30 ms in all, which the presented frame turns
    // into one retrace tick.
    host::ClockPass();
    host::ClockPass();
    float ticks = g_RetraceTicks;
    EXPECT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_EQ(host::ThePresenter().FramesPresented(), before + 1);
    // Presenting consumes the frame by resetting the pointer, so the same list isn't drawn twice.
    EXPECT_EQ(g_FrameDisplayList, nullptr);
    EXPECT_FLOAT_EQ(g_RetraceTicks - ticks, 1.0f);  // 30 ms of clock
    // Drawing publishes the window's 3D device through g_D3DDevice, which the display-list code
    // uses.
    EXPECT_EQ(g_D3DDevice, object_->device3D);
}

TEST_F(D3DWindowTest, AFlipStillDrawingRendersAgainWithoutASecondFlip)
{
    Create();
    AttachScene();
    D3DDeviceRecorder recorder;
    // No pixels are rasterised; only the calls are recorded, which is all this test counts.
    recorder.drawPixels = false;
    object_->device3D->SetRecorder(&recorder);
    // The flip fails once as still drawing. The frame is rendered again (two BeginScene calls),
    // but no second flip is made, so the presented count stays put.
    host::InjectFailure(host::FaultPoint::Flip, DDERR_WASSTILLDRAWING);
    g_FrameDisplayList = frame_;
    long before = host::ThePresenter().FramesPresented();
    EXPECT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_EQ(host::ThePresenter().FramesPresented(), before);
    EXPECT_EQ(g_FrameDisplayList, nullptr);
    EXPECT_EQ(recorder.Of(D3DRecordedCall::Kind::BeginScene).size(), 2u);
    // Detaches the recorder before it, a local of this test, goes out of scope.
    object_->device3D->SetRecorder(nullptr);
}

TEST_F(D3DWindowTest, LostSurfacesAreRestoredWithTheTexturesAndTheFrameStillShows)
{
    Create();
    AttachScene();
    g_TexturesRestored = 0;
    // All surfaces are reported lost. DrawFrame must restore them, restore textures once, and
    // still present the frame.
    host::MarkSurfacesLost();
    g_FrameDisplayList = frame_;
    long before = host::ThePresenter().FramesPresented();
    EXPECT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_EQ(g_TexturesRestored, 1u);
    EXPECT_EQ(object_->primary->IsLost(), DD_OK);
    EXPECT_EQ(host::ThePresenter().FramesPresented(), before + 1);
}

TEST_F(D3DWindowTest, AModeChangeRebuildsAtTheNewSize)
{
    Create();
    // Create's report is dropped so that back() below is the mode-change report.
    g_reports.clear();
    // A size with no registered mode is refused, and the window stays ready.
    EXPECT_EQ(object_->ChangeMode(1234, 567, 16), APPERR_INVALIDPARAMS);
    EXPECT_TRUE(object_->IsReady());
    ASSERT_EQ(object_->ChangeMode(800, 600, 16), S_OK);
    EXPECT_TRUE(object_->IsReady());
    EXPECT_TRUE(Rect(*object_) == (RECT{0, 0, 800, 600}));
    EXPECT_EQ(g_DisplayWidth, 800);
    EXPECT_EQ(g_DisplayHeight, 600);
    EXPECT_EQ(g_reports.back().first, kMsgModeChanged);
}

TEST_F(D3DWindowTest, AModeTheDisplayRefusesLeavesTheOldModeWorking)
{
    Create();
    AttachScene();
    // The new mode and its 640 x 480 fallback are both refused.
    host::InjectFailure(host::FaultPoint::SetDisplayMode, DDERR_UNSUPPORTEDMODE, 2);
    // A count of 2 makes both the new mode and the fallback fail. ChangeMode returns the host
    // error, and the window is left ready at the old 640 x 480 size, still able to present.
    EXPECT_EQ(object_->ChangeMode(800, 600, 16), DDERR_UNSUPPORTEDMODE);
    EXPECT_TRUE(object_->IsReady());
    EXPECT_TRUE(Rect(*object_) == (RECT{0, 0, 640, 480}));
    EXPECT_EQ(g_DisplayWidth, 640);
    g_FrameDisplayList = frame_;
    long before = host::ThePresenter().FramesPresented();
    EXPECT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_EQ(host::ThePresenter().FramesPresented(), before + 1);
}

TEST_F(D3DWindowTest, DeviceAndDriverChangesRebuildOrRefuse)
{
    Create();
    const GUID unknown = TestGuid(99);
    // A GUID no driver offers and a null GUID are both refused without disturbing the working
    // device.
    EXPECT_EQ(object_->ChangeDevice(&unknown, nullptr), APPERR_INVALIDPARAMS);
    EXPECT_EQ(object_->ChangeDevice(nullptr, nullptr), APPERR_INVALIDPARAMS);
    EXPECT_TRUE(object_->IsReady());

    g_reports.clear();
    ASSERT_EQ(object_->ChangeDevice(&IID_IDirect3DRGBDevice, nullptr), S_OK);
    EXPECT_TRUE(object_->IsReady());
    EXPECT_EQ(g_reports.back().first, kMsgDeviceChanged);

    g_reports.clear();
    // Changing the driver tears the window down and builds it again. The reports run Fini first,
    // Created second to last and DriverChanged last.
    ASSERT_EQ(object_->ChangeDriver(nullptr, nullptr, nullptr), S_OK);
    EXPECT_TRUE(object_->IsReady());
    ASSERT_GE(g_reports.size(), 3u);
    EXPECT_EQ(g_reports.front().first, kMsgObjectFini);
    EXPECT_EQ(g_reports[g_reports.size() - 2].first, kMsgObjectCreated);
    EXPECT_EQ(g_reports.back().first, kMsgDriverChanged);
}

}  // namespace
