/*
 * Holds the front end's fixed drawing state. DrawFrontEndFrame calls the setup list at the start
 * of every frame. BuildFrontEndMatrices, called by ResetFrontEndView, fills the orthographic, view
 * and perspective matrices and the perspective normalisation.
 */
#include "frontend/frontend_view.h"

#include "common/float_matrix.h"
#include "console/os/console_address.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

CONSOLE_STATIC Mtx g_FrontEndOrtho;
CONSOLE_STATIC Mtx g_FrontEndView;
CONSOLE_STATIC Mtx g_FrontEndPerspective;
// Written by MatPerspectiveF and sent with every front-end frame.
uint16_t g_FrontEndPerspNorm;

// Every front-end frame starts from this state: full-screen scissor on the
// 320 x 240 design screen, one-cycle textured drawing with bilinear
// filtering, the opaque render mode and the clip ratio of one.
CONSOLE_STATIC GbiCommand FrontEndSetupList[kFrontEndSetupCommands] = {
    dl::PipeSync(),
    dl::SetScissor(0, 0, 320 * 4, 240 * 4),
    dl::SetOtherModeH(kModeCycleType, kCycleOne),
    dl::SetOtherModeH(kModePipeline, 0x800000),
    dl::SetOtherModeH(kModeTextureLod, 0),
    dl::SetOtherModeH(kModeTlut, 0x8000),
    dl::SetOtherModeH(kModeTextureDetail, 0),
    dl::SetOtherModeH(kModeTexturePersp, kTexturePerspOn),
    dl::SetTileSize(0, 0, 0, 0, 0),
    dl::SetTileSize(1, 0, 0, 0, 0),
    dl::SetTile(0),
    dl::SetTile(1),
    dl::SetOtherModeH(kModeTextureFilter, kTextureFilterBilerp),
    dl::SetOtherModeH(kModeTextureConvert, kTextureConvertFiltered),
    dl::SetOtherModeL(kModeDepthSource, 0),
    dl::RenderMode(0x0F0A4000),
    dl::Noop(),
    dl::SetOtherModeH(kModeColourDither, 0),
    dl::SetOtherModeH(kModeAlphaDither, kAlphaDitherNoise),
    dl::Texture(0xFFFF, 0xFFFF, true),
    dl::ClearGeometryMode(0xFFFFFFFF),
    dl::SetGeometryMode(0x00802207),
    dl::ClipRatio(kClipNegX, 1),
    dl::ClipRatio(kClipNegY, 1),
    dl::ClipRatio(kClipPosX, 0xFFFF),
    dl::ClipRatio(kClipPosY, 0xFFFF),
    dl::End(),
};

void BuildFrontEndMatrices()
{
    // Spans the 320 x 240 design screen, from -1000 to 1000 in depth.
    MatOrtho(&g_FrontEndOrtho, 0.0f, 320.0f, 240.0f, 0.0f, -1000.0f, 1000.0f, 1.0f);
    // The view matrix stays the identity; the camera is folded into the perspective matrix.
    MatIdent(&g_FrontEndView);
    float persp[16], look[16], both[16];
    // 1.3333334 is 320 / 240.
    MatPerspectiveF(persp, &g_FrontEndPerspNorm, 33.0f, 1.3333334f, 1.0f, 4000.0f, 1.0f);
    // The eye sits 406 units in front of the screen's centre, with -y as up, matching rows counted
    // downward. 120 / tan(16.5°) is about 405, so at z = 0 a 33-degree field about spans the
    // 240-unit height.
    MatLookAtF(look, 160.0f, 120.0f, -406.0f, 160.0f, 120.0f, 0.0f, 0.0f, -1.0f, 0.0f);
    // Look-at and perspective combined into one matrix before the conversion below.
    MatCatF(look, persp, both);
    MatF2L(both, &g_FrontEndPerspective);
}
