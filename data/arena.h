// The bump arenas all game memory comes from.
//
// Main arena: `g_ArenaPtr` bumps up from a fixed start in 16-byte steps and is
// only ever released in bulk (reset to the start or to `g_ArenaBase`, or back
// to a mark). Its end, `g_ArenaEnd`, 5 MiB above the start, is also the top
// below which the resource banks are unpacked downward (`g_BankTop`); the
// arena growing up and the banks growing down must never meet. The 153,600
// bytes above `g_ArenaEnd` belong to whoever uses the arena's end as a buffer
// (the caption arena, the depth image).
//
// Temporary arena: when set, allocations that fit are taken from it first.
// High arena: a separate bump pointer, also in 16-byte steps, for the models
// loaded once at start-up.
//
// The arena words are console addresses; the allocators hand out host
// pointers. Every arena lies in console RAM.
#pragma once

#include <cstdint>

#include "console/os/console_address.h"

inline constexpr uint32_t kMainArenaSize = 5 * 1024 * 1024;
inline constexpr uint32_t kArenaEndAreaSize = 153600;
inline constexpr uint32_t kHighArenaSize = 3 * 1024 * 1024;
inline constexpr uint32_t kArenaAlign = 16;

extern console::Addr g_ArenaPtr;   // next free byte
extern console::Addr g_ArenaBase;  // reset target when non-zero
extern console::Addr g_ArenaMark;
extern console::Addr g_ArenaEnd;
extern console::Addr g_ArenaTopOverride;  // returned by ArenaTop when non-zero
extern console::Addr g_TempArena;         // 0 = no temporary arena
extern int32_t g_TempArenaLeft;
extern console::Addr g_HighArena;

// Reserves the main and high arenas in console RAM (once) and resets them.
void InitArenas();

// The fixed start of the main arena.
console::Addr ArenaStart();

void* ArenaAlloc(uint32_t size);
void* MainArenaAlloc(uint32_t size);
void ArenaMark();
void ArenaRelease();
void ArenaReset();
void* ArenaTop();
void TempArenaSet(void* pointer, int32_t size);
void TempArenaOff();
void* HighArenaAlloc(uint32_t size);
// The bytes the high arena has left.
uint64_t HighArenaLeft();

// Stops the program: the main arena and the resource banks would overlap.
[[noreturn]] void ArenaCrossingFault(console::Addr arenaPtr, uint64_t arenaWant, console::Addr bankTop,
                                     uint64_t bankWant);
