#include "present/frame/screen_overlays.h"

#include "render/menu_scene_flag.h"

// stand-in: the overlays and the caption come with the frame renderer; only
// the mark of a front-end scene, which chooses the keyboard's mapping and the
// renderer's fog scale, is kept.
void InitScreenOverlays(int32_t menuScene)
{
    g_MenuSceneFlag = static_cast<uint32_t>(menuScene);
}
