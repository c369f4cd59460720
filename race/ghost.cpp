#include "race/ghost.h"

// The ghost comes with the time trial.
void UpdateGhost()
{
}

void SetupGhost()
{
}
