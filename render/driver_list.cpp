/*
 * Builds and searches the machine's list of DirectDraw drivers. EnumerateDrivers hands each driver
 * DirectDraw reports to DriverCallback, which runs DriverRecord::Init. Init in turn lists the
 * driver's display modes and Direct3D devices through ModeCallback and DeviceCallback. Each
 * callback appends a heap record to its owner's list and counts it in an EnumContext, and an
 * enumeration is kept only when that count is non-zero and equals the list's own count. Texture
 * formats are listed later, per device, once a Direct3D device interface exists. The Choose and
 * Find functions then pick a driver, device and mode with fallbacks; every record is owned by its
 * list and freed through FreeAll.
 */
#include "render/driver_list.h"
#include "console/debug_print.h"
#include "host/win32_user.h"
#include "render/d3d_window.h"
#include "render/display_globals.h"

#include <cstdio>

// The one owning list of drivers; its kDriversEnumerated flag tells EnumerateDrivers and
// ChooseDriverModeDevice whether a list has already been built.
DriverList g_DriverList;

namespace {

// What every enumeration callback is given.
struct EnumContext {
    // Every caller sets this to 1 and nothing here clears it, yet Counted still requires it.
    uint32_t valid = 1;
    // Raised once per record a callback appends, so Counted can compare it with the list's count.
    uint32_t count = 0;
    // The record the callback appends to: a DriverRecord for modes and devices, a DeviceRecord for
    // formats, null for drivers, which go to g_DriverList.
    void* owner = nullptr;
};

// Links a record at the tail and raises the count. Example: on an empty list, appending A sets
// head = tail = A and count 1; appending B then sets A.next = B, B.prev = A, tail = B and count 2.
template <typename Record> void Append(Record* record, uint32_t& count, Record*& head, Record*& tail)
{
    record->prev = tail;
    record->next = nullptr;
    if (tail)
        tail->next = record;
    else
        head = record;
    tail = record;
    ++count;
}

template <typename Record> void FreeAll(uint32_t& count, Record*& head, Record*& tail)
{
    for (Record* record = head; record;) {
        // The next pointer is read before the delete, because the record's fields cannot be read
        // once it is freed; deleting a driver or device also runs its destructor, which frees its
        // own nested lists.
        Record* next = record->next;
        delete record;
        record = next;
    }
    count = 0;
    head = tail = nullptr;
}

bool SizeIsKnown(const ModeRecord& mode)
{
    // Only descriptions whose dwSize equals the structure this code was built with are read.
    return mode.desc.dwSize == sizeof(DDSURFACEDESC);
}

bool Matches(const ModeRecord& mode, DWORD width, DWORD height, DWORD depth)
{
    // The accessors give 0 for a missing field, so a description lacking width, height or pixel
    // format never matches a non-zero request.
    return SizeIsKnown(mode) && mode.Width() == width && mode.Height() == height && mode.BitDepth() == depth;
}

bool SameGuid(const GUID* a, const GUID& b)
{
    return a && *a == b;
}

HRESULT ModeCallback(DDSURFACEDESC* desc, void* context)
{
    auto* enumeration = static_cast<EnumContext*>(context);
    // Cancelling ends the enumeration; records appended before it stay in the list.
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDENUMRET_CANCEL;
    auto* mode = new ModeRecord;
    mode->desc = *desc;
    // Init sets owner to the DriverRecord being built, so the cast holds for mode enumeration.
    static_cast<DriverRecord*>(enumeration->owner)->AddMode(mode);
    ++enumeration->count;
    return DDENUMRET_OK;
}

HRESULT FormatCallback(DDSURFACEDESC* desc, void* context)
{
    auto* enumeration = static_cast<EnumContext*>(context);
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDENUMRET_CANCEL;
    auto* format = new ModeRecord;
    format->desc = *desc;
    // EnumTextureFormats sets owner to its DeviceRecord.
    static_cast<DeviceRecord*>(enumeration->owner)->AddFormat(format);
    ++enumeration->count;
    return DDENUMRET_OK;
}

HRESULT DeviceCallback(GUID* guid, char* description, char* name, D3DDEVICEDESC* hardware,
                       D3DDEVICEDESC* software, void* context)
{
    auto* enumeration = static_cast<EnumContext*>(context);
    // A null GUID leaves the zero-initialised GUID, which a GUID lookup matches only if asked for
    // that value.
    auto* device = new DeviceRecord;
    if (guid)
        device->guid = *guid;
    device->description = description ? description : "UNKNOWN";
    device->name = name ? name : "UNKNOWN";
    // mended: a description of another size is not copied, so the copy never
    // reads past the record the enumeration handed over.
    if (hardware && hardware->dwSize == sizeof(D3DDEVICEDESC))
        device->hardware = *hardware;
    if (software && software->dwSize == sizeof(D3DDEVICEDESC))
        device->software = *software;
    // Every device that reaches this point is marked valid and appended.
    device->flags |= kDeviceValid;
    static_cast<DriverRecord*>(enumeration->owner)->AddDevice(device);
    ++enumeration->count;
    return D3DENUMRET_OK;
}

BOOL DriverCallback(GUID* guid, char* description, char* name, void* context)
{
    auto* enumeration = static_cast<EnumContext*>(context);
    auto* driver = new DriverRecord;
    // A failed Init neither appends nor counts, so the count still equals the list length;
    // returning 1 keeps the enumeration going for the remaining drivers.
    if (FAILED(driver->Init(guid, name, description))) {
        delete driver;  // a driver that cannot be used is left out
        return 1;
    }
    adddriver(driver);
    ++enumeration->count;
    return 1;
}

bool Counted(HRESULT hr, const EnumContext& context, uint32_t listCount)
{
    // Example: three modes appended and modeCount 3 gives true; a successful call that appended
    // nothing gives false.
    return SUCCEEDED(hr) && context.valid && context.count != 0 && context.count == listCount;
}

template <typename Interface> void ReleaseInterface(Interface*& object)
{
    if (object)
        object->Release();
    // Nulling the pointer makes a second call do nothing.
    object = nullptr;
}

bool DeviceCanUse(const DeviceRecord* device, const ModeRecord* mode)
{
    return device && mode && mode->IsUsableBy(device);
}

// The alternative device when no GUID matched: hardware first, then the
// software devices by preference, then whatever comes first.
DeviceRecord* PreferredDevice(DeviceRecord* start)
{
    // Each pass starts at `start`, so a device before it is never chosen; a null start gives null.
    for (DeviceRecord* device = start; device; device = device->next) {
        if (device->IsHardware())
            return device;
    }
    for (DeviceRecord* device = start; device; device = device->next) {
        if (device->guid == IID_IDirect3DRGBDevice)
            return device;
    }
    for (DeviceRecord* device = start; device; device = device->next) {
        if (device->guid == IID_IDirect3DMMXDevice)
            return device;
    }
    return start;
}

bool DesktopModeDevice(DriverRecord* driver, const GUID* deviceGuid, ModeRecord** outMode,
                       DeviceRecord** outDevice)
{
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    auto width = static_cast<DWORD>(GetDeviceCaps(dc, HORZRES));
    auto height = static_cast<DWORD>(GetDeviceCaps(dc, VERTRES));
    // Depth is planes times bits per pixel, e.g. 1 plane of 32 bits gives 32. The FindMode
    // alternative is not used here: without an exact desktop mode the search fails.
    auto depth = static_cast<DWORD>(GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL));
    ReleaseDC(desktop, dc);
    ModeRecord* alternative = nullptr;
    ModeRecord* mode = driver->FindMode(width, height, depth, 0, &alternative, nullptr);
    if (!mode)
        return false;
    DeviceRecord* alternativeDevice = nullptr;
    DeviceRecord* device = driver->FindDeviceForMode(deviceGuid, mode, &alternativeDevice, nullptr);
    // Without a device that matches the GUID and can render to the mode, the last such device
    // scanned before it stands in.
    if (!device)
        device = alternativeDevice;
    if (!device)
        return false;
    *outMode = mode;
    *outDevice = device;
    return true;
}

}  // namespace

