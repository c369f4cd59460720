// The track object stream: any stream in a track's bank is read record by
// record by the real creators, or stopped where it goes wrong, without
// reading outside the bank or writing outside the arenas.
//
// Input: flags (bit 0: mirrored, bits 1-2: route, bit 3: the time trial),
// then the stream (entry 0 of the track's bank; the common bank is the
// test-data builder's).
#include "data/arena.h"
#include "data/resource_bank.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "race/race_setup.h"
#include "race/track_objects.h"
#include "race/world_object_services.h"
#include "tools/fuzz/fuzz_input.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/resource_bank.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> common = testdata::BuildCommonBankFile();
    constexpr int kTrack = 11;  // the time trial's weapon track
    fuzz::Input in(data, size);
    uint8_t flags = in.U8();
    testdata::BankBuilder bank;
    bank.Add(std::vector<uint8_t>(in.Rest(), in.Rest() + in.RestSize()));
    std::vector<uint8_t> files = common;
    std::vector<uint8_t> trackBank = bank.BuildFile(testdata::Packing::Stored);
    files.insert(files.end(), trackBank.begin(), trackBank.end());

    fuzz::Image image(files.data(), files.size());
    int trackFile = RomTrackFileIndex(kTrack) - kRomFileFirstTrackGeometry + kRomFileFirstTrackBank;
    g_RomFileAddress[kRomFileCommonBank] = image.Address();
    g_RomFileSize[kRomFileCommonBank] = static_cast<uint32_t>(common.size());
    g_RomFileAddress[trackFile] = image.Address() + static_cast<uint32_t>(common.size());
    g_RomFileSize[trackFile] = static_cast<uint32_t>(trackBank.size());

    InitArenas();
    g_TrackNumber = kTrack;
    g_MirrorTrack = flags & 1;
    g_RouteMask = 1u << ((flags >> 1) & 3) % 3;
    g_GameMode = (flags & 8) ? 1 : 0;
    g_WorldObjectServices = DefaultWorldObjectServices();
    LoadResourceBanks(0);
    LoadTrackObjects();
    if (g_ArenaPtr > g_BankTop)
        fuzz::Finding();
    return 0;
}
