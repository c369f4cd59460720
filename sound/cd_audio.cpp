#include "sound/cd_audio.h"
#include "platform/debug_print.h"

// This host has no CD drive: the auxiliary device is not found and the CD
// stays closed, so there is nothing to update or stop.
void FindCDAuxDevice()
{
    DebugPrintf("couldnt find no CD devices!\n");
}

void OpenCDAudio()
{
}

void UpdateCDAudio()
{
}

void StopCDAudio()
{
}