DWORD ModeRecord::Width() const
{
    return (desc.dwFlags & DDSD_WIDTH) ? desc.dwWidth : 0;
}

DWORD ModeRecord::Height() const
{
    return (desc.dwFlags & DDSD_HEIGHT) ? desc.dwHeight : 0;
}

DWORD ModeRecord::BitDepth() const
{
    // A pixel format of another size counts as unknown and gives depth 0.
    if (!(desc.dwFlags & DDSD_PIXELFORMAT) || desc.ddpfPixelFormat.dwSize != sizeof(DDPIXELFORMAT))
        return 0;
    return desc.ddpfPixelFormat.dwRGBBitCount;
}

HRESULT ModeRecord::GetMode(DWORD* width, DWORD* height, DWORD* depth, DWORD* refresh) const
{
    constexpr DWORD kNeeded = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    if (!SizeIsKnown(*this) || (desc.dwFlags & kNeeded) != kNeeded ||
        desc.ddpfPixelFormat.dwSize != sizeof(DDPIXELFORMAT))
        return E_FAIL;
    if (width)
        *width = desc.dwWidth;
    if (height)
        *height = desc.dwHeight;
    if (depth)
        *depth = desc.ddpfPixelFormat.dwRGBBitCount;
    if (refresh)
        *refresh = 0;
    return S_OK;
}

