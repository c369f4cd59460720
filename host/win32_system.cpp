/*
 * Answers the version query with a fixed NT-family 5.0 record, build 2195, and keeps a fixed table
 * of two libraries, each with a null-terminated export list and a reference count. LoadLibraryA
 * matches the name without regard to case and takes a reference. GetProcAddress then matches
 * exports exactly and returns the same empty function for each one. FreeLibrary gives a reference
 * back, and LoadedLibraryReferences sums those still held.
 */
#include "host/win32_system.h"

#include <strings.h>

#include <cstring>

namespace host {

struct Library {
    const char* name;
    const char* const* exports;
    int references;
};

namespace {

void NotProvided()
{
}

const char* const kDirectDrawExports[] = {"DirectDrawCreate", nullptr};
const char* const kDirectInputExports[] = {"DirectInputCreateA", nullptr};

Library g_libraries[] = {
    {"DDRAW.DLL", kDirectDrawExports, 0},
    {"DINPUT.DLL", kDirectInputExports, 0},
};

}  // namespace

bool GetVersionExA(OsVersionInfo* info)
{
    if (!info)
        return false;
    *info = {5, 0, 2195, kPlatformNt};
    return true;
}

Library* LoadLibraryA(const char* name)
{
    if (!name)
        return nullptr;
    for (Library& library : g_libraries) {
        if (strcasecmp(library.name, name) == 0) {
            ++library.references;
            return &library;
        }
    }
    return nullptr;
}

ProcAddress GetProcAddress(Library* library, const char* name)
{
    // A library whose references have all been given back answers no export, just as an unknown
    // library.
    if (!library || !name || library->references == 0)
        return nullptr;
    for (const char* const* e = library->exports; *e; ++e) {
        if (std::strcmp(*e, name) == 0)
            return NotProvided;
    }
    return nullptr;
}

bool FreeLibrary(Library* library)
{
    if (!library || library->references == 0)
        return false;
    --library->references;
    return true;
}

int LoadedLibraryReferences()
{
    int total = 0;
    for (const Library& library : g_libraries)
        total += library.references;
    return total;
}

}  // namespace host
