/*
 * Reads a track's light entry into a LightGrid and publishes it through g_TrackLightGrid.
 * ReadTrackLightGrid copies the fixed header, checks the grid's extent, then has Table check each
 * table's offset, length and alignment against the entry; `grid` is written only when every check
 * passes. LoadTrackLights clears the published pointer first and sets it to the single static grid
 * only on success, so a failed load leaves no grid rather than the previous track's.
 */
#include "present/lighting/track_lights.h"

#include <cstring>

#include "console/debug_print.h"
#include "data/resource_bank.h"

namespace {

LightGrid s_LoadedGrid;

constexpr int32_t kMostCells = 4096;

bool Refuse(const char* why)
{
    DebugPrintf("track lights refused: %s\n", why);
    return false;
}

// The table at `offset` holding `count` records of `record` bytes, or null
// when it runs past the entry or is not aligned for its records.
const void* Table(const uint8_t* base, uint32_t size, uint32_t offset, uint32_t count, uint32_t record,
                  uint32_t align)
{
    // Worked in 64 bits so a huge count cannot wrap below the size test: offset 60 with 3 records
    // of 20 bytes ends at 120, which must not exceed size. Offsets inside the header, 0 among
    // them, are refused.
    uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * record;
    if (offset < kTrackLightsHeaderBytes || end > size)
        return nullptr;
    const uint8_t* at = base + offset;
    // Alignment is tested on the real address, so it depends on where the entry itself lies as
    // well as on the offset.
    if (reinterpret_cast<uintptr_t>(at) % align != 0)
        return nullptr;
    return at;
}

}  // namespace

bool ReadTrackLightGrid(const void* data, uint32_t size, LightGrid* grid)
{
    if (!data || size < kTrackLightsHeaderBytes)
        return Refuse("the entry is shorter than its header");
    const auto* base = static_cast<const uint8_t*>(data);
    int32_t w[kTrackLightsHeaderBytes / 4];
    // Copied out so the header words are read without any alignment demand on the entry.
    std::memcpy(w, base, sizeof(w));
    if (w[7] == 0)
        return Refuse("no grid");
    // Capping each side at 4096 keeps across × along, and so `cells`, within 32 bits.
    if (w[1] <= 0 || w[2] <= 0 || w[3] <= 0 || w[2] > kMostCells || w[3] > kMostCells)
        return Refuse("the grid's cell size or extent is out of range");
    auto u = [&](int i) { return static_cast<uint32_t>(w[i]); };
    const uint32_t cells = u(2) * u(3);
    LightGrid g{};
    g.cellSize = w[1];
    g.across = w[2];
    g.along = w[3];
    for (int k = 0; k < 3; ++k)
        g.origin[k] = w[4 + k];
    g.cellEntries = static_cast<const uint32_t*>(Table(base, size, u(7), cells, 4, 4));
    g.entries = static_cast<const LightCellEntry*>(Table(base, size, u(8), u(9), sizeof(LightCellEntry), 4));
    g.entryCount = u(9);
    g.lightRefs = static_cast<const uint16_t*>(Table(base, size, u(10), u(11), 2, 2));
    g.lightRefCount = u(11);
    g.lights = static_cast<const PlacedLight*>(Table(base, size, u(12), u(13), sizeof(PlacedLight), 4));
    g.lightCount = u(13);
    if (!g.cellEntries || !g.entries || !g.lightRefs || !g.lights)
        return Refuse("a table lies outside the entry or is misaligned");
    *grid = g;
    return true;
}

void LoadTrackLights(int32_t track)
{
    // Cleared before the read, so readers never see the static grid while it is being overwritten.
    g_TrackLightGrid = nullptr;
    const ResourceId id = MakeResourceId(1 + track, kTrackLightsEntry);
    const void* data = GetResource(id);
    if (data && ReadTrackLightGrid(data, GetResourceSize(id), &s_LoadedGrid))
        g_TrackLightGrid = &s_LoadedGrid;
}
