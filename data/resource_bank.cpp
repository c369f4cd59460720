#include "data/resource_bank.h"
#include "console/os/console_address.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "console/debug_print.h"
#include "data/arena.h"
#include "data/packed_header.h"
#include "data/relocatable_file.h"
#include "data/rom_image.h"
#include "render/display_list_check.h"
#include "render/gbi_builders.h"

console::Addr g_ResourceBanks[kResourceBankSlots];
uint32_t g_ResourceBankSizes[kResourceBankSlots];
console::Addr g_BankTop = 0;
uint32_t g_BanksLoaded = 0;
int32_t g_TrackNumber = 0;

namespace {

constexpr uint32_t kListCommandOffset = 8;  // the segment load inside each list

// The copies this module made, by resource id. The copy word of an entry
// comes from the bank file like the rest of it, so it is never trusted as an
// address: only a copy recorded here is handed out again.
std::unordered_map<ResourceId, console::Addr> g_copies;

// The display-list resources refused since their bank was loaded, so that
// each is named once and copied no more.
std::unordered_set<ResourceId> g_refused;

// Where each slot's bank came from, for messages: the bank and the data-image
// address of its file.
struct BankOrigin {
    console::Addr bank;
    uint32_t romAddress;
};
BankOrigin g_origins[kResourceBankSlots];

bool InSlot(ResourceId id, int slot)
{
    return static_cast<int>(id >> 16) == slot + 1;
}

void ForgetCopies(int slot)
{
    std::erase_if(g_copies, [slot](const auto& copy) { return InSlot(copy.first, slot); });
    std::erase_if(g_refused, [slot](ResourceId id) { return InSlot(id, slot); });
}

// The copy made for `id`, or 0 when none was made since its bank was loaded.
console::Addr MadeCopy(ResourceId id)
{
    auto found = g_copies.find(id);
    return found == g_copies.end() ? 0 : found->second;
}

uint8_t* RememberCopy(ResourceId id, ResourceEntry* entry, uint8_t* copy)
{
    entry->copy = console::ToConsole(copy);
    g_copies[id] = entry->copy;
    return copy;
}

// Unpacks a bank below g_BankTop; its unpacked size goes to sizeOut.
ResourceBank* UnpackBank(uint32_t romAddress, uint32_t* sizeOut)
{
    *sizeOut = 0;
    PackedHeader header{};
    if (romAddress == 0 || !ReadPackedHeader(romAddress, &header))
        return nullptr;
    uint64_t rounded = (static_cast<uint64_t>(header.unpackedSize) + 15) & ~uint64_t{15};
    // mended: a size larger than the whole arena was taken from a damaged
    // header at its word; such a bank is refused, naming its file.
    if (rounded > g_ArenaEnd - ArenaStart()) {
        std::fprintf(
            stderr,
            "quarnel: data file \"%s\" is damaged (%u unpacked bytes, more than the arena); not loaded\n",
            RomFileNameAt(romAddress), header.unpackedSize);
        return nullptr;
    }
    // mended: the banks must stay above the main arena; a bank that would
    // reach down into it stops the program with both positions named.
    if (rounded > g_BankTop || g_BankTop - rounded < g_ArenaPtr)
        ArenaCrossingFault(g_ArenaPtr, 0, g_BankTop, rounded);
    g_BankTop -= static_cast<uint32_t>(rounded);
    void* bank = console::ToHost(g_BankTop);
    UnpackResult result = UnpackByMethod(header.method, romAddress + header.dataOffset, bank,
                                         header.unpackedSize, header.packedSize);
    // mended: a bank whose method is unknown or whose data ends early is left
    // out (its slot stays empty) instead of serving undecoded bytes.
    if (result != UnpackResult::Unpacked) {
        DebugPrintf("UnpackResourceBank: bank at %08X not unpacked\n", romAddress);
        return nullptr;
    }
    *sizeOut = header.unpackedSize;
    return static_cast<ResourceBank*>(bank);
}

void LoadSlot(int slot, int file)
{
    ForgetCopies(slot);
    uint32_t size = 0;
    ResourceBank* bank = UnpackBank(g_RomFileAddress[file], &size);
    g_ResourceBanks[slot] = console::ToConsole(bank);
    g_ResourceBankSizes[slot] = bank ? size : 0;
    g_origins[slot] = {g_ResourceBanks[slot], g_RomFileAddress[file]};
}

// The file a slot's bank came from, for messages.
const char* BankFileName(int slot)
{
    const BankOrigin& origin = g_origins[slot];
    return origin.bank != 0 && origin.bank == g_ResourceBanks[slot] ? RomFileNameAt(origin.romAddress)
                                                                    : "(a bank not loaded from a file)";
}

// The entry of an id, with its data checked to lie inside the bank.
ResourceEntry* FindChecked(ResourceId id, uint8_t** data)
{
    void* source = nullptr;
    ResourceEntry* entry = FindResourceEntry(id, &source);
    if (!entry)
        return nullptr;
    int slot = static_cast<int>(id >> 16) - 1;
    // mended: an entry whose data runs past the bank's end is refused.
    if (static_cast<uint64_t>(entry->offset) + entry->size > g_ResourceBankSizes[slot]) {
        DebugPrintf("GetResource: resource %08X lies outside its bank\n", id);
        return nullptr;
    }
    *data = static_cast<uint8_t*>(source);
    return entry;
}

uint8_t* MakeCopy(const ResourceEntry* entry, const uint8_t* data)
{
    auto* copy = static_cast<uint8_t*>(ArenaAlloc(entry->size));
    std::memmove(copy, data, entry->size);
    return copy;
}

// Each word of the list at the copy's start names a display list in the
// copy; the list's second command becomes the load of segment 5 with the
// copy's base. False when a list lies outside the copy, or runs or points
// outside it (render/display_list_check.h).
bool RelocateDisplayLists(uint8_t* copy, uint32_t size)
{
    const console::Addr base = console::ToConsole(copy);
    const DataListBlock block{base, size, kModelSegment};
    for (uint32_t at = 0; at + 4 <= size; at += 4) {
        uint32_t word;
        std::memcpy(&word, copy + at, 4);
        if (word == 0)
            break;
        uint32_t list = word & console::kOffsetMask;
        // mended: a list whose segment command would lie outside the copy
        // was left unpatched and still handed out.
        if (static_cast<uint64_t>(list) + kListCommandOffset + 8 > size)
            return false;
        uint32_t address = base + list;
        GbiCommand command = dl::Segment(kModelSegment, base);
        std::memcpy(copy + at, &address, 4);
        std::memcpy(copy + list + kListCommandOffset, &command, sizeof command);
    }
    // Checked once all are patched: a list may call another of the table.
    for (uint32_t at = 0; at + 4 <= size; at += 4) {
        uint32_t list;
        std::memcpy(&list, copy + at, 4);
        if (list == 0)
            break;
        if (!CheckDataList(block, list))
            return false;
    }
    return true;
}

}  // namespace

