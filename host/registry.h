// A stand-in for the registry calls of advapi32, kept in one settings file.
//
// Keys live under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER; names of keys and
// values compare without regard to case, as the registry's do. The whole
// store is read from the settings file on first use and every change is
// written back at once (unless a RegistryWriteBatch holds it), atomically (a
// new file is written beside the old one and renamed over it); a change that
// changes nothing writes nothing. The file is QUARNEL_CONFIG when that is set, else
// "quarnel/settings" in $XDG_CONFIG_HOME or ~/.config. Its format is in
// docs/settings-file.md.
//
// A file that is not a settings file, or one that is damaged, is reported on
// stderr and left untouched: the store then starts empty and refuses every
// change for the rest of the run, so callers keep their defaults and nothing
// the user had is overwritten. The same holds when no location is known or
// the file cannot be written.
#pragma once

#include "host/win32_types.h"

#include <cstdint>
#include <string>

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002});

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_WRITE_FAULT = 29;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_KEY_DELETED = 1018;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options,
                    REGSAM access, void* security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegCloseKey(HKEY key);

namespace host {

// The settings file in use; empty when no location is known.
std::string SettingsFilePath();

// Forgets the store; the next call reads the settings file again. Open keys
// stay valid. (Tests, to see what a new run would see.)
void ResetRegistry();

// While one of these lives, changes are kept in memory and reported as
// written; the file is written once when the outermost one ends, and only
// when something changed (a failure is then reported on stderr only).
class RegistryWriteBatch {
public:
    RegistryWriteBatch();
    ~RegistryWriteBatch();
    RegistryWriteBatch(const RegistryWriteBatch&) = delete;
    RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;
};

}  // namespace host
