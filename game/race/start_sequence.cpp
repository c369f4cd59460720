#include "race/start_sequence.h"

int32_t g_StartSequenceState = 0;

// stand-in: the countdown comes with the start sequence.
void RunStartCountdown()
{
}
