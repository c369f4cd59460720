/*
 * Builds the HUD's display-list commands for one view in each screen layout. The one-view driver
 * uses a rectangle inset into its view, and the half and quarter drivers share DrawSplitHud,
 * differing only in the layout kind they pass. ComputeHudLayout fills g_HudLayout, which the
 * element functions then read. A visible HUD starts with BeginHud and appends its elements in a
 * fixed order, so each element draws under the presets and colours the earlier calls left set. The
 * hidden one-view path and every split path end by drawing the HUD model and restoring the
 * camera's perspective normalisation.
 */
#include "present/hud/hud_drivers.h"

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_elements.h"
#include "present/hud/hud_images.h"
#include "present/hud/hud_layout.h"
#include "present/hud/hud_primitives.h"
#include "present/hud/hud_readouts.h"
#include "present/lighting/object_lights.h"
#include "present/text/overlay_matrices.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

// Filled by LinkHudSetup with a copy of the overlay projection, so it holds a valid matrix only
// after the first BeginHud.
CONSOLE_STATIC Mtx g_ScreenProjection;

namespace {

// Light 1 warm from above, light 2 the ambient.
CONSOLE_STATIC ConsoleLight g_hudLights[2] = {
    {{192, 128, 0}, 0, {192, 128, 0}, 0, {0, 127, 0}, {}},
    {{128, 64, 0}, 0, {128, 64, 0}, 0, {0, 0, 0}, {}},
};

// Without a camera, the value restored after the HUD is 0xFFFF.
uint32_t CameraPerspNormalise(const ViewCamera* camera)
{
    return camera != nullptr ? camera->perspNorm : 0xFFFF;
}

// Runs once: it writes the lights' console addresses into entries 13 and 14 of g_HudSetupDL, which
// are built with address 0, so it must run before that list is called.
void LinkHudSetup()
{
    static bool linked = false;
    if (linked)
        return;
    g_HudSetupDL[13] = dl::MoveMem(MoveMemLight(0), console::ToConsole(&g_hudLights[0]));
    g_HudSetupDL[14] = dl::MoveMem(MoveMemLight(1), console::ToConsole(&g_hudLights[1]));
    // The overlay matrices are initialised first so that the projection copied on the next line is
    // already set.
    InitOverlayMatrices();
    MatCopy(&g_OverlayProjMtx, &g_ScreenProjection);
    linked = true;
}

uint32_t FadeAlphaWhite()
{
    return HudColour(0xFFFFFF, g_HudFade);
}

// The render state every full HUD starts from.
void BeginHud(BikeRecord* bike)
{
    // Linking comes before the call so the setup list never loads lights from address 0.
    LinkHudSetup();
    AppendGbi(dl::Call(console::ToConsole(g_HudSetupDL)));
    AppendGbi(dl::PerspNormalise(kHudPerspNormalise));
    AppendGbi(dl::Matrix(console::ToConsole(&g_ScreenProjection), kMtxProjection | kMtxLoad));
    // The environment colour holds only the fade's low byte as its alpha, so RGB is 0.
    AppendGbi(dl::SetEnvColor(g_HudFade & 0xFF));
    AppendGbi(dl::SetPrimColor(0xFFFFFF00));
    DrawHudPanels(bike);
}

// withMode selects the RGBA16 lookup mode again before the palette is loaded; the one-view driver
// loads the palette again after the labels.
void SharedPalette(bool withMode)
{
    if (withMode)
        AppendGbi(dl::SetOtherModeH(kModeTlut, kTlutRgba16));
    AppendGbi(dl::SetTlut16(HudSharedPaletteAddress()));
}

// While this gate skips the icon, DrawHeldWeaponIcon does not advance the icon's lastFrame, so the
// next call's elapsed count covers every skipped frame.
void HeldWeaponIcon(BikeRecord* bike, ViewCamera* camera)
{
    if (g_PlacedStartMode || (camera && camera->mode == 1))
        DrawHeldWeaponIcon(bike, camera);
}

// The two- and more-view drivers differ only in kind and the large digits.
void DrawSplitHud(BikeRecord* bike, const HudView* view, ViewCamera* camera, HudRect* rect, int32_t kind)
{
    // visible and finished are read from the layout that this call has just filled.
    ComputeHudLayout(bike, view, rect, kind, &g_HudLayout);
    if (g_HudLayout.visible) {
        BeginHud(bike);
        SharedPalette(false);
        DrawHudLabels(bike);
        if (kind != kHudQuarter)
            DrawLapAndPosition();
        DrawHudTimes(bike);
        DrawWeaponGauge(bike);
        HeldWeaponIcon(bike, camera);
        // With a placed start, rival markers take the place of both the tokens and the wrong-way
        // warning.
        if (g_PlacedStartMode) {
            DrawRivalMarkers(bike, camera);
        } else {
            DrawHudTokens(bike);
            DrawWrongWayWarning(bike, rect->left + rect->halfWidth - 4, rect->top + rect->halfHeight - 8);
        }
    }
    // The finish caption is drawn whether or not the rest of the HUD is visible.
    if (g_HudLayout.finished)
        DrawFinishCaption(view);
    DrawHudModel(camera, bike, &g_HudLayout, 0.5f);
    // The HUD's own normalisation from BeginHud is replaced with the camera's for whatever is
    // drawn next.
    AppendGbi(dl::PerspNormalise(CameraPerspNormalise(camera)));
}

}  // namespace