bool ModeRecord::IsUsableBy(const DeviceRecord* device) const
{
    if (!device)
        return false;
    // The render-depth mask comes from the hardware description for a hardware device, else from
    // the software one. Example: a 16-bit mode is usable when the mask holds DDBD_16; a depth
    // BitDepthToFlag does not know maps to 0 and is never usable.
    DWORD mask = device->IsHardware() ? device->hardware.dwDeviceRenderBitDepth
                                      : device->software.dwDeviceRenderBitDepth;
    return (BitDepthToFlag(BitDepth()) & mask) != 0;
}

DeviceRecord::~DeviceRecord()
{
    // mended: formats added by an enumeration that then failed are freed as well, not leaked.
    FreeAll(formatCount, formatHead, formatTail);
    flags = 0;
    prev = next = nullptr;
}

void DeviceRecord::AddFormat(ModeRecord* format)
{
    Append(format, formatCount, formatHead, formatTail);
}

HRESULT DeviceRecord::EnumTextureFormats(IDirect3DDevice2* device3D)
{
    // Once formats are listed, later calls return at once without asking the device again.
    if (flags & kDeviceFormatsEnumerated)
        return S_OK;
    if (!device3D)
        return APPERR_INVALIDPARAMS;
    EnumContext context{1, 0, this};
    HRESULT hr = device3D->EnumTextureFormats(FormatCallback, &context);
    if (!Counted(hr, context, formatCount))
        return APPERR_GENERIC;
    // The flag is set only after Counted accepts the enumeration.
    flags |= kDeviceFormatsEnumerated;
    return S_OK;
}

DriverRecord::~DriverRecord()
{
    // Deleting each device here also frees its texture formats through the device destructor.
    FreeAll(modeCount, modeHead, modeTail);
    FreeAll(deviceCount, deviceHead, deviceTail);
    flags &= ~kDriverValid;
    prev = next = nullptr;
}

void DriverRecord::AddMode(ModeRecord* mode)
{
    Append(mode, modeCount, modeHead, modeTail);
}

void DriverRecord::AddDevice(DeviceRecord* device)
{
    Append(device, deviceCount, deviceHead, deviceTail);
}

