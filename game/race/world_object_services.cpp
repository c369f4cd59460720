/*
 * Builds the table through which the world object list, the special-object pool and the track
 * object stream reach the rest of the game. Each stream record type is mapped to the creator that
 * builds its object, and the remaining slots point at game-wide services such as shots, sound and
 * camera events. A few creators need more than the record, so small local adapters call them with
 * fixed extra arguments.
 */
#include "race/world_object_services.h"

#include "race/cameras.h"
#include "race/rider_start.h"
#include "race/track_objects.h"
#include "race/trackside_cameras.h"
#include "sound/sound_calls.h"
#include "weapons/pickups.h"
#include "weapons/shots.h"
#include "weapons/weapon_resources.h"
#include "world/effects/vertex_grid.h"
#include "world/objects/flame_textures.h"
#include "world/objects/flash_bursts.h"
#include "world/objects/lens_flares.h"
#include "world/objects/model_glows.h"
#include "world/objects/placed_objects.h"
#include "world/objects/spin_objects.h"
#include "world/objects/spinning_billboards.h"
#include "world/objects/swarms.h"
#include "world/objects/swinging_scenery.h"
#include "world/objects/track_emitters.h"
#include "world/objects/track_lights.h"

namespace {

// Stream records bring only the record, so each adapter passes its creator's other arguments as
// fixed values.
uint32_t CreateStreamPickup(TrackObjectRecord* record)
{
    return CreatePickup(record, 0, -1);
}

uint32_t CreateStreamLensFlare(TrackObjectRecord* record)
{
    return CreateLensFlare(record, 0, nullptr, 0);
}

// Same call as the single lens flare but with 1 as the second argument, used for the group record
// type.
uint32_t CreateStreamGroupLensFlare(TrackObjectRecord* record)
{
    return CreateLensFlare(record, 1, nullptr, 0);
}

}  // namespace

WorldObjectServices DefaultWorldObjectServices()
{
    // Value-initialised, so every creator slot not assigned below stays null: the types that end
    // the stream or have no creator.
    WorldObjectServices s{};
    s.creators[kTrackObjectPickup] = CreateStreamPickup;
    s.creators[kTrackObjectTextureAnim] = CreateTextureAnimObject;
    s.creators[kTrackObjectRiderStart] = RiderStartCreate;
    s.creators[kTrackObjectEmitter] = CreateTrackEmitter;
    s.creators[kTrackObjectLensFlare] = CreateStreamLensFlare;
    s.creators[kTrackObjectLensFlareGroup] = CreateStreamGroupLensFlare;
    s.creators[kTrackObjectFlashBurst] = CreateFlashBurstObject;
    s.creators[kTrackObjectModelLinked] = CreateModelLinkedObject;
    s.creators[kTrackObjectSwarm] = CreateSwarmObject;
    // Both swarm record types share one creator, as the placed and sound-zone types share
    // SpawnPlacedObject below.
    s.creators[kTrackObjectSwarm2] = CreateSwarmObject;
    s.creators[kTrackObjectSpinningBillboard] = CreateSpinningBillboard;
    s.creators[kTrackObjectTrackLight] = CreateTrackLight;
    s.creators[kTrackObjectTracksideCamera] = CreateTracksideCamera;
    s.creators[kTrackObjectSpin] = CreateSpinObject;
    s.creators[kTrackObjectSwing] = CreateSwingObject;
    s.creators[kTrackObjectPlaced] = SpawnPlacedObject;
    s.creators[kTrackObjectSoundZone] = SpawnPlacedObject;
    s.createVertexGridObject = CreateVertexGridObject;
    s.createPickupManager = CreatePickupManager;
    s.createWindObject = CreateWindObject;
    s.createLensFlareManager = CreateLensFlareManager;
    s.resetShots = ResetShots;
    s.preloadResourceList = PreloadResourceList;
    s.updateShots = UpdateShots;
    s.drawShots = DrawShots;
    s.endObjectCameraEvent = EndObjectCameraEvent;
    s.soundStop = SoundStop;
    return s;
}

// Filled during static initialisation; a test may overwrite entries with fakes and restore them
// from DefaultWorldObjectServices().
WorldObjectServices g_WorldObjectServices = DefaultWorldObjectServices();
