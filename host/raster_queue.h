// Draws held back to be shared among the drawing threads together.
#pragma once

#include <cstddef>

#include "host/raster.h"

namespace host::raster {

// Draws as DrawTriangles does, but may hold the triangles back to share
// them out among the drawing threads with the draws that follow: by bands
// of rows over every triangle held, so small draws share too, and the
// pixels are exactly those of drawing them in order on one thread. Once the
// draws held are worth sharing, the other threads start drawing them while
// more are queued, so from the first queued draw until FinishQueued, which
// returns when everything held is drawn, the caller neither reads nor
// changes the target's or the textures' memory. DrawTriangle and
// DrawTriangles finish the queue first; a draw into other surfaces finishes
// it before it is queued. With one drawing thread nothing is held back but
// a view's backdrop and what is drawn over it, which wait for the opaque
// world in front of them (HeldOrInFront in raster.cpp), and, on any thread
// count, a run of opaque draws, drawn depth first and then shaded once per
// pixel (raster_visibility.h).
void QueueTriangles(const Target& target, const Setup& setup, const D3DTLVERTEX* vertices, size_t count);
void FinishQueued();

}  // namespace host::raster
