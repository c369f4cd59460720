/*
 * Checks the host's emulated Windows loader and version query: libraries are reference-counted
 * under names that differ only in case, export lookup is case-sensitive and per library, and the
 * reported version is the NT family at major version 5.
 */
#include "host/win32_system.h"

#include <gtest/gtest.h>

namespace {

TEST(Win32System, LibrariesAreCountedAndKnowTheirExports)
{
    host::Library* ddraw = host::LoadLibraryA("ddraw.dll");
    ASSERT_NE(ddraw, nullptr);
    EXPECT_EQ(host::LoadLibraryA("DDRAW.DLL"), ddraw);
    EXPECT_EQ(host::LoadLibraryA("D3DIM.DLL"), nullptr);
    // Two references, because the second load of the same library counts again and the unknown
    // library adds none.
    EXPECT_EQ(host::LoadedLibraryReferences(), 2);

    EXPECT_NE(host::GetProcAddress(ddraw, "DirectDrawCreate"), nullptr);
    EXPECT_EQ(host::GetProcAddress(ddraw, "directdrawcreate"), nullptr);
    EXPECT_EQ(host::GetProcAddress(ddraw, "DirectInputCreateA"), nullptr);
    host::Library* dinput = host::LoadLibraryA("DINPUT.DLL");
    EXPECT_NE(host::GetProcAddress(dinput, "DirectInputCreateA"), nullptr);

    EXPECT_TRUE(host::FreeLibrary(dinput));
    EXPECT_TRUE(host::FreeLibrary(ddraw));
    EXPECT_TRUE(host::FreeLibrary(ddraw));
    // A third release of a library loaded twice fails once its count is spent.
    EXPECT_FALSE(host::FreeLibrary(ddraw));
    EXPECT_EQ(host::LoadedLibraryReferences(), 0);
}

TEST(Win32System, ReportsAnNtFamilyVersion5)
{
    host::OsVersionInfo info{};
    ASSERT_TRUE(host::GetVersionExA(&info));
    EXPECT_EQ(info.platformId, host::kPlatformNt);
    EXPECT_EQ(info.majorVersion, 5u);
}

}  // namespace
