#include "race/world_objects.h"

// The object list comes with the world objects.
void UpdateWorldObjects()
{
}
