// Words the front-end screens set to change how the PC input layer maps the
// keyboard while they run.
#pragma once

#include <cstdint>

// Set while the cut-scene screen runs: in menu input modes the keyboard then
// uses the cut-scene keys.
extern uint32_t g_CutsceneKeys;

// Set by the key-redefinition screen while it waits for keys: every stick
// reads centred.
extern uint32_t g_KeyRedefineActive;

// Set while the name-entry screen is open: the keyboard then uses the
// text-entry keys.
extern uint32_t g_TextEntryKeys;