void LoadResourceBanks(uint32_t commonOnly)
{
    for (int slot = 0; slot < kResourceBankSlots; ++slot) {
        g_ResourceBanks[slot] = 0;
        g_ResourceBankSizes[slot] = 0;
    }
    g_copies.clear();
    g_refused.clear();
    g_BankTop = g_ArenaEnd;
    LoadSlot(kCommonBankSlot, kRomFileCommonBank);
    int file = RomTrackFileIndex(g_TrackNumber);
    if (commonOnly == 0 && file >= 0)
        LoadSlot(1 + g_TrackNumber, file - kRomFileFirstTrackGeometry + kRomFileFirstTrackBank);
    g_BanksLoaded = 1;
}

ResourceBank* UnpackResourceBank(uint32_t romAddress)
{
    uint32_t size;
    return UnpackBank(romAddress, &size);
}

ResourceEntry* FindResourceEntry(ResourceId id, void** dataOut)
{
    uint32_t slotPlusOne = id >> 16;
    if (slotPlusOne < 1 || slotPlusOne > kResourceBankSlots)
        return nullptr;
    int slot = static_cast<int>(slotPlusOne) - 1;
    if (g_ResourceBanks[slot] == 0)
        return nullptr;
    uint32_t index = id & 0xFFFF;
    // mended: the index is checked against the bank's size, so an id past the
    // entry array cannot read an entry out of whatever lies beyond the bank.
    if ((static_cast<uint64_t>(index) + 1) * sizeof(ResourceEntry) > g_ResourceBankSizes[slot]) {
        DebugPrintf("FindResourceEntry: resource %08X past the end of its bank\n", id);
        return nullptr;
    }
    auto* bank = console::ToHostAs<ResourceBank>(g_ResourceBanks[slot]);
    ResourceEntry* entry = BankEntry(bank, index);
    if (dataOut)
        *dataOut = reinterpret_cast<uint8_t*>(bank) + entry->offset;
    return entry;
}

// mended: the cached-copy word read from the bank file was used as an
// address, so a bank could hand out any place in game memory or the data
// image as a resource; only copies made here are handed out again.
void* GetResource(ResourceId id)
{
    uint8_t* data = nullptr;
    ResourceEntry* entry = FindChecked(id, &data);
    if (!entry)
        return nullptr;
    if (console::Addr copy = MadeCopy(id))
        return console::ToHost(copy);
    return RememberCopy(id, entry, MakeCopy(entry, data));
}

void* GetDisplayListResource(ResourceId id)
{
    uint8_t* data = nullptr;
    ResourceEntry* entry = FindChecked(id, &data);
    if (!entry)
        return nullptr;
    // quirk: the cache is shared with GetResource, so a resource is
    // relocated only when this is the call that makes its copy; each
    // resource is fetched through one of the two, never both.
    if (console::Addr copy = MadeCopy(id))
        return console::ToHost(copy);
    if (g_refused.contains(id))
        return nullptr;
    uint8_t* copy = MakeCopy(entry, data);
    // mended: the lists of a bank's entries ran unchecked, so a damaged one
    // sent the interpreter on through whatever memory followed it; an entry
    // whose lists leave it is named and not drawn.
    if (!RelocateDisplayLists(copy, entry->size)) {
        const int slot = static_cast<int>(id >> 16) - 1;
        std::fprintf(stderr,
                     "quarnel: data file \"%s\" is damaged (entry %u: a display list reaches outside it); "
                     "the entry is not drawn\n",
                     BankFileName(slot), id & 0xFFFF);
        g_refused.insert(id);
        return nullptr;
    }
    return RememberCopy(id, entry, copy);
}

void* GetResourceSource(ResourceId id)
{
    uint8_t* data = nullptr;
    return FindChecked(id, &data) ? data : nullptr;
}

void* CopyResource(ResourceId id)
{
    uint8_t* data = nullptr;
    ResourceEntry* entry = FindChecked(id, &data);
    return entry ? MakeCopy(entry, data) : nullptr;
}

uint32_t GetResourceSize(ResourceId id)
{
    ResourceEntry* entry = FindResourceEntry(id, nullptr);
    return entry ? entry->size : 0;
}
