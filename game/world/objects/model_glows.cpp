#include "world/objects/model_glows.h"

// stand-in: the glows come with the world objects.
uint32_t CreateModelLinkedObject(TrackObjectRecord*)
{
    return 32;
}
