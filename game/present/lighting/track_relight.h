// Relighting the track's vertex colours by this frame's dynamic lights.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"

struct DynamicLight;

// One lit track vertex: its base colour, the vertex group whose offset places
// it, and its number in the vertex table.
struct TrackColourEntry {
    uint8_t base[4];
    uint16_t group;
    uint16_t vertex;
};
static_assert(sizeof(TrackColourEntry) == 8);

// A vertex group of the track: its vertices are stored relative to offset.
struct TrackVertexGroup {
    uint32_t vertices;
    int32_t offset[3];
};
static_assert(sizeof(TrackVertexGroup) == 16);

// The tables a relighting reads and writes.
struct TrackLightTables {
    const TrackVertexGroup* groups;
    uint32_t groupCount;
    Vtx* vertices;
    uint32_t vertexCount;
};

// The chain (through viewLink) of this frame's lights near the view.
extern DynamicLight* g_ActiveViewLights;

// Rewrites one vertex's colour as its base colour, faded by g_LightFade, plus
// the light of g_ActiveViewLights that falls on it. false (nothing written)
// for an entry naming a group or vertex the tables do not hold.
bool RelightVertexGroup(const TrackColourEntry& entry, const TrackLightTables& tables);
