// Resource banks: any bank file unpacks or is left out, and every resource
// fetched from it, copied, relocated as display lists or read in place, lies
// inside the main arena or the bank.
//
// Input: flags (bits 0-1: how resources are fetched: copies, display-list
// copies, fresh copies, in place), then the bank file.
#include "data/arena.h"
#include "data/packed_header.h"
#include "data/resource_bank.h"
#include "data/rom_image.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    int fetch = in.U8() & 3;
    fuzz::Image image(in.Rest(), in.RestSize());
    g_RomFileAddress[kRomFileCommonBank] = in.RestSize() ? image.Address() : 0;
    g_RomFileSize[kRomFileCommonBank] = static_cast<uint32_t>(in.RestSize());
    InitArenas();
    // A bank larger than the room above the main arena stops the program
    // by design; that stop is not what is fuzzed here.
    if (in.RestSize() >= kPackedHeaderSize) {
        PackedHeader header = PackedHeaderFromBytes(in.Rest());
        if (uint64_t{header.unpackedSize} + 15 > g_ArenaEnd - g_ArenaPtr)
            return 0;
    }
    LoadResourceBanks(1);
    if (g_ResourceBanks[kCommonBankSlot] == 0)
        return 0;
    console::Addr bank = g_ResourceBanks[kCommonBankSlot];
    console::Addr bankEnd = bank + g_ResourceBankSizes[kCommonBankSlot];
    console::Addr arena = g_ArenaPtr;

    for (uint32_t index = 0; index < 48; ++index) {
        ResourceId id = MakeResourceId(kCommonBankSlot, index);
        uint32_t bytes = GetResourceSize(id);
        if (uint64_t{bytes} + 15 > g_BankTop - g_ArenaPtr)
            continue;  // a copy that does not fit stops the program by design
        void* got = nullptr;
        switch (fetch) {
        case 0:
            got = GetResource(id);
            break;
        case 1:
            got = GetDisplayListResource(id);
            break;
        case 2:
            got = CopyResource(id);
            break;
        default:
            got = GetResourceSource(id);
            break;
        }
        if (!got)
            continue;
        bool inArena = fuzz::Inside(got, bytes, arena, g_ArenaPtr);
        bool inBank = fuzz::Inside(got, bytes, bank, bankEnd);
        if (fetch == 3 ? !inBank : !inArena)
            fuzz::Finding();
    }
    return 0;
}