HRESULT DriverRecord::Init(const GUID* driverGuid, const char* driverName, const char* driverDescription)
{
    // A driver already valid is not queried again.
    if (IsValid())
        return S_OK;
    if (driverGuid)
        guid = *driverGuid;
    else
        flags |= kDriverPrimary;
    name = driverName ? driverName : "UNKNOWN";
    description = driverDescription ? driverDescription : "UNKNOWN";

    IDirectDraw* directDraw = nullptr;
    IDirectDraw2* directDraw2 = nullptr;
    IDirect3D2* direct3D = nullptr;
    // Each exit after DirectDrawCreate calls this, so no interface outlives Init.
    auto release = [&]() {
        ReleaseInterface(direct3D);
        ReleaseInterface(directDraw2);
        ReleaseInterface(directDraw);
    };
    HRESULT hr = DirectDrawCreate(const_cast<GUID*>(driverGuid), &directDraw);
    if (FAILED(hr))
        return hr;
    hr = directDraw->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&directDraw2));
    if (SUCCEEDED(hr))
        hr = directDraw->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&direct3D));
    if (SUCCEEDED(hr)) {
        // dwSize is set before GetCaps, since DirectDraw reads it to know the structure it fills.
        hardwareCaps.dwSize = sizeof(DDCAPS);
        emulationCaps.dwSize = sizeof(DDCAPS);
        hr = directDraw->GetCaps(&hardwareCaps, &emulationCaps);
    }
    if (FAILED(hr)) {
        release();
        return hr;
    }

    // Old modes are freed first, so Counted compares only the records of this enumeration.
    FreeAll(modeCount, modeHead, modeTail);
    flags &= ~kDriverModesEnumerated;
    EnumContext modes{1, 0, this};
    hr = directDraw->EnumDisplayModes(0, nullptr, &modes, ModeCallback);
    if (!Counted(hr, modes, modeCount)) {
        release();
        return APPERR_GENERIC;
    }
    flags |= kDriverModesEnumerated;

    FreeAll(deviceCount, deviceHead, deviceTail);
    flags &= ~kDriverDevicesEnumerated;
    EnumContext devices{1, 0, this};
    hr = direct3D->EnumDevices(DeviceCallback, &devices);
    if (!Counted(hr, devices, deviceCount)) {
        release();
        return APPERR_GENERIC;
    }
    flags |= kDriverDevicesEnumerated;

    // The driver is marked valid only after both modes and devices were accepted.
    flags |= kDriverValid;
    release();
    return S_OK;
}

ModeRecord* DriverRecord::FindMode(DWORD width, DWORD height, DWORD depth, DWORD, ModeRecord** alternative,
                                   ModeRecord* start)
{
    // The refresh argument is ignored. The fallback starts at the first mode and moves to each
    // 640x480x8 mode passed before the exact match. Example: modes [800x600x16, 640x480x8,
    // 1024x768x32] asked for 1024x768x32 give the third as found and the second as alternative.
    ModeRecord* first = start ? start : modeHead;
    ModeRecord* fallback = first;
    ModeRecord* found = nullptr;
    for (ModeRecord* mode = first; mode; mode = mode->next) {
        if (Matches(*mode, width, height, depth)) {
            found = mode;
            break;
        }
        if (Matches(*mode, 640, 480, 8))
            fallback = mode;
    }
    if (alternative)
        *alternative = fallback;
    return found;
}

ModeRecord* DriverRecord::FindModeForDevice(DWORD width, DWORD height, DWORD depth, DWORD,
                                            const DeviceRecord* device, ModeRecord** alternative,
                                            ModeRecord* start)
{
    if (alternative)
        *alternative = nullptr;
    if (!device)
        return nullptr;
    ModeRecord* first = start ? start : modeHead;
    // Modes the device cannot render to are skipped and never become the fallback, which ends as
    // the last usable mode scanned before an exact match, or the last usable mode when none
    // matches.
    ModeRecord* fallback = first && first->IsUsableBy(device) ? first : nullptr;
    ModeRecord* found = nullptr;
    for (ModeRecord* mode = first; mode; mode = mode->next) {
        if (!mode->IsUsableBy(device))
            continue;
        if (Matches(*mode, width, height, depth)) {
            found = mode;
            break;
        }
        fallback = mode;
    }
    if (alternative)
        *alternative = fallback;
    return found;
}

DeviceRecord* DriverRecord::FindDeviceByGuid(const GUID* deviceGuid, DeviceRecord** alternative,
                                             DeviceRecord* start)
{
    DeviceRecord* first = start ? start : deviceHead;
    for (DeviceRecord* device = first; device; device = device->next) {
        // A null GUID never matches, so a null request always ends in PreferredDevice's choice.
        if (SameGuid(deviceGuid, device->guid))
            return device;
    }
    if (alternative)
        *alternative = PreferredDevice(first);
    return nullptr;
}

