/*
 * Definitions of the three keyboard-mode flags; static storage starts them at 0.
 */
#include "frontend/frontend_flags.h"

uint32_t g_CutsceneKeys;
uint32_t g_KeyRedefineActive;
uint32_t g_TextEntryKeys;
