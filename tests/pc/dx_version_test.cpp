/*
 * Runs GetDXVersionWith against fake probes and checks the version and platform it reports for
 * each simulated machine in a decision table. All probes read from and count into the one global
 * Machine, so each case resets it to its defaults, applies its own tweak, and only then calls the
 * check. Every case also checks that each library load was matched by a free and each created
 * object by a release, whatever step the check stopped at. A last test calls GetDXVersion on the
 * real host layer and expects NT in the version 5 class with no library references left.
 */
#include "pc/dx_version.h"

#include "host/win32_system.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A machine as the probes see it, and what the check did to it.
struct Machine {
    // Defaults describe a 95-family machine on which every interface works but neither DDRAW.DLL
    // nor DINPUT.DLL is present; each case switches on or breaks single parts.
    bool versionKnown = true;
    uint32_t platformId = kDxPlatformWindows;
    uint32_t major = 4;
    uint32_t build = 0x040003B6;  // version in the high word, build 950 below
    bool ddraw = false;
    bool ddrawExport = true;
    bool createWorks = true;
    bool directDraw2 = true;
    bool dinput = false;
    bool dinputExport = true;
    bool coopWorks = true;
    bool surfaceWorks = true;
    bool surface3 = true;

    // Load and Free, and Made and the release probe, bump these so the balance checks can compare
    // them.
    int loads = 0;
    int frees = 0;
    int created = 0;
    int released = 0;
};

// Shared by every probe, so cases must run one after another and reset it first.
Machine g_machine;
// Only their addresses are used, as non-null handles: Load returns &g_library and Made returns
// &g_object.
int g_library;
int g_object;

// Empty body: it exists only so GetProc has a non-null export to hand back.
void Proc()
{
}

// The fields are filled even when versionKnown is false, so in that case the outcome rests on the
// returned flag alone.
bool OsVersion(DxOsVersion* out)
{
    *out = {g_machine.major, 0, g_machine.build, g_machine.platformId};
    return g_machine.versionKnown;
}

void* Load(const char* name)
{
    // Only these two names can ever be present; any other name gets nullptr and counts no load.
    bool present = std::strcmp(name, "DDRAW.DLL") == 0    ? g_machine.ddraw
                   : std::strcmp(name, "DINPUT.DLL") == 0 ? g_machine.dinput
                                                          : false;
    if (!present)
        return nullptr;
    // A load is counted only when a handle is returned, so a failed load needs no matching Free.
    ++g_machine.loads;
    return &g_library;
}

DxProc GetProc(void*, const char* name)
{
    // The library handle is ignored; the answer depends only on the export name and its flag.
    if (std::strcmp(name, "DirectDrawCreate") == 0)
        return g_machine.ddrawExport ? Proc : nullptr;
    if (std::strcmp(name, "DirectInputCreateA") == 0)
        return g_machine.dinputExport ? Proc : nullptr;
    return nullptr;
}

void Free(void*)
{
    ++g_machine.frees;
}

// Shared by the four object-making probes: a failing one returns nullptr and counts nothing, so
// only objects actually made need a release.
void* Made(bool works)
{
    if (!works)
        return nullptr;
    ++g_machine.created;
    return &g_object;
}

// Positional, so the order must match DxProbes: the cooperative-level probe returns 0 on success
// and -1 when refused, and the last entry counts releases.
const DxProbes kProbes = {
    OsVersion,
    Load,
    GetProc,
    Free,
    [](DxProc) { return Made(g_machine.createWorks); },
    [](void*) { return Made(g_machine.directDraw2); },
    [](void*) { return g_machine.coopWorks ? 0 : -1; },
    [](void*) { return Made(g_machine.surfaceWorks); },
    [](void*) { return Made(g_machine.surface3); },
    [](void*) { ++g_machine.released; },
};

// One row: a label for failure messages, the tweak applied to a default Machine, and the expected
// version and platform.
struct VersionCase {
    const char* what;
    void (*set)(Machine&);
    uint32_t version;
    uint32_t platform;
};

