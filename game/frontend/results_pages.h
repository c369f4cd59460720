// The results screen's pages and the save flow behind them: the results page
// (tables, prompt and the player's choices), the save question at a save
// point, and the question before leaving a series that may still go on. The
// chosen action runs only once the save flow has finished; a save that could
// not be written is shown to the player, whose next choice may try it again.
#pragma once

#include <cstdint>

#include "frontend/menu_page.h"

// Save-flow states (g_ResultsSaveState).
enum ResultsSaveState : int32_t {
    kSaveNameEntry = 0,  // the record-name entry is open
    kSaveWaiting = 1,    // no choice confirmed yet
    kSaveBegin = 2,
    kSavePassing = 3,
    kSaveCopy = 4,  // copy and write, or ask first
    kSaveAsking = 5,
    kSaveAnswered = 6,
    kSaveWriting = 7,  // until the frame's file step has run
    kSaveWritten = 8,
    kSavePakRemoved = 9,   // the pak-removed warning: no path reaches it here
    kSaveDone = 10,        // the chosen action runs
    kSaveNotWritten = 11,  // the write failed: the player is told until the next choice
};

// The item actions of the results page.
enum ResultsAction : int32_t {
    kActionNone = 0,
    kActionContinue = 1,
    kActionNextEvent = 2,
    kActionRaceAgain = 3,
    kActionQuit = 4,
};

extern int32_t g_ResultsAction;
extern float g_ResultsFade;
extern float g_ResultsFadeTarget;
extern int32_t g_ResultsTurning;
extern int32_t g_ResultsDim;  // 0..255, the dimming while the save flow is busy
extern float g_ResultsTurnAngle;
extern float g_ResultsFlipScale;
extern uint32_t g_PoseStart;
extern int32_t g_QuestionAnswered;
extern int32_t g_SaveDeclined;
// Set by quit, read by the bike-selection screen.
extern int32_t g_QuitFromResultsFlag;

uint32_t ResultsPageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                            int32_t player);
uint32_t SaveQuestionHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                             int32_t player);
uint32_t ContinueQuestionHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                                 int32_t player);

// One step of the save flow: 1 when it has finished, 0 while busy.
int32_t SaveFlowStep(MenuPadState* pads);
// The save request's completion: the next state.
void SaveFlowAdvance();
// Copies what the results keep into the saved copy and asks for the write,
// or opens the save question first, or skips a declined save.
void SaveResults(MenuPadState* pads);
// The text of the on-screen message for the current state (a text id, or the
// console address of a text).
uint32_t SaveFlowMessage();
// What continue does once the save flow is done.
void ContinueFromResults();
// A colour between a (weight w) and b that pulses with the front-end tick;
// colours are 0xRRGGBB, the result has alpha 0xFF.
uint32_t ColourPulse(uint32_t a, uint32_t b);
