// Track geometry: an arbitrary track file must load or be refused without
// reading or writing outside the image and the arena, and a refused load
// must give the arena back and leave no track.
//
// Input: flags (bit 0: mirrored, bits 1-2: route, bit 3: two views, bit 4:
// the debug texture cheat), then the file.
#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/track_geometry.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    uint8_t flags = in.U8();
    InitArenas();
    g_MirrorTrack = flags & 1;
    g_RouteMask = 1u << ((flags >> 1) & 3) % 3;
    g_NumViews = (flags & 8) ? 2 : 1;
    g_RaceCheatFlags = (flags & 16) ? 2 : 0;

    fuzz::Image image(in.Rest(), in.RestSize());
    g_TrackFiles[0] = in.RestSize() ? image.Address() : 0;
    console::Addr before = g_ArenaPtr;
    bool loaded = LoadTrackGeometry(0);
    if (loaded != (g_Track != nullptr) || (!loaded && g_ArenaPtr != before))
        fuzz::Finding();
    return 0;
}
