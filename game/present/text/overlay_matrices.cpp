/*
 * Builds the shared orthographic projection and identity view for full-screen overlay drawing.
 */
#include "present/text/overlay_matrices.h"

#include "common/float_matrix.h"
#include "console/os/console_address.h"

CONSOLE_STATIC Mtx g_OverlayProjMtx;
CONSOLE_STATIC Mtx g_OverlayViewMtx;

void InitOverlayMatrices()
{
    MatOrtho(&g_OverlayProjMtx, 0.0f, 320.0f, 240.0f, 0.0f, -1000.0f, 1000.0f, 1.0f);
    MatIdent(&g_OverlayViewMtx);
}
