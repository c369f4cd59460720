#include "data/race_world.h"

// Preloading the bike models comes with the race world loader.
void PreloadBikeModels()
{
}
