// The display drivers of the machine, each with its display modes and its
// Direct3D devices, and per device the texture formats it offers; built once
// per process and kept in enumeration order.
//
// The window object picks its driver, device and mode here, and the display
// dialogs list the same records. The lookups have fallbacks that decide what
// a machine without an exact match gets:
// - a driver by GUID (null: the primary display driver); with a non-zero
//   command-line driver option the driver enumerated after the match;
// - a device by GUID, else the first hardware device, else the RGB device,
//   else the MMX device, else the first device;
// - a mode for a device: the exact size and depth, else the last mode in
//   list order that the device can render to; a request of width, height or
//   depth 0 asks for the command line's size at 16 bits.
//
// All lists are doubly linked and appended at the tail; each owner keeps a
// count, a head and a tail.
#pragma once

#include "host/d3d.h"
#include "host/ddraw.h"

#include <cstdint>
#include <string>

struct DeviceRecord;

// One display mode of a driver, or one texture format of a device: the
// surface description as reported.
struct ModeRecord {
    DDSURFACEDESC desc{};
    ModeRecord* prev = nullptr;
    ModeRecord* next = nullptr;

    DWORD Width() const;
    DWORD Height() const;
    DWORD BitDepth() const;
    // E_FAIL unless size, width, height and pixel format are all given;
    // the refresh rate comes back as 0.
    HRESULT GetMode(DWORD* width, DWORD* height, DWORD* depth, DWORD* refresh) const;
    bool IsUsableBy(const DeviceRecord* device) const;
};

inline constexpr uint32_t kDeviceValid = 1u << 0;
inline constexpr uint32_t kDeviceFormatsEnumerated = 1u << 1;

// One Direct3D device of a driver.
struct DeviceRecord {
    uint32_t flags = 0;
    GUID guid{};
    std::string description;
    std::string name;
    D3DDEVICEDESC hardware{};
    D3DDEVICEDESC software{};
    uint32_t formatCount = 0;
    ModeRecord* formatHead = nullptr;
    ModeRecord* formatTail = nullptr;
    DeviceRecord* prev = nullptr;
    DeviceRecord* next = nullptr;

    DeviceRecord() = default;
    ~DeviceRecord();
    DeviceRecord(const DeviceRecord&) = delete;
    DeviceRecord& operator=(const DeviceRecord&) = delete;

    bool IsHardware() const { return hardware.dcmColorModel != 0; }
    HRESULT EnumTextureFormats(IDirect3DDevice2* device3D);
    void AddFormat(ModeRecord* format);
};

inline constexpr uint32_t kDriverValid = 1u << 0;
inline constexpr uint32_t kDriverPrimary = 1u << 1;
inline constexpr uint32_t kDriverModesEnumerated = 1u << 3;
inline constexpr uint32_t kDriverDevicesEnumerated = 1u << 4;

// One DirectDraw driver.
struct DriverRecord {
    uint32_t flags = 0;
    GUID guid{};
    std::string name;
    std::string description;
    DDCAPS hardwareCaps{};
    DDCAPS emulationCaps{};
    uint32_t modeCount = 0;
    ModeRecord* modeHead = nullptr;
    ModeRecord* modeTail = nullptr;
    uint32_t deviceCount = 0;
    DeviceRecord* deviceHead = nullptr;
    DeviceRecord* deviceTail = nullptr;
    DriverRecord* prev = nullptr;
    DriverRecord* next = nullptr;

    DriverRecord() = default;
    ~DriverRecord();
    DriverRecord(const DriverRecord&) = delete;
    DriverRecord& operator=(const DriverRecord&) = delete;

    bool IsValid() const { return flags & kDriverValid; }
    bool IsPrimary() const { return flags & kDriverPrimary; }
    // Null for the primary driver.
    const GUID* GetGuid() const { return IsPrimary() ? nullptr : &guid; }

    // Asks DirectDraw and Direct3D for the driver's capabilities, modes and
    // devices; the record keeps no interface.
    HRESULT Init(const GUID* driverGuid, const char* driverName, const char* driverDescription);
    void AddMode(ModeRecord* mode);
    void AddDevice(DeviceRecord* device);

    ModeRecord* FindMode(DWORD width, DWORD height, DWORD depth, DWORD refresh, ModeRecord** alternative,
                         ModeRecord* start);
    ModeRecord* FindModeForDevice(DWORD width, DWORD height, DWORD depth, DWORD refresh,
                                  const DeviceRecord* device, ModeRecord** alternative, ModeRecord* start);
    DeviceRecord* FindDeviceByGuid(const GUID* deviceGuid, DeviceRecord** alternative, DeviceRecord* start);
    DeviceRecord* FindDeviceForMode(const GUID* deviceGuid, const ModeRecord* mode,
                                    DeviceRecord** alternative, DeviceRecord* start);
};

inline constexpr uint32_t kDriversEnumerated = 1u << 0;

struct DriverList {
    uint32_t flags = 0;
    uint32_t count = 0;
    DriverRecord* head = nullptr;
    DriverRecord* tail = nullptr;
};

extern DriverList g_DriverList;

// Builds the driver list once.
HRESULT EnumerateDrivers();
// Appends a driver to the list.
HRESULT adddriver(DriverRecord* driver);
// Frees every driver with its modes, devices and texture formats.
void ReleaseDriverList();

DriverRecord* FindDriverByGuid(const GUID* driverGuid);

HRESULT ChooseDriverModeDevice(const GUID* driverGuid, DWORD width, DWORD height, DWORD depth, DWORD refresh,
                               const GUID* deviceGuid, bool useGivenMode, DriverRecord** outDriver,
                               ModeRecord** outMode, DeviceRecord** outDevice);
// 1 when a combination was found, else 0.
int ChooseModeDevice(DriverRecord* driver, const GUID* deviceGuid, DWORD width, DWORD height, DWORD depth,
                     DWORD refresh, ModeRecord** outMode, DeviceRecord** outDevice);

// The exact match, else the lookup's alternative.
ModeRecord* FindDriverMode(DriverRecord* driver, DWORD width, DWORD height, DWORD depth, DWORD refresh,
                           DeviceRecord* device);
DeviceRecord* FindDriverDevice(DriverRecord* driver, const GUID* deviceGuid, ModeRecord* mode);

// Bit counts and DDBD_ flags; from a mask the smallest depth it offers.
DWORD BitDepthToFlag(DWORD bits);
DWORD FlagToBitDepth(DWORD flag);
DWORD SmallestDepthFlag(DWORD mask);

bool IsPaletteIndexed(const DDPIXELFORMAT& format);
