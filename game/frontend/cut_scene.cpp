#include "frontend/cut_scene.h"

#include "console/debug_print.h"
#include "console/os/cont_pad.h"
#include "frontend/frontend_thread.h"
#include "frontend/menu_pads.h"
#include "frontend/text_bank.h"
#include "present/present.h"

namespace {

// The menus' confirm: A or START newly pressed.
constexpr uint32_t kConfirmButtons = kPadA | kPadStart;

// Set once the scene resources are bound; a confirm before then is ignored.
uint32_t g_CutLoaded;

void CutSceneCreate()
{
    g_CutLoaded = 0;
}

// stand-in: the scripted scenes, their sounds and the demo race at the end
// come with the cut-scene screen and the animated scenes; until then the
// screen shows nothing of its own (the one beneath it stays in view) and waits
// for the confirm that skips a sequence.
void CutSceneUpdate()
{
    if (!PanelHasFocus())
        return;
    if (!g_CutLoaded) {
        g_CutLoaded = 1;
        return;
    }
    if (g_MenuPadStates[g_ActiveMenuPad & 3].pressed & kConfirmButtons)
        LeaveCutScene();
}

void NoOp()
{
}

void MainMenuCreate()
{
    DebugPrintf("menu page %u\n", kMainMenuTitleText);
}

void MainMenuDraw()
{
    GbiCommand** dl = &g_DisplayListPtr;
    BeginText(dl);
    PrintText(dl, "mzcrs", 0, 16, 0xFFFFFFFFu, 0, 100, 320, 240, GetText(kMainMenuTitleText));
    EndText(dl);
}

}  // namespace

const PanelDescriptor CutScenePanel = {CutSceneCreate, NoOp, CutSceneUpdate, NoOp, 1};
// stand-in: the menu screen with the main menu page replaces this; until then
// the page's title is shown alone.
const PanelDescriptor MainMenuStandInPanel = {MainMenuCreate, NoOp, NoOp, MainMenuDraw, 1};

void StartCutScene(int32_t mode)
{
    DebugPrintf("cut-scene %d\n", mode);
    // stand-in: the cut-scene screen is a page of the menu screen; until that
    // exists it stands over the screen that started it.
    InsertPanel(&CutScenePanel, kPanelTop, 1);
}

void LeaveCutScene()
{
    // stand-in: OpenMenuPage (the game-mode page, forward) once the menu
    // screen exists; its fade from a screen without the menus is the same.
    SetFadeParams(0, 85, 0, 64, 0);
    FadeToPanel(&MainMenuStandInPanel, nullptr);
}
