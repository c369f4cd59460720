// The cut-scene screen: scripted sequences of animated scenes between the
// menus (the opening after the title, the endings of a series or a
// tournament). It is a page of the menu screen. Each step of a script plays
// one animated scene and ends in a transition into the next; the opening
// ends in the demo race. A confirm skips a sequence and leaves for the menus
// once the scene's banks are bound.
#pragma once

#include <cstdint>

#include "frontend/menu_page.h"

struct AnimInstance;
struct TaskRecord;

// Starts the sequence of a mode: 0 the opening from the title, 1 the opening
// from the front end's set-up, 2 to 4 the opening without its start, 5 series
// lost, 6 series won, 7 tournament won.
void StartCutScene(int32_t mode);
// Leaves the sequence for the menus.
void LeaveCutScene();

uint32_t CutSceneHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player);
// The loader task's body: binds the scene banks, then lets the player skip.
void CutSceneLoaderThread(TaskRecord* self);

// The engine mix of the scene's bike, the second source's loop and the
// opening's own sounds, for one drawn frame of `scene`.
void CutSceneSounds(AnimInstance* anim, uint32_t scene);

// One step of a script: the packed entry of its scene, the transition into
// the next step, and what happens at its end.
struct CutSceneStep {
    uint32_t scene;
    uint32_t transition;  // 2..8
    float fadeSpeed;      // per update
    float zoom;
    const CutSceneStep* next;  // null: the record that follows
    uint32_t flags;
};
enum CutSceneFlag : uint32_t {
    kCutDemoAtEnd = 0x1,
    kCutMenusAtEnd = 0x2,
    kCutFreeMenus = 0x4,
    kCutHoldLast = 0x8,
    kCutLeaveAt550 = 0x10,
};

// The screen's state.
extern const CutSceneStep* g_CutStep;
extern int32_t g_CutMode;
extern int32_t g_CutSceneSet;  // 20..22
extern uint32_t g_CutCurrent;  // the playing instance, 0 or 1
extern float g_CutFade;        // 1 = fully shown
extern float g_CutFadeSpeed;   // negative while fading out
extern uint32_t g_CutTransition;
// -1 menu tune not yet replaced, 1 the cut-scene tune, 0 back to the menu tune.
extern int32_t g_CutMusic;
extern uint32_t g_CutLoaded;
extern uint32_t g_AttractRuns;
// The playing scene's instance, or null.
AnimInstance* CutSceneInstance();
// The playing scene's length in frames (0 when it did not load).
float CutSceneLength();
