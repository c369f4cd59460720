// The resources the weapons draw with, loaded by resource list.
#pragma once

#include <cstdint>

inline constexpr int kResourceSlots = 256;
inline constexpr int kDisplayListSlots = 128;

extern void* g_ResourceSlots[kResourceSlots];
extern void* g_DisplayListSlots[kDisplayListSlots];

// Loads every resource of a weapon type's list (0..30) into the slots; 1 when
// the type has no list.
int32_t PreloadResourceList(int32_t type);
