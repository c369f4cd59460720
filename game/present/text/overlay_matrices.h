// The matrices of the full-screen layers: an orthographic projection of the
// 320 x 240 design screen (y down, depth -1000 to 1000) and an identity
// model-view, so that vertices in design pixels land on the screen.
#pragma once

#include "common/gbi_types.h"

extern Mtx g_OverlayProjMtx;
extern Mtx g_OverlayViewMtx;

// Builds them (once).
void InitOverlayMatrices();
