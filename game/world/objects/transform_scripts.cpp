#include "world/objects/transform_scripts.h"

// stand-in: the scripts come with the transform-script player.
void UpdateScriptModels(int32_t, int32_t)
{
}

void SaveScriptModelMatrices()
{
}
