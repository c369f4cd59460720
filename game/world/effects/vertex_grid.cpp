#include "world/effects/vertex_grid.h"

// stand-in: the grids come with the effects.
int32_t CreateVertexGridObject()
{
    return 0;
}