DeviceRecord* DriverRecord::FindDeviceForMode(const GUID* deviceGuid, const ModeRecord* mode,
                                              DeviceRecord** alternative, DeviceRecord* start)
{
    if (alternative)
        *alternative = nullptr;
    if (!mode)
        return nullptr;
    DeviceRecord* first = start ? start : deviceHead;
    // As in FindModeForDevice, only devices that can render to the mode are considered, and the
    // fallback is the last such device before a GUID match.
    DeviceRecord* fallback = DeviceCanUse(first, mode) ? first : nullptr;
    DeviceRecord* found = nullptr;
    for (DeviceRecord* device = first; device; device = device->next) {
        if (!DeviceCanUse(device, mode))
            continue;
        if (SameGuid(deviceGuid, device->guid)) {
            found = device;
            break;
        }
        fallback = device;
    }
    if (alternative)
        *alternative = fallback;
    return found;
}

HRESULT adddriver(DriverRecord* driver)
{
    AppDebugPrintf("adddriver.");
    if (!driver)
        return E_INVALIDARG;
    // No duplicate check: each call appends one more record.
    Append(driver, g_DriverList.count, g_DriverList.head, g_DriverList.tail);
    AppDebugPrintf("new driver is %s", driver->name.c_str());
    return S_OK;
}

HRESULT EnumerateDrivers()
{
    if (g_DriverList.flags & kDriversEnumerated)
        return S_OK;
    // A list left by a failed earlier attempt is freed before enumerating again.
    ReleaseDriverList();
    EnumContext context{1, 0, nullptr};
    HRESULT hr = DirectDrawEnumerate(DriverCallback, &context);
    // On failure the flag stays clear, so the next call rebuilds from scratch.
    if (!Counted(hr, context, g_DriverList.count))
        return APPERR_GENERIC;
    g_DriverList.flags |= kDriversEnumerated;
    return S_OK;
}

void ReleaseDriverList()
{
    FreeAll(g_DriverList.count, g_DriverList.head, g_DriverList.tail);
    // Clearing the flags makes the next EnumerateDrivers build the list anew.
    g_DriverList.flags = 0;
}

// quirk: the command line's driver option applies to every lookup, so with a
// non-zero option each lookup answers the driver after the one asked for.
DriverRecord* FindDriverByGuid(const GUID* driverGuid)
{
    for (DriverRecord* driver = g_DriverList.head; driver; driver = driver->next) {
        if (!driver->IsValid())
            continue;
        bool match = driverGuid ? *driverGuid == driver->guid : driver->IsPrimary();
        if (match)
            return g_DeviceIndex == 0 ? driver : driver->next;
    }
    return nullptr;
}

int ChooseModeDevice(DriverRecord* driver, const GUID* deviceGuid, DWORD width, DWORD height, DWORD depth,
                     DWORD refresh, ModeRecord** outMode, DeviceRecord** outDevice)
{
    if (!driver)
        return 0;
    DeviceRecord* alternativeDevice = nullptr;
    // The device is chosen first; the mode must then suit that device.
    DeviceRecord* device = driver->FindDeviceByGuid(deviceGuid, &alternativeDevice, nullptr);
    if (!device)
        device = alternativeDevice;
    if (!device)
        return 0;
    if (width == 0 || height == 0 || depth == 0) {
        // Any zero dimension replaces all three, e.g. 0x480x16 becomes the display globals' size
        // at 16 bits.
        width = static_cast<DWORD>(g_DisplayWidth);
        height = static_cast<DWORD>(g_DisplayHeight);
        depth = 16;
    }
    ModeRecord* alternativeMode = nullptr;
    ModeRecord* mode =
        driver->FindModeForDevice(width, height, depth, refresh, device, &alternativeMode, nullptr);
    if (!mode)
        mode = alternativeMode;
    if (!mode)
        return 0;
    *outMode = mode;
    *outDevice = device;
    return 1;
}

