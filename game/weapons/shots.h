// The shot pool.
#pragma once

#include <cstdint>

struct ViewCamera;

// Empties the pool; after a track's object stream.
void ResetShots();
// Moves every live shot; at the end of the world object pass.
void UpdateShots();
// Draws every live shot for one view.
void DrawShots(ViewCamera* camera, uint32_t parity);
