// The menu screen's animated backdrop: the front end's scene played behind
// the pages while the screen was opened from outside the menus. The scene
// itself (its set-up, channels and riders) lives with the world's scenes;
// this file keeps the menu's side: when it plays, the frame counter its
// effects follow, and the front end's render state around its draw.
#pragma once

#include <cstdint>

// Set while the backdrop scene is loaded.
extern uint32_t g_MenuSceneActive;

// Loads the scene's animation from bulk entry `entry` (the menu screen
// passes 4); a missing or damaged entry leaves the screen without backdrop.
void MenuSceneLoad(uint32_t entry);
// One front-end frame of the scene; it starts again after its last key.
void MenuSceneUpdate();
// Draws the scene, then puts the front end's matrices and render state back.
void MenuSceneDraw();
void MenuSceneRelease();