HRESULT ChooseDriverModeDevice(const GUID* driverGuid, DWORD width, DWORD height, DWORD depth, DWORD refresh,
                               const GUID* deviceGuid, bool useGivenMode, DriverRecord** outDriver,
                               ModeRecord** outMode, DeviceRecord** outDevice)
{
    if (!outDriver || !outMode || !outDevice)
        return APPERR_INVALIDPARAMS;
    // The list is built on demand, so callers need not enumerate first.
    if (!(g_DriverList.flags & kDriversEnumerated)) {
        HRESULT hr = EnumerateDrivers();
        if (FAILED(hr))
            return hr;
    }
    DriverRecord* driver = FindDriverByGuid(driverGuid);
    if (!driver) {
        // The command line's driver option is the usual cause; say so, as a
        // player who asked for a second display driver would want to know.
        if (g_DeviceIndex != 0)
            std::fprintf(stderr,
                         "quarnel: option -d%d asks for the display driver after the primary one, and this "
                         "machine has none (%d driver%s)\n",
                         g_DeviceIndex, static_cast<int>(g_DriverList.count),
                         g_DriverList.count == 1 ? "" : "s");
        return APPERR_INVALIDPARAMS;
    }
    ModeRecord* mode = nullptr;
    DeviceRecord* device = nullptr;
    // useGivenMode picks between the requested size and the desktop's current mode; the outputs
    // are written only on success.
    bool found = useGivenMode
                     ? ChooseModeDevice(driver, deviceGuid, width, height, depth, refresh, &mode, &device)
                     : DesktopModeDevice(driver, deviceGuid, &mode, &device);
    if (!found)
        return APPERR_GENERIC;
    *outDriver = driver;
    *outMode = mode;
    *outDevice = device;
    return S_OK;
}

ModeRecord* FindDriverMode(DriverRecord* driver, DWORD width, DWORD height, DWORD depth, DWORD refresh,
                           DeviceRecord* device)
{
    if (!driver)
        return nullptr;
    ModeRecord* alternative = nullptr;
    // With a device the mode must be one it can render to; without one any mode matching size and
    // depth counts.
    ModeRecord* mode =
        device ? driver->FindModeForDevice(width, height, depth, refresh, device, &alternative, nullptr)
               : driver->FindMode(width, height, depth, refresh, &alternative, nullptr);
    return mode ? mode : alternative;
}

DeviceRecord* FindDriverDevice(DriverRecord* driver, const GUID* deviceGuid, ModeRecord* mode)
{
    if (!driver)
        return nullptr;
    DeviceRecord* alternative = nullptr;
    // With a mode the device must be able to render to it; without one the GUID lookup and its
    // preference order apply.
    DeviceRecord* device = mode ? driver->FindDeviceForMode(deviceGuid, mode, &alternative, nullptr)
                                : driver->FindDeviceByGuid(deviceGuid, &alternative, nullptr);
    return device ? device : alternative;
}

DWORD BitDepthToFlag(DWORD bits)
{
    // Depths other than the seven listed give 0.
    switch (bits) {
    case 1:
        return DDBD_1;
    case 2:
        return DDBD_2;
    case 4:
        return DDBD_4;
    case 8:
        return DDBD_8;
    case 16:
        return DDBD_16;
    case 24:
        return DDBD_24;
    case 32:
        return DDBD_32;
    default:
        return 0;
    }
}

DWORD FlagToBitDepth(DWORD flag)
{
    // A flag that is not one of the seven single depth flags, such as a mask holding two, gives 0.
    for (DWORD bits : {1u, 2u, 4u, 8u, 16u, 24u, 32u}) {
        if (BitDepthToFlag(bits) == flag)
            return bits;
    }
    return 0;
}

DWORD SmallestDepthFlag(DWORD mask)
{
    // Depths are tried in ascending order, so the smallest wins: DDBD_16 | DDBD_32 gives DDBD_16;
    // a mask with none gives 0.
    for (DWORD bits : {1u, 2u, 4u, 8u, 16u, 24u, 32u}) {
        if (mask & BitDepthToFlag(bits))
            return BitDepthToFlag(bits);
    }
    return 0;
}

bool IsPaletteIndexed(const DDPIXELFORMAT& format)
{
    // True for 1, 2, 4 or 8-bit palette-indexed formats.
    return format.dwFlags &
           (DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXED8);
}
