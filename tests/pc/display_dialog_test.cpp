/*
 * Drives the display-change dialogs against a fixed list of test drivers, devices and modes, with
 * the window services replaced by recorders that log each call as a string. SetUp builds a primary
 * driver and a second driver. The primary has a software device taking 16 and 32 bits, a device
 * taking 16 only, and seven modes including an 8-bit one; the second has one hardware device and
 * two 16-bit modes. A window whose user data points at the D3DWindow gives the dialogs the current
 * driver, device and mode. A dialog driver then reads the combo boxes and chooses items, and the
 * test compares the lists and the logged service calls.
 */
#include "tests/render/driver_fixture.h"

#include "host/win32_user.h"
#include "pc/display_dialogs.h"
#include "pc/main_globals.h"
#include "pc/resources.h"
#include "pc/window_procedure.h"
#include "render/d3d_window.h"

#include <string>
#include <vector>

namespace {

// Log of service calls in call order; cleared in SetUp.
std::vector<std::string> g_calls;

// Formats a mode as width x height x depth, or "none" for null, for the change-device and
// change-driver log entries.
std::string ModeName(const ModeRecord* mode)
{
    if (!mode)
        return "none";
    return std::to_string(mode->Width()) + "x" + std::to_string(mode->Height()) + "x" +
           std::to_string(mode->BitDepth());
}

// Each service only logs and returns S_OK, so the dialogs go on as if every change worked.
const WindowServices kRecording = {
    .restoreSurfaces =
        [](D3DWindow*) {
            g_calls.emplace_back("restore surfaces");
            return S_OK;
        },
    .restorePalette =
        [](D3DWindow*) {
            g_calls.push_back("restore palette");
            return S_OK;
        },
    .pause =
        [](D3DWindow*, BOOL on) {
            g_calls.push_back(on ? "pause" : "resume");
            return S_OK;
        },
    .restoreAllTextures = [] { g_calls.emplace_back("restore textures"); },
    .changeDriver =
        [](D3DWindow*, const GUID* guid, DeviceRecord* device, ModeRecord* mode) {
            // A null GUID is logged as primary; the driver test expects the second driver's GUID
            // here.
            g_calls.push_back(std::string("change driver ") + (guid ? "guid" : "primary") + " " +
                              (device ? device->name : "none") + " " + ModeName(mode));
            return S_OK;
        },
    .changeDevice =
        [](D3DWindow*, const GUID*, ModeRecord* mode) {
            g_calls.push_back("change device " + ModeName(mode));
            return S_OK;
        },
    .changeMode =
        [](D3DWindow*, DWORD width, DWORD height, DWORD depth) {
            g_calls.push_back("change mode " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                              std::to_string(depth));
            return S_OK;
        },
};

class DisplayDialogTest : public DriverListTest {
protected:
    void SetUp() override
    {
        host::ResetWindowing();
        host::SetModuleResources(&ProgramResources());
        SetWindowServices(&kRecording);
        g_calls.clear();
        // Device index 0 marks the object as running on the first, primary driver; one test sets
        // it to 1.
        g_DeviceIndex = 0;

        primary_ = AddTestDriver("Primary display", nullptr);
        software_ = AddTestDevice(*primary_, IID_IDirect3DRGBDevice, "Software", DDBD_16 | DDBD_32);
        sixteen_ = AddTestDevice(*primary_, TestGuid(1), "Sixteen only", DDBD_16);
        AddTestMode(*primary_, 1024, 768, 32);
        // 640x480x16 at 60 Hz is the current mode, the one the mode list should select.
        ModeRecord* current = AddTestMode(*primary_, 640, 480, 16, 60);
        AddTestMode(*primary_, 800, 600, 32);
        AddTestMode(*primary_, 320, 240, 16);
        AddTestMode(*primary_, 800, 600, 16);
        AddTestMode(*primary_, 640, 480, 32);
        // Neither primary device takes 8 bits, so this mode is left out of the mode lists.
        AddTestMode(*primary_, 512, 384, 8);
        second_ = AddTestDriver("Accelerator", &secondGuid_);
        AddTestDevice(*second_, TestGuid(2), "Hardware", DDBD_16, true);
        AddTestMode(*second_, 1024, 768, 16);
        AddTestMode(*second_, 640, 480, 16);

        object_.driver = primary_;
        object_.device = software_;
        object_.mode = current;
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "DialogTest";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, "DialogTest", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        // The dialogs find the D3DWindow through GWLP_USERDATA, so this is set before any dialog
        // runs.
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object_));
    }
    void TearDown() override
    {
        // Clearing the driver and services leaves no lambda installed that captures a finished
        // test's locals.
        host::SetDialogDriver(nullptr);
        SetWindowServices(nullptr);
        host::ResetWindowing();
        host::SetModuleResources(nullptr);
        object_.driver = nullptr;
        object_.device = nullptr;
        object_.mode = nullptr;
        DriverListTest::TearDown();
    }

    // Texts of a dialog's combo box, in list order.
    static std::vector<std::string> Items(HWND dialog, int combo)
    {
        return host::ComboItems(GetDlgItem(dialog, combo));
    }
    static LRESULT Selected(HWND dialog, int combo)
    {
        return SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0);
    }

    // GUID handed to the second driver; the primary driver gets none.
    const GUID secondGuid_ = TestGuid(20);
    DriverRecord* primary_ = nullptr;
    DriverRecord* second_ = nullptr;
    DeviceRecord* software_ = nullptr;
    DeviceRecord* sixteen_ = nullptr;
    D3DWindow object_;
    HWND window_ = nullptr;
};

