// Resource banks: the game's resources, fetched by ResourceId.
//
// A bank file is a PackedHeader and packed data; unpacked, a bank starts with
// an array of ResourceEntry records indexed from 0 and holds their data after
// them. Race set-up unpacks the common bank (slot 0) and the current track's
// bank (slot 1 + track) downward from the main arena's end; the main arena
// grows up towards them and the two must never meet (see data/arena.h).
//
// `GetResource` hands out a private copy in the main arena, made on first use
// and cached in the entry, so the copy lives until the arena is next reset.
#pragma once

#include <cstdint>

#include "console/os/console_address.h"

// (bank slot + 1) * 0x10000 + entry index.
using ResourceId = uint32_t;

inline constexpr int kResourceBankSlots = 20;
inline constexpr int kCommonBankSlot = 0;

constexpr ResourceId MakeResourceId(int slot, uint32_t index)
{
    return static_cast<ResourceId>(slot + 1) * 0x10000 + index;
}

struct ResourceEntry {
    uint32_t offset;  // +0 of the data from the bank's start
    uint32_t size;    // +4 bytes
    uint32_t copy;    // +8 console address of the cached copy, written on first use (never read)
};
static_assert(sizeof(ResourceEntry) == 12);

// An unpacked bank: the entry array, indexed from 0 with no count, then the
// entries' data.
struct ResourceBank {
    ResourceEntry entries[1];  // +0 the first of the array
};

inline ResourceEntry* BankEntry(ResourceBank* bank, uint32_t index)
{
    return reinterpret_cast<ResourceEntry*>(bank) + index;
}

extern console::Addr g_ResourceBanks[kResourceBankSlots];  // 0 = empty slot
extern uint32_t g_ResourceBankSizes[kResourceBankSlots];   // unpacked bytes of each bank
extern console::Addr g_BankTop;                            // lowest byte of the unpacked banks
extern uint32_t g_BanksLoaded;
// The track of the race being set up (race set-up writes it).
extern int32_t g_TrackNumber;

// Unpacks the common bank and, when commonOnly is 0, the bank of
// g_TrackNumber; every other slot is emptied.
void LoadResourceBanks(uint32_t commonOnly);

// Unpacks the bank file at romAddress below g_BankTop and returns the bank,
// or null for an absent file or one whose method is unknown.
ResourceBank* UnpackResourceBank(uint32_t romAddress);

// The entry of an id, or null when its slot is out of range or empty or its
// index lies past the bank's end; dataOut (when given) receives the address
// of the entry's data in the bank.
ResourceEntry* FindResourceEntry(ResourceId id, void** dataOut);

// The private copy of a resource (made on first use), or null.
void* GetResource(ResourceId id);
// The same for a display-list resource, relocated when the copy is made.
void* GetDisplayListResource(ResourceId id);
// The data inside the unpacked bank, no copy.
void* GetResourceSource(ResourceId id);
// A fresh copy on every call.
void* CopyResource(ResourceId id);
uint32_t GetResourceSize(ResourceId id);
