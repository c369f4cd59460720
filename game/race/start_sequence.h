// The start sequence of a race with a normal start.
#pragma once

#include <cstdint>

// 3 after set-up, 1 from tick 481, 0 once racing has begun.
extern int32_t g_StartSequenceState;

// Once per logic tick unless the race has placed starts.
void RunStartCountdown();
