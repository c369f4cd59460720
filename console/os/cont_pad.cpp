/*
 * Defines the four global pad records, which start zeroed as static storage.
 */
#include "console/os/cont_pad.h"

OSContPad g_ContPads[kNumContPads];
