// The time-trial ghost.
#pragma once

// Sets the ghost up at race set-up (acts in time trial only).
void SetupGhost();
// Advances the ghost on render ticks (acts in time trial only).
void UpdateGhost();