// Entries 13 and 14 are light loads with a zero address, which LinkHudSetup overwrites by index;
// reordering the list means changing those indices too.
CONSOLE_STATIC GbiCommand g_HudSetupDL[kHudSetupCommands] = {
    dl::PipeSync(),
    dl::ClearGeometryMode(0x001F3205),
    dl::SetGeometryMode(0x00020205),
    dl::Texture(0x8000, 0x8000),
    dl::SetOtherModeH(kModeTextureConvert, 0x0C00),
    dl::SetOtherModeH(kModeTextureFilter, kTextureFilterBilerp),
    dl::SetOtherModeH(kModeCycleType, kCycleOne),
    dl::SetOtherModeH(kModeColourDither, 0x40),  // ordered dither
    dl::SetOtherModeH(kModeTlut, kTlutRgba16),
    dl::RenderMode(0x00504A50),  // translucent surface
    dl::SetOtherModeH(kModeTexturePersp, 0),
    dl::SetOtherModeL(kModeAlphaCompare, 0),
    dl::NumLights(1),
    dl::MoveMem(MoveMemLight(0), 0),
    dl::MoveMem(MoveMemLight(1), 0),
    dl::End(),
};

void DrawHudOnePlayer(BikeRecord* bike, const HudView* view, ViewCamera* camera)
{
    if (g_PlacedStartMode)
        return;
    // Static, so the rectangle outlives the call while the layout record refers to it.
    static HudRect rect;
    // Insets of 22 pixels across and 16 down: a 320 by 240 view at the origin gives left 22, right
    // 298, top 16 and bottom 224.
    rect.left = view->x + 22;
    rect.right = view->x + view->width - 22;
    rect.top = view->y + 16;
    rect.bottom = view->y + view->height - 16;
    ComputeHudLayout(bike, view, &rect, kHudOneView, &g_HudLayout);
    if (!g_HudLayout.visible) {
        // quirk: only the hidden one-view HUD shows the captions and badge
        // and restores the camera's perspective normalisation.
        if (g_HudLayout.finished)
            DrawFinishCaption(view);
        // reading: the challenge's captions are drawn only here, while the
        // HUD is hidden, which in a challenge is before the start (the HUD's
        // fade still at 0); the hits that raise them come after it.
        if (g_HudLayout.scoreMode)
            DrawScoreCaption(view->x + 160, view->y + 201);
        DrawHudModel(camera, bike, &g_HudLayout, 1.0f);
        AppendGbi(dl::PerspNormalise(CameraPerspNormalise(camera)));
        return;
    }
    BeginHud(bike);
    SharedPalette(true);
    DrawHudLabels(bike);
    SharedPalette(true);
    // The lap, position and times draw with the prim colour set to white at the fade's alpha.
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::SetPrimColor(FadeAlphaWhite()));
    DrawLapAndPosition();
    DrawHudTimes(bike);
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    DrawProgressLadder(bike);
    DrawRadar(bike);
    DrawWeaponGauge(bike);
    HeldWeaponIcon(bike, camera);
    DrawHudTokens(bike);
    // The badge gets premultiply back on with a freshly faded prim colour; both presets are
    // cleared straight after it.
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    AppendGbi(dl::SetPrimColor(FadeAlphaWhite()));
    DrawHudBadge();
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    // The track indicator is placed relative to the inset rectangle, 44 and 66 for the 320 by 240
    // example, while the wrong-way warning is placed relative to the view.
    DrawTrackAheadIndicator(view, camera, bike, rect.left + 22, rect.top + 50, 0.25f);
    DrawWrongWayWarning(bike, view->x + 160, view->y + 88);
}

void DrawHudTwoPlayer(BikeRecord* bike, const HudView* view, ViewCamera* camera, float scale, HudRect* rect,
                      int32_t split)
{
    (void)scale;  // the badge's size is fixed per driver
    // A split of 1 selects the lower-half layout; any other value selects the upper half.
    DrawSplitHud(bike, view, camera, rect, split == 1 ? kHudLowerHalf : kHudUpperHalf);
}

void DrawHudMultiPlayer(BikeRecord* bike, const HudView* view, ViewCamera* camera, float scale, HudRect* rect)
{
    (void)scale;
    DrawSplitHud(bike, view, camera, rect, kHudQuarter);
}
