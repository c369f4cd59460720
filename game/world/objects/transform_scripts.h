// The scripted models of a track (moving pieces and their matrices).
#pragma once

#include <cstdint>

// Evaluates the scripted models between two race tick counts.
void UpdateScriptModels(int32_t tick, int32_t previousTick);
// Keeps their matrices as the previous ones; once per tick.
void SaveScriptModelMatrices();
