// The vertex grids of the rider snapshots.
#pragma once

#include <cstdint>

// The object holding the grids; before the stream. 0, or -1 when no node
// could be had.
int32_t CreateVertexGridObject();
