// Stand-in for the operating-system version query and the dynamic-library
// calls. It reports a machine of the NT family, version 5.0, and knows two
// libraries, "DDRAW.DLL" and "DINPUT.DLL", by the exports the program looks
// up. Library names are matched without regard to case, export names exactly.
#pragma once

#include <cstdint>

namespace host {

inline constexpr uint32_t kPlatformWin32s = 0;
inline constexpr uint32_t kPlatformWindows = 1;  // the 95 family
inline constexpr uint32_t kPlatformNt = 2;

struct OsVersionInfo {
    uint32_t majorVersion;
    uint32_t minorVersion;
    uint32_t buildNumber;  // the 95 family keeps the version in the high word
    uint32_t platformId;
};

struct Library;
using ProcAddress = void (*)();

bool GetVersionExA(OsVersionInfo* info);

// A reference-counted load; null for a library the stand-in does not know.
Library* LoadLibraryA(const char* name);
// Null for an export the library does not have. The exports are placeholders
// that do nothing until the stand-in of their library replaces them.
ProcAddress GetProcAddress(Library* library, const char* name);
bool FreeLibrary(Library* library);

// References taken by LoadLibraryA and not yet given back, over all libraries.
int LoadedLibraryReferences();

}  // namespace host
