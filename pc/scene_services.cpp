#include "pc/scene_services.h"

#include "frontend/frontend.h"
#include "render/d3d_scene.h"
#include "sound/sound.h"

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
