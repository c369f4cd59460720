// Hand-built driver lists: drivers, devices and modes made directly, so a
// test can have the orders, depths and devices the stand-in does not offer.
#pragma once

#include "host/millisecond_clock.h"
#include "host/presenter.h"
#include "host/win32_user.h"
#include "pc/main_globals.h"
#include "render/d3d_scene.h"
#include "render/d3d_window.h"
#include "render/driver_list.h"
#include "render/scene_lists.h"

#include <gtest/gtest.h>

#include <memory>

inline ModeRecord* AddTestMode(DriverRecord& driver, DWORD width, DWORD height, DWORD depth,
                               DWORD refresh = 0)
{
    auto* mode = new ModeRecord;
    mode->desc.dwSize = sizeof(DDSURFACEDESC);
    mode->desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | (refresh ? DDSD_REFRESHRATE : 0);
    mode->desc.dwWidth = width;
    mode->desc.dwHeight = height;
    mode->desc.dwRefreshRate = refresh;
    mode->desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    mode->desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
    mode->desc.ddpfPixelFormat.dwRGBBitCount = depth;
    driver.AddMode(mode);
    return mode;
}

inline GUID TestGuid(uint32_t n)
{
    return GUID{0x51A70000u + n, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
}

// A device rendering to the depths of `depthMask` (DDBD_ flags), hardware
// when `hardware`.
inline DeviceRecord* AddTestDevice(DriverRecord& driver, const GUID& guid, const char* name, DWORD depthMask,
                                   bool hardware = false)
{
    auto* device = new DeviceRecord;
    device->flags = kDeviceValid;
    device->guid = guid;
    device->name = name;
    device->description = name;
    device->hardware.dwSize = sizeof(D3DDEVICEDESC);
    device->software.dwSize = sizeof(D3DDEVICEDESC);
    D3DDEVICEDESC& desc = hardware ? device->hardware : device->software;
    desc.dcmColorModel = hardware ? 2 : 0;
    desc.dwDeviceRenderBitDepth = depthMask;
    driver.AddDevice(device);
    return device;
}

inline DriverRecord* AddTestDriver(const char* description, const GUID* guid)
{
    auto* driver = new DriverRecord;
    driver->flags = kDriverValid | kDriverModesEnumerated | kDriverDevicesEnumerated;
    if (guid)
        driver->guid = *guid;
    else
        driver->flags |= kDriverPrimary;
    driver->name = description;
    driver->description = description;
    adddriver(driver);
    g_DriverList.flags |= kDriversEnumerated;
    return driver;
}

class DriverListTest : public testing::Test {
protected:
    void TearDown() override { ReleaseDriverList(); }
};

// The game's own device: a 640 x 480 popup window of the class `className`
// (messages to `procedure`) and a D3DWindow not yet created, on the host's
// primary driver with a fixed clock. Tear-down checks that every surface
// was given back.
class WindowedDeviceTest : public DriverListTest {
protected:
    void OpenWindow(const char* className, WNDPROC procedure)
    {
        host::ResetWindowing();
        host::ClearInjectedFailures();
        host::SetClockMode(host::ClockMode::Fixed);
        g_DeviceIndex = 0;
        g_DisplayWidth = 640;
        g_DisplayHeight = 480;
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = procedure;
        windowClass.lpszClassName = className;
        RegisterClassA(&windowClass);
        window_ =
            CreateWindowExA(0, className, "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        object_ = std::make_unique<D3DWindow>();
    }

    void TearDown() override
    {
        object_.reset();
        scene_.reset();
        g_FrameDisplayList = nullptr;
        host::ClearInjectedFailures();
        host::ResetWindowing();
        DriverListTest::TearDown();
        EXPECT_EQ(host::LiveSurfaceCount(), 0);
    }

    HWND window_ = nullptr;
    std::unique_ptr<D3DWindow> object_;
    std::unique_ptr<D3DScene> scene_;
};
