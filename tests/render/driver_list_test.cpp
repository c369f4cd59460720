/*
 * Tests how the driver list picks drivers, devices and modes, mostly from records built by hand
 * with the fixture helpers and, in two tests, from the list the host enumerates. Each test adds
 * its records, calls one lookup, and checks both the direct result and the alternative the lookup
 * offers through an out-parameter. The fixture's tear-down releases the global driver list after
 * every test. Tests that change g_DeviceIndex or the display size set them back to 0 and 640 x 480
 * by hand, because tear-down restores neither.
 */
#include "driver_fixture.h"

#include "host/gl_device.h"
#include "pc/main_globals.h"

#include <cstdlib>
#include <string>

namespace {

// The preferred devices are added after "other", and in the reverse order of preference, so the
// expected choice never follows the order in which devices were added.
TEST_F(DriverListTest, WithoutAGuidTheDeviceFallsBackByPreference)
{
    const GUID other = TestGuid(1);
    const struct {
        const char* name;
        bool hardware;
        bool rgb;
        bool mmx;
        const char* expected;
    } cases[] = {
        {"hardware first", true, true, true, "hardware"},
        {"then RGB", false, true, true, "rgb"},
        {"then MMX", false, false, true, "mmx"},
        {"then the first", false, false, false, "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DriverRecord driver;
        // "other" is added first in every case, so it is the device the last case falls back to
        // when no hardware, RGB or MMX device is present.
        AddTestDevice(driver, other, "other", DDBD_16);
        if (c.mmx)
            AddTestDevice(driver, IID_IDirect3DMMXDevice, "mmx", DDBD_16);
        if (c.rgb)
            AddTestDevice(driver, IID_IDirect3DRGBDevice, "rgb", DDBD_16);
        if (c.hardware)
            AddTestDevice(driver, TestGuid(2), "hardware", DDBD_16, true);
        DeviceRecord* alternative = nullptr;
        // A null GUID matches no device, so the call returns null and leaves its preferred choice
        // in alternative.
        EXPECT_EQ(driver.FindDeviceByGuid(nullptr, &alternative, nullptr), nullptr);
        ASSERT_NE(alternative, nullptr);
        EXPECT_EQ(alternative->name, c.expected);
        // A GUID that is present is found directly, whatever other devices the driver holds.
        EXPECT_EQ(driver.FindDeviceByGuid(&other, nullptr, nullptr)->name, "other");
    }
}

// The device renders 16 bits only. The 800 x 600 x 32 request therefore falls back to 1024 x 768 x
// 16, the last 16-bit mode, and not to the first 16-bit mode or to the 32-bit mode that follows
// it.
TEST_F(DriverListTest, AModeTheDeviceCannotRenderFallsBackToTheLastItCan)
{
    DriverRecord driver;
    DeviceRecord* sixteen = AddTestDevice(driver, TestGuid(1), "16 only", DDBD_16);
    AddTestMode(driver, 640, 480, 16);
    ModeRecord* wanted = AddTestMode(driver, 800, 600, 32);
    ModeRecord* last16 = AddTestMode(driver, 1024, 768, 16);
    AddTestMode(driver, 1280, 960, 32);
    ModeRecord* alternative = nullptr;
    EXPECT_EQ(driver.FindModeForDevice(800, 600, 32, 0, sixteen, &alternative, nullptr), nullptr);
    EXPECT_EQ(alternative, last16);
    // The wanted mode exists but this device cannot use it, so the null result is not caused by a
    // missing size.
    EXPECT_FALSE(wanted->IsUsableBy(sixteen));
    EXPECT_EQ(driver.FindModeForDevice(1024, 768, 16, 0, sixteen, &alternative, nullptr), last16);
}

// With no 640 x 480 x 8 mode the alternative is the first mode; once one is added, it is offered
// even though it comes second.
TEST_F(DriverListTest, FindModeOffersA640By480By8ModeElseTheFirst)
{
    DriverRecord driver;
    ModeRecord* first = AddTestMode(driver, 800, 600, 16);
    ModeRecord* alternative = nullptr;
    EXPECT_EQ(driver.FindMode(1024, 768, 16, 0, &alternative, nullptr), nullptr);
    EXPECT_EQ(alternative, first);
    ModeRecord* vga = AddTestMode(driver, 640, 480, 8);
    EXPECT_EQ(driver.FindMode(1024, 768, 16, 0, &alternative, nullptr), nullptr);
    EXPECT_EQ(alternative, vga);
}

// A width of 0 takes the size from g_DisplayWidth and g_DisplayHeight at 16 bits and ignores the
// 480 and 32 passed in, so 1024 x 768 x 16 is chosen over 1024 x 768 x 32.
TEST_F(DriverListTest, AZeroSizeAsksForTheCommandLineSizeAt16Bits)
{
    DriverRecord* driver = AddTestDriver("display", nullptr);
    AddTestDevice(*driver, IID_IDirect3DRGBDevice, "rgb", DDBD_16 | DDBD_32);
    AddTestMode(*driver, 640, 480, 16);
    ModeRecord* big = AddTestMode(*driver, 1024, 768, 16);
    AddTestMode(*driver, 1024, 768, 32);
    g_DisplayWidth = 1024;
    g_DisplayHeight = 768;
    ModeRecord* mode = nullptr;
    DeviceRecord* device = nullptr;
    ASSERT_EQ(ChooseModeDevice(driver, nullptr, 0, 480, 32, 0, &mode, &device), 1);
    EXPECT_EQ(mode, big);
    EXPECT_EQ(device->name, "rgb");
    g_DisplayWidth = 640;
    g_DisplayHeight = 480;
}

// g_DeviceIndex moves each lookup that many drivers on. With 1, a null GUID (the primary) gives
// the next driver, and the last driver's GUID gives null.
TEST_F(DriverListTest, QuirkTheDriverOptionShiftsEveryLookupToTheNextDriver)
{
    const GUID second = TestGuid(7);
    DriverRecord* primary = AddTestDriver("display", nullptr);
    DriverRecord* next = AddTestDriver("accelerator", &second);
    g_DeviceIndex = 0;
    EXPECT_EQ(FindDriverByGuid(nullptr), primary);
    EXPECT_EQ(FindDriverByGuid(&second), next);
    g_DeviceIndex = 1;
    EXPECT_EQ(FindDriverByGuid(nullptr), next);
    EXPECT_EQ(FindDriverByGuid(&second), nullptr);  // nothing after the last one
    g_DeviceIndex = 0;
}

// Each depth survives the round trip through its DDBD_ flag. 15 has no flag and gives 0, and an
// empty mask has no smallest depth.
TEST_F(DriverListTest, DepthFlagsConvertBothWaysAndAMaskGivesItsSmallestDepth)
{
    for (DWORD bits : {1u, 2u, 4u, 8u, 16u, 24u, 32u})
        EXPECT_EQ(FlagToBitDepth(BitDepthToFlag(bits)), bits);
    EXPECT_EQ(BitDepthToFlag(15), 0u);
    EXPECT_EQ(SmallestDepthFlag(DDBD_32 | DDBD_16 | DDBD_24), DDBD_16);
    EXPECT_EQ(SmallestDepthFlag(0), 0u);
}

// The 1000 x 700 mode added to the host is listed at 16 bits next to 640 x 480. The primary driver
// reports no GUID.
TEST_F(DriverListTest, TheHostListsItsPrimaryDriverWithModesAndTheRgbDevice)
{
    setenv("QUARNEL_OPENGL", "off", 1);  // the primary driver alone
    host::AddDisplayMode(1000, 700);
    ASSERT_EQ(EnumerateDrivers(), S_OK);
    ASSERT_EQ(g_DriverList.count, 1u);
    DriverRecord* driver = g_DriverList.head;
    EXPECT_TRUE(driver->IsPrimary());
    EXPECT_EQ(driver->GetGuid(), nullptr);
    EXPECT_NE(driver->FindMode(640, 480, 16, 0, nullptr, nullptr), nullptr);
    EXPECT_NE(driver->FindMode(1000, 700, 16, 0, nullptr, nullptr), nullptr);
    ASSERT_NE(driver->deviceHead, nullptr);
    EXPECT_EQ(driver->deviceHead->guid, IID_IDirect3DRGBDevice);
    EXPECT_EQ(EnumerateDrivers(), S_OK);  // once only
    EXPECT_EQ(g_DriverList.count, 1u);
}

// No context is made for the list: only choosing the driver decides.
TEST_F(DriverListTest, TheOpenGlDriverFollowsThePrimaryAndTheDriverOptionChoosesItsHardwareDevice)
{
    // With OpenGL on, its driver follows the primary. Option 0 picks the primary's RGB device and
    // option 1 the OpenGL HAL device, and the test expects IsHardware to be true for both.
    setenv("QUARNEL_OPENGL", "on", 1);
    if (!host::OpenGlOffered())
        GTEST_SKIP() << "this build or machine offers no OpenGL driver";
    ASSERT_EQ(EnumerateDrivers(), S_OK);
    ASSERT_EQ(g_DriverList.count, 2u);
    DriverRecord* second = g_DriverList.head->next;
    ASSERT_NE(second->GetGuid(), nullptr);
    EXPECT_EQ(*second->GetGuid(), GUID_OpenGlDriver);
    const struct {
        int32_t option;
        DriverRecord* driver;
        const GUID* device;
    } cases[] = {{0, g_DriverList.head, &IID_IDirect3DRGBDevice}, {1, second, &IID_IDirect3DHALDevice}};
    for (const auto& c : cases) {
        g_DeviceIndex = c.option;
        DriverRecord* driver = nullptr;
        ModeRecord* mode = nullptr;
        DeviceRecord* device = nullptr;
        ASSERT_EQ(ChooseDriverModeDevice(nullptr, 640, 480, 16, 0, nullptr, true, &driver, &mode, &device),
                  S_OK);
        EXPECT_EQ(driver, c.driver) << c.option;
        EXPECT_EQ(device->guid, *c.device) << c.option;
        EXPECT_EQ(device->IsHardware(), true) << c.option;
        EXPECT_EQ(mode->Width(), 640u);
    }
    g_DeviceIndex = 0;
}

}  // namespace
