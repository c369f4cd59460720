#include "frontend/cut_scene.h"

#include "console/debug_print.h"
#include "console/os/cont_pad.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_modes.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "present/present.h"

namespace {

// The menus' confirm: A or START newly pressed.
constexpr uint32_t kConfirmButtons = kPadA | kPadStart;

// Updates the opening stands for before the demo race starts (ten seconds).
constexpr uint32_t kOpeningStandInTicks = 600;

// Set once the scene resources are bound; a confirm before then is ignored.
uint32_t g_CutLoaded;
int32_t g_CutMode;
uint32_t g_CutTicks;

void CutSceneCreate()
{
    g_CutLoaded = 0;
    g_CutTicks = 0;
}

// stand-in: the scripted scenes, their sounds and the demo race at the end
// come with the cut-scene screen and the animated scenes; until then the
// screen shows nothing of its own (the one beneath it stays in view) and waits
// for the confirm that skips a sequence. The opening (0) and its shorter
// form (1) end in the demo race after a fixed time.
void CutSceneUpdate()
{
    if (!PanelHasFocus())
        return;
    if (!g_CutLoaded) {
        g_CutLoaded = 1;
        return;
    }
    if (g_MenuPadStates[g_ActiveMenuPad & 3].pressed & kConfirmButtons) {
        LeaveCutScene();
        return;
    }
    if ((g_CutMode == 0 || g_CutMode == 1) && ++g_CutTicks == kOpeningStandInTicks) {
        if (g_TestRaceLaps > 0)
            SetupTestRace();
        else
            SetupGameMode(kDemoGameMode);
    }
}

void NoOp()
{
}

}  // namespace

const PanelDescriptor CutScenePanel = {CutSceneCreate, NoOp, CutSceneUpdate, NoOp, 1};

void StartCutScene(int32_t mode)
{
    DebugPrintf("cut-scene %d\n", mode);
    g_CutMode = mode;
    // stand-in: the cut-scene screen is a page of the menu screen; until that
    // exists it stands over the screen that started it.
    InsertPanel(&CutScenePanel, kPanelTop, 1);
}

void LeaveCutScene()
{
    // stand-in: the cut-scene screen's opener decides the page; the main menu
    // until then.
    OpenMenuPage(&MainMenuPage, 0);
}
