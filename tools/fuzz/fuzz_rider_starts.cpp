// Rider start records: an arbitrary object stream in a placed-start race
// must place the bikes its records name, and nothing else, without reading
// outside the stream or writing outside the bike records.
//
// Input: flags (bit 0: mirrored, bits 1-2: route, bits 3-6: bike count),
// then the stream, which becomes entry 0 of track 0's bank.
#include <cstring>
#include <vector>

#include "data/arena.h"
#include "data/resource_bank.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "race/track_objects.h"
#include "race/world_objects.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    uint8_t flags = in.U8();
    InitArenas();
    g_PlacedStartMode = 1;
    g_MirrorTrack = flags & 1;
    g_RouteMask = 1u << ((flags >> 1) & 3) % 3;
    g_NumBikes = (flags >> 3) % (kMaxBikes + 1);
    g_TrackNumber = 0;

    // One entry {offset, size, copy} and the stream after it.
    auto n = static_cast<uint32_t>(in.RestSize());
    std::vector<uint8_t> bank(12 + n, 0);
    const uint32_t entry[3] = {12, n, 0};
    std::memcpy(bank.data(), entry, sizeof entry);
    if (n)
        std::memcpy(bank.data() + 12, in.Rest(), n);
    fuzz::Image image(bank.data(), bank.size());
    for (console::Addr& slot : g_ResourceBanks)
        slot = 0;
    g_ResourceBanks[1] = image.Address();
    g_ResourceBankSizes[1] = static_cast<uint32_t>(bank.size());

    for (BikeRecord& bike : g_Bikes)
        bike = BikeRecord{};
    LoadTrackObjects();
    UpdateWorldObjects();
    for (int32_t i = g_NumBikes; i < kMaxBikes; ++i) {
        if (g_Bikes[i].playerIndex != 0)
            fuzz::Finding();
    }
    g_ResourceBanks[1] = 0;
    return 0;
}
