// The time-trial ghost.
#pragma once

// Advances the ghost on render ticks (acts in time trial only).
void UpdateGhost();
