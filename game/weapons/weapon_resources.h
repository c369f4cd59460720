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

// The part list address of a weapon model slot (g_DisplayListSlots); 0 when
// the model or the part is missing.
uint32_t WeaponModelPart(int32_t modelSlot, int32_t part);
// The timed bomb thrower's model: its parts 0 and 1 are the bomb's body and
// head, which the thrown bomb draws too.
inline constexpr int32_t kTimedBombModelSlot = 23;
// The common model table (a model of parts like a weapon's) lies at this
// entry of the common bank; the shockwave's list loads it into this slot for
// the flash sphere, its part 3.
inline constexpr uint32_t kCommonModelEntry = 0x7A;
inline constexpr int32_t kCommonModelSlot = 32;
inline constexpr int32_t kCommonSpherePart = 3;
