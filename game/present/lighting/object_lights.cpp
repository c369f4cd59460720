#include "present/lighting/object_lights.h"

#include <cmath>
#include <cstring>

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "race/collision_mesh.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "race/track_geometry.h"
#include "render/gbi_builders.h"

const LightGrid* g_TrackLightGrid = nullptr;

void ResetObjectLights(ObjectLights* lights)
{
    constexpr uint8_t kMidGrey = 128;
    lights->flag = 0;
    // mended: both parities get the ambient colour; with only the current one
    // set, an object lit by nothing but the ambient (no placed light near it)
    // was drawn black on every other frame.
    for (Lights7& half : lights->parity) {
        for (int i = 0; i < 3; ++i)
            half.ambient.colour[i] = half.ambient.colourCopy[i] = kMidGrey;
    }
}

namespace {

constexpr int kSlots = 7;

struct SlotFill {
    Lights7* block;
    int32_t count;
    int32_t strength[kSlots];
};

int8_t DirectionByte(float unit)
{
    // A component of exactly 1 would give 128, which a signed byte cannot hold.
    int32_t v = static_cast<int32_t>(unit * 128.0f);
    return static_cast<int8_t>(v > 127 ? 127 : (v < -128 ? -128 : v));
}

// Takes the next free slot, or replaces the first of the weakest when the new
// light is strictly stronger.
void OfferLight(SlotFill& fill, int32_t strength, const uint8_t colour[3], const float d[3], float dist)
{
    if (strength <= 0)
        return;
    int32_t slot = fill.count;
    if (fill.count < kSlots) {
        fill.count++;
    } else {
        slot = 0;
        for (int i = 1; i < kSlots; ++i)
            if (fill.strength[i] < fill.strength[slot])
                slot = i;
        if (strength <= fill.strength[slot])
            return;
    }
    ConsoleLight& light = fill.block->light[slot];
    for (int k = 0; k < 3; ++k) {
        light.colour[k] = light.colourCopy[k] = colour[k];
        light.direction[k] = DirectionByte(dist > 0.0f ? d[k] / dist : 0.0f);
    }
    fill.strength[slot] = strength;
}

void AddPlacedLight(SlotFill& fill, const PlacedLight& placed, const float p[3])
{
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = p[k] - static_cast<float>(placed.position[k]);
    float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(placed.outer > dist))
        return;
    float f = 1.0f;
    if (dist >= placed.inner && placed.inner != placed.outer)
        f = (placed.outer - dist) / static_cast<float>(placed.outer - placed.inner);
    if (g_LightFade < 1.0f)
        f *= g_LightFade;
    auto strength = static_cast<int32_t>((placed.colour[0] + placed.colour[1] + placed.colour[2]) * f);
    uint8_t colour[3];
    for (int k = 0; k < 3; ++k)
        colour[k] = static_cast<uint8_t>(placed.colour[k] * f);
    OfferLight(fill, strength, colour, d, dist);
}

void AddCellLights(SlotFill& fill, const LightGrid& grid, uint32_t first, int32_t layer, const float p[3])
{
    for (uint32_t e = first; e < grid.entryCount; ++e) {
        const LightCellEntry& entry = grid.entries[e];
        if (entry.countWord == 0)
            return;
        if (!(entry.countWord & 0x8000) || layer < entry.bottom || layer > entry.top)
            continue;
        uint32_t count = entry.countWord & 0x7FFF;
        // mended: a list running past the light references is refused.
        if (entry.first > grid.lightRefCount || count > grid.lightRefCount - entry.first) {
            DebugPrintf("light cell list %u outside the light table\n", e);
            continue;
        }
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t number = grid.lightRefs[entry.first + i];
            // mended: a light number past the placed lights is skipped.
            if (number < grid.lightCount)
                AddPlacedLight(fill, grid.lights[number], p);
        }
    }
}

// The cell's placed lights; false when the point lies outside the grid.
bool AddGridLights(SlotFill& fill, const LightGrid& grid, const float p[3])
{
    if (grid.cellSize <= 0)
        return false;
    // mended: a point too far from the grid for a 32-bit offset lies outside
    // it rather than converting out of range.
    auto cell = [&](int k) {
        const float offset = p[k] - static_cast<float>(grid.origin[k]);
        if (!(offset > -2147483648.0f && offset < 2147483648.0f))
            return -1;
        return static_cast<int32_t>(offset) / grid.cellSize;
    };
    int32_t cx = cell(0), cy = cell(1), cz = cell(2);
    if (cx < 0 || cx >= grid.across || cz < 0 || cz >= grid.along)
        return false;
    uint32_t first = grid.cellEntries[cz * grid.across + cx];
    if (first != kNoLightCell)
        AddCellLights(fill, grid, first, cy, p);
    return true;
}

void AddDynamicLightsToObject(SlotFill& fill, const float p[3])
{
    for (const DynamicLight* light = g_DynamicLights; light; light = light->frameLink) {
        float d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = p[k] - light->position[k];
        float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        float f = DynamicLightFactor(*light, d, d2);
        if (f <= 0.0f)
            continue;
        uint8_t colour[3];
        int32_t strength = 0;
        for (int k = 0; k < 3; ++k) {
            auto c = static_cast<int32_t>(light->colour[k] * f);
            colour[k] = static_cast<uint8_t>(c > 255 ? 255 : c);
            strength += colour[k];
        }
        OfferLight(fill, strength, colour, d, std::sqrt(d2));
    }
}

// Set when a tree read fell outside console memory; the walk then stops.
bool g_treeReadFailed = false;

