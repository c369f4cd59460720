// The console light blocks that object draws load into the geometry state.
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

// One directional light as the display list loads it (16 bytes).
struct ConsoleLight {
    uint8_t colour[3];      // +0
    uint8_t pad0;           // +3
    uint8_t colourCopy[3];  // +4
    uint8_t pad1;           // +7
    int8_t direction[3];    // +8, unit vector × 128
    uint8_t pad2[5];        // +11
};
static_assert(sizeof(ConsoleLight) == 16);

// The ambient light of a block: a colour and its copy.
struct AmbientLight {
    uint8_t colour[3];      // +0
    uint8_t pad0;           // +3
    uint8_t colourCopy[3];  // +4
    uint8_t pad1;           // +7
};
static_assert(sizeof(AmbientLight) == 8);

// An object's light block for one frame parity: the ambient light, then seven
// directional lights.
struct Lights7 {
    AmbientLight ambient;   // +0
    ConsoleLight light[7];  // +8
};
static_assert(sizeof(Lights7) == 120);

// An object's lights: a block per frame parity, so the block the renderer is
// reading is never the one being lit for the next frame.
struct ObjectLights {
    Lights7 parity[2];       // +0
    uint32_t flag;           // +240 1 after set-up, 0 once reset for lighting
    uint32_t word;           // +244
    int32_t lightCount[2];   // +248 lights in use, per parity
    uint32_t frameStamp[2];  // +256 per parity
};
static_assert(sizeof(ObjectLights) == 264);

// Flag word 0 and the current parity's ambient colour mid grey, ready to be
// lit afresh.
void ResetObjectLights(ObjectLights* lights);

// A light the track places (20 bytes in the track's light data).
struct PlacedLight {
    int32_t position[3];
    int16_t outer;  // no light at or beyond this distance
    int16_t inner;  // full strength within this distance
    uint8_t colour[3];
    uint8_t pad;
};
static_assert(sizeof(PlacedLight) == 20);

// One list of a grid cell: `count` numbers of placed lights from
// lightRefs[first], counted only when bit 15 of countWord is set and the
// object's layer lies between bottom and top.
struct LightCellEntry {
    uint32_t first;
    uint16_t countWord;
    uint8_t top;
    uint8_t bottom;
};

// The track's light grid as loaded. Every index in it is checked where it is
// read, so a damaged grid lights less, never reads past its tables.
struct LightGrid {
    int32_t cellSize;
    int32_t across;  // cells in x
    int32_t along;   // cells in z
    int32_t origin[3];
    const uint32_t* cellEntries;  // across × along: first entry of the cell, kNoLightCell for none
    const LightCellEntry* entries;
    uint32_t entryCount;  // a cell's entries run up to one with countWord 0
    const uint16_t* lightRefs;
    uint32_t lightRefCount;
    const PlacedLight* lights;
    uint32_t lightCount;
};
inline constexpr uint32_t kNoLightCell = 0xFFFFFFFF;

// The loaded track's grid; null when it has none.
extern const LightGrid* g_TrackLightGrid;

// Fills the current parity's block for an object at (x, y, z): the placed
// lights of its grid cell and this frame's dynamic lights, the seven
// strongest kept. At most once per tick per parity.
void ComputeObjectLights(ObjectLights* lights, float x, float y, float z);

// Writes the light count (seven) and the loads of a block at the cursor: the
// seven lights into the first slots and the ambient into the slot after
// them, where the count tells the renderer to find it. The block must stay
// in console memory until the list has run.
void AppendLightLoads(GbiCommand** cursor, const Lights7* block);
