// Relighting the track's vertex colours by this frame's dynamic lights.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"

struct DynamicLight;
struct TrackSection;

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

// The frame stamp of the relighting: 1 after race set-up, one more after each
// frame's relighting. A section carrying it has been relit this frame.
extern uint16_t g_RelightStamp;
// One flag per section group: the branch walks enter a group once per view.
extern uint8_t g_SectionGroupVisited[32];

// Starts the stamp afresh for a new race.
void ResetTrackRelight();

// For every view in use: picks this frame's dynamic lights that reach the
// view's range and relights the sections within it, walking out from the
// camera's section both ways and into branches. Nothing without sections.
void RelightTrackForViews();

// The walk's view and tables; a walk never takes more steps than the track
// has sections, so a loop of sections all within range ends.
struct RelightWalk {
    TrackSection* sections;
    uint32_t sectionCount;
    const TrackColourEntry* entries;
    uint32_t entryCount;
    TrackLightTables tables;
    float eye[3];
    float forward[3];
    float rangeSquared;
    uint32_t stepsLeft;
};
void RelightSectionsForward(RelightWalk& walk, int32_t section);
void RelightSectionsBackward(RelightWalk& walk, int32_t section);
