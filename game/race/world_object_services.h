// What the world object list, the special-object pool and the track object
// stream call of the rest of the game, as one table so that a test can run
// them with recording fakes. The defaults are the functions of the same
// names (the lens-flare and pickup creators through small adapters that add
// their fixed arguments).
#pragma once

#include <cstdint>

#include "race/track_objects.h"

struct SpecialObject;
struct ViewCamera;

struct WorldObjectServices {
    // By record type; null for the types that end the stream or have no
    // creator.
    TrackObjectCreator creators[kTrackObjectTypes];
    int32_t (*createVertexGridObject)();
    void (*createPickupManager)();
    void (*createWindObject)();
    void (*createLensFlareManager)();
    void (*resetShots)();
    int32_t (*preloadResourceList)(int32_t list);
    void (*updateShots)();
    void (*drawShots)(ViewCamera* camera, uint32_t parity);
    void (*endObjectCameraEvent)(SpecialObject* object);
    void (*soundStop)(uint32_t sound);
};

extern WorldObjectServices g_WorldObjectServices;
// The table as the game starts with it.
WorldObjectServices DefaultWorldObjectServices();