TEST_F(DisplayDialogTest, TheModeListIsSortedByDepthThenSizeAndAChoiceChangesTheMode)
{
    std::vector<std::string> items;
    LRESULT selected = CB_ERR;
    host::SetDialogDriver([&](HWND dialog) {
        items = Items(dialog, kComboModes);
        selected = Selected(dialog, kComboModes);
        // Index 4 in the sorted list is 800x600x32, which the log shows as the new mode.
        host::ChooseComboItem(dialog, kComboModes, 4);
        host::PressButton(dialog, IDOK);
    });
    ChangeDisplayDialog(window_, kDialogMode);

    // Sorted by depth first, then by size; the current mode, the only one given a refresh rate,
    // shows it.
    const std::vector<std::string> expected = {" 320 x  240 x   16", " 640 x  480 x   16 (  60 Hz)",
                                               " 800 x  600 x   16", " 640 x  480 x   32",
                                               " 800 x  600 x   32", "1024 x  768 x   32"};
    EXPECT_EQ(items, expected);  // the 8-bit mode is left out: the device cannot render it
    // Index 1 is the current 640x480x16 mode.
    EXPECT_EQ(selected, 1);
    // The dialog pauses on opening and resumes on closing, before the chosen change is applied.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"pause", "resume", "change mode 800x600x32"}));
}

TEST_F(DisplayDialogTest, OkWithoutAChangeAndCancelChangeNothing)
{
    host::SetDialogDriver([](HWND dialog) { host::PressButton(dialog, IDOK); });
    ChangeDisplayDialog(window_, kDialogDriver);
    host::SetDialogDriver([](HWND dialog) {
        // Choosing another mode and then cancelling applies nothing, and with no driver installed
        // the dialog is cancelled too.
        host::ChooseComboItem(dialog, kComboModes, 0);
        host::PressButton(dialog, IDCANCEL);
    });
    ChangeDisplayDialog(window_, kDialogMode);
    host::SetDialogDriver(nullptr);
    ChangeDisplayDialog(window_, kDialogDevice);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"pause", "resume", "pause", "resume", "pause", "resume"}));
}

TEST_F(DisplayDialogTest, AnotherDeviceRefillsTheModesItCanRender)
{
    std::vector<std::string> devices, modes;
    host::SetDialogDriver([&](HWND dialog) {
        devices = Items(dialog, kComboDevices);
        // Picking the 16-bit-only device refills the modes with the 16-bit ones that device can
        // render.
        host::ChooseComboItem(dialog, kComboDevices, 1);
        modes = Items(dialog, kComboModes);
        host::PressButton(dialog, IDOK);
    });
    ChangeDisplayDialog(window_, kDialogDevice);
    EXPECT_EQ(devices, (std::vector<std::string>{"Software", "Sixteen only"}));
    EXPECT_EQ(modes, (std::vector<std::string>{" 320 x  240 x   16", " 640 x  480 x   16 (  60 Hz)",
                                               " 800 x  600 x   16"}));
    // The device change carries the mode still selected, 640x480x16.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"pause", "resume", "change device 640x480x16"}));
}

TEST_F(DisplayDialogTest, AnotherDriverRefillsItsDevicesAndModes)
{
    std::vector<std::string> drivers, devices, modes;
    LRESULT modeSelected = CB_ERR;
    host::SetDialogDriver([&](HWND dialog) {
        drivers = Items(dialog, kComboDrivers);
        host::ChooseComboItem(dialog, kComboDrivers, 1);
        devices = Items(dialog, kComboDevices);
        modes = Items(dialog, kComboModes);
        modeSelected = Selected(dialog, kComboModes);
        host::PressButton(dialog, IDOK);
    });
    ChangeDisplayDialog(window_, kDialogDriver);
    // The driver without a GUID is marked Primary.
    EXPECT_EQ(drivers, (std::vector<std::string>{"Primary display (Primary)", "Accelerator"}));
    EXPECT_EQ(devices, (std::vector<std::string>{"Hardware"}));
    // The second driver's modes are sorted too, 640x480 before 1024x768, and the first of them is
    // selected.
    EXPECT_EQ(modes, (std::vector<std::string>{" 640 x  480 x   16", "1024 x  768 x   16"}));
    EXPECT_EQ(modeSelected, 0);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"pause", "resume", "change driver guid Hardware 640x480x16"}));
}

TEST_F(DisplayDialogTest, WithTheDriverOptionTheCurrentDriverIsStillTheOneMarked)
{
    g_DeviceIndex = 1;  // the object runs on the driver after the primary one
    object_.driver = second_;
    object_.device = second_->deviceHead;
    object_.mode = second_->modeTail;
    std::vector<std::string> drivers;
    LRESULT selected = CB_ERR;
    host::SetDialogDriver([&](HWND dialog) {
        drivers = Items(dialog, kComboDrivers);
        selected = Selected(dialog, kComboDrivers);
        host::PressButton(dialog, IDOK);
    });
    ChangeDisplayDialog(window_, kDialogDriver);
    g_DeviceIndex = 0;
    EXPECT_EQ(drivers, (std::vector<std::string>{"Primary display (Primary)", "Accelerator"}));
    // Index 1 is the Accelerator, the driver the object runs on.
    EXPECT_EQ(selected, 1);
    // Confirming with the current driver unchanged applies no change.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"pause", "resume"}));
}

}  // namespace
