/*
 * Works out the installed DirectX version as a hex number such as 0x300 or 0x501, along with the
 * platform, by calling a table of probe functions. GetDXVersion passes the default table and
 * GetDXVersionWith accepts any table. On NT only the major version and DirectInput are checked. On
 * Windows a build above kLastBuildBeforeDx501 gives 0x501 at once; otherwise DDRAW.DLL is loaded
 * and its interfaces are probed step by step. The default DirectDraw probes always succeed, so
 * that path gives 0x500 when DirectInputCreateA is found and 0x200 when it is not.
 */
#include "pc/dx_version.h"

#include "host/win32_system.h"

namespace {

constexpr uint32_t kLastBuildBeforeDx501 = 0x549;

bool HasDirectInput(const DxProbes& p)
{
    void* library = p.loadLibrary("DINPUT.DLL");
    // A missing DLL and a missing entry point both count as no DirectInput, and a library that
    // loaded is freed in either case.
    if (!library)
        return false;
    bool found = p.getProc(library, "DirectInputCreateA") != nullptr;
    p.freeLibrary(library);
    return found;
}

uint32_t NtVersion(const DxProbes& p, const DxOsVersion& os)
{
    if (os.majorVersion < 4)
        return 0;
    // For example, major 4 with DirectInput present gives 0x300, and without it 0x200; major 5 and
    // above gives 0x501 with no probing.
    if (os.majorVersion == 4)
        return HasDirectInput(p) ? 0x300 : 0x200;
    return 0x501;
}

// The steps that follow once a DirectDraw object exists.
uint32_t VersionWithDirectDraw(const DxProbes& p, void* directDraw)
{
    // reading: an object that does not know the second interface is of the
    // first release and the check ends at 0x100; nothing later can be
    // present, and going on would call it 0x200 or more without it.
    void* directDraw2 = p.queryDirectDraw2(directDraw);
    if (!directDraw2)
        return 0x100;
    p.release(directDraw2);
    if (!HasDirectInput(p))
        return 0x200;
    // Failing here, or finding no primary surface, gives 0 rather than the lower version already
    // shown to be present.
    if (p.setCooperativeLevel(directDraw) < 0)
        return 0;
    void* surface = p.createPrimarySurface(directDraw);
    if (!surface)
        return 0;
    void* surface3 = p.querySurface3(surface);
    // A surface that answers the third surface interface gives 0x500, and one that does not gives
    // 0x300; the surface is released in both cases.
    uint32_t version = surface3 ? 0x500 : 0x300;
    if (surface3)
        p.release(surface3);
    p.release(surface);
    return version;
}

uint32_t Windows95Version(const DxProbes& p)
{
    void* library = p.loadLibrary("DDRAW.DLL");
    if (!library)
        return 0;
    uint32_t version = 0;
    DxProc create = p.getProc(library, "DirectDrawCreate");
    // DirectDrawCreate is handed to the probe, which makes the object; without that entry point
    // the version stays 0.
    void* directDraw = create ? p.createDirectDraw(create) : nullptr;
    if (directDraw) {
        version = VersionWithDirectDraw(p, directDraw);
        // The object is released before the library is freed, because its code lives in that
        // library.
        p.release(directDraw);
    }
    p.freeLibrary(library);
    return version;
}

// Until the DirectDraw stand-in answers these, the default probes describe a
// DirectDraw of the version 5 class.
int g_fakeObject;

// Every fake hands out the address of g_fakeObject and release does nothing, so no reference
// counts need balancing.
void* FakeCreateDirectDraw(DxProc create)
{
    return create ? &g_fakeObject : nullptr;
}

void* FakeQuery(void* object)
{
    return object ? &g_fakeObject : nullptr;
}

int32_t FakeSetCooperativeLevel(void*)
{
    return 0;
}

void FakeRelease(void*)
{
}

bool HostOsVersion(DxOsVersion* out)
{
    host::OsVersionInfo info{};
    if (!host::GetVersionExA(&info))
        return false;
    *out = {info.majorVersion, info.minorVersion, info.buildNumber,
            info.platformId == host::kPlatformNt ? kDxPlatformNt : kDxPlatformWindows};
    return true;
}

void* HostLoadLibrary(const char* name)
{
    return host::LoadLibraryA(name);
}

DxProc HostGetProc(void* library, const char* name)
{
    return host::GetProcAddress(static_cast<host::Library*>(library), name);
}

void HostFreeLibrary(void* library)
{
    host::FreeLibrary(static_cast<host::Library*>(library));
}

const DxProbes kDefaultProbes = {
    .getOsVersion = HostOsVersion,
    .loadLibrary = HostLoadLibrary,
    .getProc = HostGetProc,
    .freeLibrary = HostFreeLibrary,
    .createDirectDraw = FakeCreateDirectDraw,
    .queryDirectDraw2 = FakeQuery,
    .setCooperativeLevel = FakeSetCooperativeLevel,
    .createPrimarySurface = FakeQuery,
    .querySurface3 = FakeQuery,
    .release = FakeRelease,
};

}  // namespace

void GetDXVersion(uint32_t* version, uint32_t* platform)
{
    GetDXVersionWith(kDefaultProbes, version, platform);
}

void GetDXVersionWith(const DxProbes& p, uint32_t* version, uint32_t* platform)
{
    *version = 0;
    *platform = kDxPlatformUnknown;
    DxOsVersion os{};
    if (!p.getOsVersion(&os))
        return;
    if (os.platformId == kDxPlatformNt) {
        *platform = kDxPlatformNt;
        *version = NtVersion(p, os);
        return;
    }
    *platform = kDxPlatformWindows;
    // Only the low 16 bits are compared: a build number of 0x04000550 reads as 0x550, which is
    // above 0x549, so the result is 0x501 and DDRAW.DLL is never loaded.
    if ((os.buildNumber & 0xFFFF) > kLastBuildBeforeDx501) {
        *version = 0x501;
        return;
    }
    *version = Windows95Version(p);
}
