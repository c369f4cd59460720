// The handlers of the main menu tree's pages: what their items show, what a
// confirm or back does, and the settings they change.
#pragma once

#include <cstdint>

#include "frontend/menu_page.h"

uint32_t MainMenuPageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                             int32_t player);
uint32_t QuitPageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player);
uint32_t SeriesPageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                           int32_t player);
uint32_t SoloPageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player);
uint32_t MultiPageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                          int32_t player);
uint32_t SkillPageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                          int32_t player);
uint32_t OptionsPageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                            int32_t player);
uint32_t EffectsVolumePageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                                  int32_t player);
uint32_t MusicVolumePageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                                int32_t player);
uint32_t SpeechVolumePageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                                 int32_t player);
uint32_t TrackPageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                          int32_t player);
uint32_t ArenaPageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                          int32_t player);
uint32_t CoursePageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                           int32_t player);
// No page leads here: the language page is kept for its one language.
uint32_t LanguagePageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                             int32_t player);

// Message 15 of a page: the ring's pictures widened across an item (outer
// and inner edge factors) with texels added above and below them. The common
// layout is the default.
void WidenLayout(uintptr_t arg, float outer = 1.4f, float inner = 1.0f, float above = 8.0f,
                 float below = 8.0f);

// The music choice after `choice`: 0 (the track's own tune), -1 (random),
// then the twelve tunes in the menu's order and back to 0.
int32_t NextMusicChoice(int32_t choice);
// The tune a music choice plays in the menus.
int32_t MusicChoiceTune(int32_t choice);

// The progress-code entry: text 197, 12 characters into g_ProgressCodeText,
// answered by ProgressCodeEntered.
void EnterProgressCode();

// The entered progress code: nothing when cancelled (0), else decoded and
// answered with a sound and a message box.
void ProgressCodeEntered(int32_t confirmed, void* context);
// The text the progress-code entry fills.
extern char g_ProgressCodeText[16];

// Set by the quit page; the program ends at the start of its next pass.
extern uint32_t g_QuitChosen;
