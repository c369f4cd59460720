// Bike and rider models (relocatable blocks): any model file loads into the
// main or the high arena, or is refused, without reading outside the file
// or writing outside its block, and a loaded model's root and character
// record (and a rider model's palette and frames) lie inside the block, and the lamps a loaded bike gets lie
// within reach of it.
//
// Input: the loader (u8, modulo 4: a bike, a bike of one level of detail,
// the bike preload into the high arena, a rider), then the model file.
#include "data/arena.h"
#include "data/resource_bank.h"
#include "data/rom_image.h"
#include "race/bike_record.h"
#include "race/race_world.h"
#include "tools/fuzz/fuzz_input.h"
#include "world/objects/bike_lights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    int loader = in.U8() % 4;
    fuzz::Image image(in.Rest(), in.RestSize());
    InitArenas();
    // The high arena is filled once per start of the game; every run here
    // is such a start.
    static const console::Addr highStart = g_HighArena;
    g_HighArena = highStart;
    // A model larger than its arena stops the program by design; that stop
    // is not what is fuzzed here.
    // (A file shorter than the size word reads as if zeros followed it.)
    uint32_t announced = 0;
    std::memcpy(&announced, in.Rest(), std::min<size_t>(in.RestSize(), 4));
    uint32_t room = loader == 2 ? kHighArenaSize : g_BankTop - g_ArenaPtr;
    if (uint64_t{announced} + 15 > room)
        return 0;

    RomFileRef ref = {in.RestSize() ? image.Address() : 0, static_cast<uint32_t>(in.RestSize()), 0, 5};
    for (RomFileRef& slot : g_BikeModelRefs)
        slot = {};
    for (RomFileRef& slot : g_RiderModelRefs)
        slot = {};
    console::Addr low = loader == 2 ? g_HighArena : g_ArenaPtr;
    BikeRecord bike{};
    console::Addr character = 0;
    switch (loader) {
    case 0:
        g_BikeModelRefs[0] = ref;
        LoadBikeModel(0, &bike);
        break;
    case 1:
        g_BikeModelRefs[9] = ref;
        LoadBikeModel(9, &bike);
        break;
    case 2:
        g_BikeModelRefs[0] = ref;
        PreloadBikeModels();
        bike.model = GetBikeModel(0);
        break;
    default:
        g_RiderModelRefs[0] = ref;
        LoadRiderModel(0, &bike, &character);
        break;
    }
    console::Addr high = loader == 2 ? g_HighArena : g_ArenaPtr;
    uint32_t rootBytes = loader == 3 ? 4 : sizeof(BikeModelRoot);
    if (bike.model && !fuzz::Inside(bike.model, rootBytes, low, high))
        fuzz::Finding();
    if (character && !fuzz::Inside(console::ToHost(character), 52, low, high))
        fuzz::Finding();
    // A rider model keeps its animated textures only when the palette and
    // all four frame bands lie inside its block.
    if (character) {
        uint32_t textures[2];
        std::memcpy(textures, static_cast<const uint8_t*>(console::ToHost(character)) + 40, sizeof textures);
        if (textures[0] != 0 && (!fuzz::Inside(console::ToHost(textures[0]), 32, low, high) ||
                                 !fuzz::Inside(console::ToHost(textures[1]), 0x400, low, high)))
            fuzz::Finding();
    }
    if (bike.model && loader != 3) {
        float lamps[2][3];
        BikeLampPoints(&bike, lamps);
        for (const auto& lamp : lamps)
            for (float v : lamp)
                if (!(std::fabs(v) <= 1024.0f))
                    fuzz::Finding();
    }
    return 0;
}
