#include "frontend/menu_scene.h"

#include <initializer_list>

#include "console/os/console_address.h"
#include "frontend/frontend_thread.h"
#include "frontend/frontend_view.h"
#include "frontend/panels.h"
#include "present/frame/game_frame.h"
#include "present/frame/screen_overlays.h"
#include "race/race_thread.h"
#include "render/gbi_builders.h"
#include "world/scenes/front_end_scene.h"

uint32_t g_MenuSceneActive;

void MenuSceneLoad(uint32_t entry)
{
    g_FrameCounter = static_cast<int32_t>(g_FrontEndTick);
    g_MenuSceneActive = FrontEndSceneLoad(entry) ? 1 : 0;
    // The scene's own backdrop covers the screen; without a scene the front
    // end keeps clearing it, so no earlier frame shows through.
    if (g_MenuSceneActive)
        g_FrontEndClearScreen = 0;
}

void MenuSceneUpdate()
{
    if (g_MenuSceneActive)
        FrontEndSceneUpdate();
}

void MenuSceneDraw()
{
    if (!g_MenuSceneActive)
        return;
    const int32_t depthCompare = g_DepthCompareOn;
    g_DepthCompareOn = 0;
    FrontEndSceneDraw();
    g_DepthCompareOn = depthCompare;
    AppendGbi(dl::PipeSync());
    // The scene's effects leave blend and colour modes on: they go back to
    // the front end's. The opaque preset also writes depth, so the set-up
    // list's render mode comes after it: a menu panel drawn over the scene
    // that wrote depth would hide what is drawn in front of it (the bike
    // selection's bikes).
    for (uint32_t preset :
         {kPresetPrimFog, kPresetPremultiply, kPresetAlphaAsFog, kPresetConstantDepth, kPresetTwoPass})
        AppendGbi(dl::RenderPreset(preset, 0));
    AppendGbi(dl::RenderPreset(kPresetOpaque, 1));
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 0));
    AppendGbi(dl::Call(console::ToConsole(FrontEndSetupList)));
    AppendGbi(dl::PerspNormalise(g_FrontEndPerspNorm));
    AppendGbi(dl::Matrix(console::ToConsole(&g_FrontEndOrtho), kMtxProjection | kMtxLoad));
    AppendGbi(dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
    ++g_RenderFrameCount;
}

void MenuSceneRelease()
{
    FrontEndSceneRelease();
    g_MenuSceneActive = 0;
    g_FrontEndClearScreen = 1;
}
