// The check of the installed DirectX version that start-up uses to refuse
// systems older than version 5.
//
// The check only asks questions: what the operating system is, whether a
// library loads and has an export, whether a DirectDraw object, an interface
// or the primary surface can be had. Those questions are one table of probe
// functions, so a test can answer them for any machine; every library the
// check loads it frees again, every object it gets it releases.
#pragma once

#include <cstdint>

inline constexpr uint32_t kDxPlatformUnknown = 0;
inline constexpr uint32_t kDxPlatformWindows = 1;  // the 95 family
inline constexpr uint32_t kDxPlatformNt = 2;

struct DxOsVersion {
    uint32_t majorVersion;
    uint32_t minorVersion;
    uint32_t buildNumber;
    uint32_t platformId;  // kDxPlatformNt for the NT family
};

using DxProc = void (*)();

struct DxProbes {
    bool (*getOsVersion)(DxOsVersion* out);
    void* (*loadLibrary)(const char* name);  // null when it does not load
    DxProc (*getProc)(void* library, const char* name);
    void (*freeLibrary)(void* library);
    void* (*createDirectDraw)(DxProc directDrawCreate);  // null on failure
    void* (*queryDirectDraw2)(void* directDraw);         // null when not answered
    int32_t (*setCooperativeLevel)(void* directDraw);    // normal level, no window; negative fails
    void* (*createPrimarySurface)(void* directDraw);     // null on failure
    void* (*querySurface3)(void* surface);               // null when not answered
    void (*release)(void* object);
};

// version: 0 (none or unusable), 0x100, 0x200, 0x300, 0x500 or 0x501;
// platform: one of kDxPlatform*.
void GetDXVersion(uint32_t* version, uint32_t* platform);
void GetDXVersionWith(const DxProbes& probes, uint32_t* version, uint32_t* platform);
