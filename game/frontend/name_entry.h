// Name entry: one menu page edits every short text the player types (profile
// and record names, tournament entrants, the progress code) from a wheel of
// characters, and recognises the cheat words typed in place of a name.
#pragma once

#include <cstdint>

#include "frontend/menu_page.h"

inline constexpr uint32_t kNameEntryLimit = 15;
inline constexpr uint32_t kProgressCodeTitle = 197;
inline constexpr int32_t kCheatWords = 15;

// done(accepted, context): accepted 1 when the text was confirmed and copied.
using NameEntryDone = void (*)(int32_t accepted, void* context);

// One name entry at a time; opening another replaces it.
extern char g_NameEntryText[kNameEntryLimit + 2];  // the text, its zero and a byte for shifting
extern uint32_t g_NameEntryLength;
extern uint32_t g_NameEntryCursor;  // characters go in before it
extern uint32_t g_NameEntryMax;     // 1..15
extern char* g_NameEntryDest;       // receives the accepted text with its zero
extern NameEntryDone g_NameEntryDone;
extern void* g_NameEntryContext;
extern uint32_t g_CodeEntryMode;  // the progress code: no spaces, no case, no cheats
extern uint16_t g_NameEntryTitle[128];

// Bits toggled by the cheat words, copied for each race at its start.
extern uint32_t g_CheatFlags;

// text is the starting text and the destination; it is read up to its zero
// or maxLength characters, whichever comes first.
void OpenNameEntry(uint32_t titleText, uint32_t maxLength, char* text, void* context, NameEntryDone done,
                   const uint16_t* titleArgument);
// 1 when the edit buffer is one of the cheat words (the bit is toggled).
int32_t CheckCheatWord();
// The cheat word that owns bit n, 0..14; null past the table.
const char* CheatWord(int32_t n);
// The character after (step 1) or before (-1) c in its case or digit group.
char CycleCharacter(char c, int32_t step);
uint32_t NameEntryHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                          int32_t player);
