#include "race/ghost.h"

// stand-in: the ghost comes with the time trial.
void UpdateGhost()
{
}
