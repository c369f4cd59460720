#include "platform/main_globals.h"

uint32_t g_FirstRun;
uint32_t g_InputMode;
int32_t g_KeyStickStep;
int32_t g_KeyStickCentreStep;
