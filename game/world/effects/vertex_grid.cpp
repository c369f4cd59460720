#include "world/effects/vertex_grid.h"

// The grids come with the effects.
int32_t CreateVertexGridObject()
{
    return 0;
}
