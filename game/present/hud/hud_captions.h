// The race screen's texts: the mode-14 caption pairs, the finish, score and
// wrong-way captions, and the pause overlay.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"

// The caption entries SplitCaptionText made, and their count less one.
extern uint16_t** g_CaptionLines;
extern int32_t g_CaptionLineCount;
// Per human player, the wrong-way warning's fade 0..255.
extern int32_t g_WrongWayFade[4];
// The perspective of the design screen: the eye 406 units before it.
extern Mtx g_ScreenPerspective;
// Fills g_ScreenPerspective the first time it is called.
void BuildScreenPerspective();

// Copies the texts of the race screen (captions, pause pages) from the text
// bank into the race's own buffers; the front end calls it as a race starts,
// while the bank is still loaded.
void KeepRaceTexts();
// Splits `text` (captions separated by an empty line) into g_CaptionLines.
void SplitCaptionLines(const uint16_t* text);
void DrawCaptions();
// The pause overlay, once per frame after all views.
void DrawScreenOverlay();

// A pause option's colour (0xRRGGBB as the text printer takes it, red in the
// low byte) when lit by h, 0..255.
uint32_t PauseOptionColour(int32_t h);
// The wrong-way fade after one frame.
int32_t StepWrongWayFade(int32_t fade, bool wrong);
// The place of the finish caption for a view: centred, kept 16 pixels from
// the screen's sides and 12 from its top and bottom.
void FinishCaptionCentre(int32_t x, int32_t y, int32_t w, int32_t h, int32_t* cx, int32_t* cy);
