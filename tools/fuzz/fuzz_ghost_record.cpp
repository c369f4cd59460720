// Stored ghost records (the save data's kept ghost): any 5,800 bytes must
// convert without reading or writing past the record, leave a sample count
// the replay can trust, and replay without touching memory outside the
// buffers.
#include <cstring>

#include "console/console_memory_setup.h"
#include "data/arena.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/ghost.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        ConsoleMemorySetup(0x80000);
        return true;
    }();
    (void)ready;
    InitArenas();
    std::memset(g_StoredGhost, 0, sizeof g_StoredGhost);
    std::memcpy(g_StoredGhost, data, size < sizeof g_StoredGhost ? size : sizeof g_StoredGhost);
    g_GameMode = 1;
    g_SelectedTrack = g_StoredGhost[0];
    g_TrackVariant = g_StoredGhost[1];
    g_NumBikes = 1;
    g_Bikes[0] = BikeRecord{};
    g_Bikes[0].tracker.node[0] = g_Bikes[0].tracker.node[1] = -1;
    SetupGhost();
    if (g_GhostPlayback &&
        (g_GhostPlayback->sampleCount < 0 || g_GhostPlayback->sampleCount > kGhostMaxSamples))
        fuzz::Finding();
    float back[3] = {0, 0, 0}, front[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    for (int32_t lap = 0; lap < 3; ++lap) {
        g_Bikes[0].lapStartTime = 0;
        g_Bikes[0].lastLapTime = 100;
        for (int32_t t = 0; t < 64; ++t)
            RecordGhostSample(lap << 16, back, front, up);
    }
    return 0;
}
