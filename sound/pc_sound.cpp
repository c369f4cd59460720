#include "sound/pc_sound.h"

// Playing comes with the sound layer; until then there is nothing to start,
// carry out or stop.
void InitPCSound()
{
}

void UpdatePCSound()
{
}

void TermPCSound()
{
}