// mended: the walk reads through addresses the track data gives; one outside
// console memory (a tree the loader let through) stops the walk instead of
// ending the program.
template <typename T> T Read(uint32_t address, uint32_t index)
{
    T value{};
    if (!console::IsReadable(address, sizeof(T) * (uint64_t{index} + 1))) {
        g_treeReadFailed = true;
        return value;
    }
    std::memcpy(&value, console::ToHostAs<uint8_t>(address) + sizeof(T) * index, sizeof value);
    return value;
}

// The signed distance of the point from a tree plane: the plane runs through
// vertex a of its triangle with that triangle's normal.
float LightPlaneDistance(const CollisionMesh& mesh, uint16_t plane, const float p[3])
{
    const auto triangle = Read<CollisionTriangle>(mesh.triangles, plane);
    const auto block = Read<VertexBlock>(mesh.vertexBlocks, triangle.block & 0x7FFF);
    const uint32_t vertex = triangle.vertices & 31;
    const uint32_t address = block.vertices & ~kVertexBlockCompact;
    int16_t xyz[3] = {};
    const uint32_t stride = (block.vertices & kVertexBlockCompact) ? 6 : sizeof(Vtx);
    if (console::IsReadable(address, uint64_t{stride} * vertex + sizeof xyz))
        std::memcpy(xyz, console::ToHostAs<uint8_t>(address) + stride * vertex, sizeof xyz);
    else
        g_treeReadFailed = true;
    float distance = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float on = static_cast<float>(xyz[k]) + static_cast<float>(block.origin[k]);
        distance += (p[k] - on) * Read<float>(mesh.normals, 3u * triangle.normal + k);
    }
    return distance;
}

// Adds the `count` lights of a leaf, whose indices start at `first`.
void AddLeafLights(SlotFill& fill, const LightTree& tree, uint32_t count, uint32_t first, const float p[3])
{
    for (uint32_t i = 0; i < count && !g_treeReadFailed; ++i) {
        const PlacedLight light =
            Read<PlacedLight>(tree.lights, Read<uint16_t>(tree.lightIndices, first + i));
        if (!g_treeReadFailed)
            AddPlacedLight(fill, light, p);
    }
}

// Walks the tree to the one leaf holding the point and adds its lights. The
// loader checked every node, list and light the walk can reach.
void WalkLightTree(SlotFill& fill, const CollisionMesh& mesh, const float p[3])
{
    const uint32_t nodes = mesh.lightTree.nodes;
    uint32_t node = 0;
    // A loop would have been refused at load; the bound only keeps a walk
    // finite whatever the data.
    g_treeReadFailed = false;
    for (int step = 0; step < 0x8000 && !g_treeReadFailed; ++step) {
        const auto plane = Read<uint16_t>(nodes, node);
        const uint32_t at = LightPlaneDistance(mesh, plane, p) >= 0.0f ? node + 1 : node + 2;
        const auto child = Read<uint16_t>(nodes, at);
        if (g_treeReadFailed)
            return;
        if ((child & 0x8000) == 0) {
            node = child;
            continue;
        }
        AddLeafLights(fill, mesh.lightTree, child & 0x7FFFu, Read<uint16_t>(nodes, at + 2), p);
        return;
    }
}

void ClearSlotZero(Lights7* block)
{
    for (int k = 0; k < 3; ++k)
        block->light[0].colour[k] = block->light[0].colourCopy[k] = 0;
}

void FinishLights(ObjectLights* lights, SlotFill& fill, const float p[3], uint32_t parity)
{
    AddDynamicLightsToObject(fill, p);
    int32_t stored = lights->lightCount[parity];
    for (int32_t i = fill.count; i < stored && i < kSlots; ++i)
        for (int k = 0; k < 3; ++k)
            fill.block->light[i].colour[k] = fill.block->light[i].colourCopy[k] = 0;
    lights->lightCount[parity] = fill.count;
}

void ComputeObjectLightsFromTree(ObjectLights* lights, const CollisionMesh& mesh, const float p[3])
{
    const uint32_t parity = g_FrameParity & 1;
    if (lights->frameStamp[parity] == static_cast<uint32_t>(g_FrameCounter))
        return;
    lights->frameStamp[parity] = static_cast<uint32_t>(g_FrameCounter);
    if (g_RacePaused != 0) {
        lights->parity[parity] = lights->parity[parity ^ 1];
        return;
    }
    SlotFill fill{&lights->parity[parity], 0, {}};
    ClearSlotZero(fill.block);
    WalkLightTree(fill, mesh, p);
    FinishLights(lights, fill, p, parity);
}

}  // namespace

void ComputeObjectLights(ObjectLights* lights, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    const CollisionMesh* mesh = g_Track != nullptr ? g_Track->mesh.get() : nullptr;
    if (mesh != nullptr && mesh->lightTree.nodes != 0) {
        ComputeObjectLightsFromTree(lights, *mesh, p);
        return;
    }
    const uint32_t parity = g_FrameParity & 1;
    if (lights->frameStamp[parity] == static_cast<uint32_t>(g_FrameCounter))
        return;
    lights->frameStamp[parity] = static_cast<uint32_t>(g_FrameCounter);
    const LightGrid* grid = g_TrackLightGrid;
    if (!grid)
        return;
    SlotFill fill{&lights->parity[parity], 0, {}};
    ClearSlotZero(fill.block);
    if (!AddGridLights(fill, *grid, p))
        return;
    FinishLights(lights, fill, p, parity);
}

void AppendLightLoads(GbiCommand** cursor, const Lights7* block)
{
    GbiCommand*& dl = *cursor;
    *dl++ = dl::NumLights(7);
    for (uint32_t i = 0; i < 7; ++i)
        *dl++ = dl::MoveMem(MoveMemLight(i), console::ToConsole(&block->light[i]));
    *dl++ = dl::MoveMem(MoveMemLight(7), console::ToConsole(&block->ambient));
}
