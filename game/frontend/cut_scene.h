// The cut-scene screen: scripted sequences of animated scenes between the
// menus (the opening after the title, the endings of a series or a
// tournament). A confirm skips a sequence and leaves for the menus.
#pragma once

#include <cstdint>

#include "frontend/panels.h"

// Starts the sequence of a mode: 0 the opening from the title, 1 the opening
// from the front end's set-up, 2 to 4 the opening without its start, 5 series
// lost, 6 series won, 7 tournament won.
void StartCutScene(int32_t mode);
// Leaves the sequence for the menus.
void LeaveCutScene();

extern const PanelDescriptor CutScenePanel;
// Where LeaveCutScene leads until the menu screen exists.
extern const PanelDescriptor MainMenuStandInPanel;

// Text id of the main menu page's title.
inline constexpr uint32_t kMainMenuTitleText = 118;