// Example: "95, first DirectDraw" loads DDRAW and makes the object but lacks the second interface,
// so 0x100 is expected even though DINPUT is present.
const VersionCase kCases[] = {
    {"version unknown", [](Machine& m) { m.versionKnown = false; }, 0, kDxPlatformUnknown},
    {"NT 3", [](Machine& m) { m.platformId = kDxPlatformNt, m.major = 3, m.dinput = true; }, 0,
     kDxPlatformNt},
    {"NT 4", [](Machine& m) { m.platformId = kDxPlatformNt; }, 0x200, kDxPlatformNt},
    {"NT 4, DINPUT without export",
     [](Machine& m) { m.platformId = kDxPlatformNt, m.dinput = true, m.dinputExport = false; }, 0x200,
     kDxPlatformNt},
    {"NT 4 with DINPUT", [](Machine& m) { m.platformId = kDxPlatformNt, m.dinput = true; }, 0x300,
     kDxPlatformNt},
    {"NT 5", [](Machine& m) { m.platformId = kDxPlatformNt, m.major = 5; }, 0x501, kDxPlatformNt},
    {"95 family, build above 0x549", [](Machine& m) { m.build = 0x040A08AE; }, 0x501, kDxPlatformWindows},
    {"95, no DDRAW", [](Machine&) {}, 0, kDxPlatformWindows},
    {"95, DDRAW without export", [](Machine& m) { m.ddraw = true, m.ddrawExport = false; }, 0,
     kDxPlatformWindows},
    {"95, no DirectDraw object", [](Machine& m) { m.ddraw = true, m.createWorks = false; }, 0,
     kDxPlatformWindows},
    {"95, first DirectDraw", [](Machine& m) { m.ddraw = true, m.directDraw2 = false, m.dinput = true; },
     0x100, kDxPlatformWindows},
    {"95, no DINPUT", [](Machine& m) { m.ddraw = true; }, 0x200, kDxPlatformWindows},
    {"95, cooperative level refused", [](Machine& m) { m.ddraw = m.dinput = true, m.coopWorks = false; }, 0,
     kDxPlatformWindows},
    {"95, no primary surface", [](Machine& m) { m.ddraw = m.dinput = true, m.surfaceWorks = false; }, 0,
     kDxPlatformWindows},
    {"95, no third surface interface", [](Machine& m) { m.ddraw = m.dinput = true, m.surface3 = false; },
     0x300, kDxPlatformWindows},
    {"95, version 5", [](Machine& m) { m.ddraw = m.dinput = true; }, 0x500, kDxPlatformWindows},
};

TEST(DxVersion, DecisionTable)
{
    for (const VersionCase& c : kCases) {
        // Without the reset, the previous case's flags and counters would leak into this one.
        g_machine = Machine{};
        c.set(g_machine);
        // 0xBAD is no expected value in the table, so an output the call left unwritten fails the
        // expectation.
        uint32_t version = 0xBAD, platform = 0xBAD;
        GetDXVersionWith(kProbes, &version, &platform);
        EXPECT_EQ(version, c.version) << c.what;
        EXPECT_EQ(platform, c.platform) << c.what;
        EXPECT_EQ(g_machine.frees, g_machine.loads) << c.what;
        EXPECT_EQ(g_machine.released, g_machine.created) << c.what;
    }
}

// Covers the rows expecting 0x501, NT 5 and the 95 build whose low word is above 0x549.
TEST(DxVersion, LaterSystemsLoadNoLibrary)
{
    for (const VersionCase& c : kCases) {
        if (c.version != 0x501)
            continue;
        g_machine = Machine{};
        c.set(g_machine);
        // Both libraries are made present anyway, so a zero load count shows the answer came from
        // the OS version alone.
        g_machine.ddraw = g_machine.dinput = true;
        uint32_t version, platform;
        GetDXVersionWith(kProbes, &version, &platform);
        EXPECT_EQ(version, 0x501u) << c.what;
        EXPECT_EQ(g_machine.loads, 0) << c.what;
    }
}

// Uses the real host probes rather than kProbes.
TEST(DxVersion, TheHostIsOfTheVersion5Class)
{
    uint32_t version, platform;
    GetDXVersion(&version, &platform);
    EXPECT_EQ(version, 0x501u);
    EXPECT_EQ(platform, kDxPlatformNt);
    // Every library the check loaded must have been freed again.
    EXPECT_EQ(host::LoadedLibraryReferences(), 0);
}

}  // namespace
