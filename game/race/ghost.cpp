#include "race/ghost.h"

// stand-in: the ghost comes with the time trial.
void UpdateGhost()
{
}

// stand-in: the ghost's set-up comes with the time trial.
void SetupGhost()
{
}
