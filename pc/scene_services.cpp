/*
 * Fills the renderer's scene services with the per-frame save-file step, which writes before it
 * loads, and the CD music step.
 */
#include "pc/scene_services.h"

#include "frontend/save_file.h"
#include "render/d3d_scene.h"
#include "sound/cd_audio.h"

namespace {

void SaveFileStep()
{
    SaveFileWrite();
    SaveFileLoad();
}

}  // namespace

void InstallSceneServices()
{
    g_SceneServices = {.saveFileStep = SaveFileStep, .musicStep = UpdateCDAudio};
}
