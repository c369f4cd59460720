// The arch grids the return gates are drawn with, one per frame parity, and
// the world object that ripples them.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "render/gbi_command.h"

struct ViewCamera;
struct WorldObject;

inline constexpr int kGateGridSide = 10;
inline constexpr int kGateGridVertices = kGateGridSide * kGateGridSide;
inline constexpr int kGateTextureSize = 32;
// Commands WriteGateGrid writes.
inline constexpr int kGateGridCommands = 10;

// Set by every gate draw; the grid animation runs only when it finds it set,
// and clears it.
extern uint32_t g_GateGridRequest;
extern Vtx* g_GateGrids[2];

// The object holding the grids; before the stream. 0, or -1 when no node
// could be had. Builds the grids and takes the gate texture.
int32_t CreateVertexGridObject();
// The grid animation of the view's frame parity, once per rendered frame.
void DrawVertexGridObject(ViewCamera* camera, WorldObject* object, uint32_t parity);

// The gate texture, 32 x 32 four-bit intensity.
const void* GateTexture();
// Writes the grid of a parity as its five vertex loads, each followed by the
// triangles between the rows then in the buffer; returns the command after.
GbiCommand* WriteGateGrid(GbiCommand* dl, uint32_t parity);
