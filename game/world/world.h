// World objects and effects as the rest of the game sees them: the creators
// the track object stream dispatches to, and the effects other subsystems
// start.
// Other subsystems include this header, never the files behind it.
#pragma once

#include "world/effects/bike_sparks.h"           // IWYU pragma: export
#include "world/effects/blasts.h"                // IWYU pragma: export
#include "world/effects/delayed_blast.h"         // IWYU pragma: export
#include "world/effects/return_gates.h"          // IWYU pragma: export
#include "world/effects/rider_particle_burst.h"  // IWYU pragma: export
#include "world/effects/rider_snapshot.h"        // IWYU pragma: export
#include "world/effects/vertex_grid.h"           // IWYU pragma: export
#include "world/effects/weapon_effects.h"        // IWYU pragma: export
#include "world/objects/bike_lights.h"           // IWYU pragma: export
#include "world/objects/flame_textures.h"        // IWYU pragma: export
#include "world/objects/flash_bursts.h"          // IWYU pragma: export
#include "world/objects/lens_flares.h"           // IWYU pragma: export
#include "world/objects/model_glows.h"           // IWYU pragma: export
#include "world/objects/placed_objects.h"        // IWYU pragma: export
#include "world/objects/sound_zones.h"           // IWYU pragma: export
#include "world/objects/spin_objects.h"          // IWYU pragma: export
#include "world/objects/spinning_billboards.h"   // IWYU pragma: export
#include "world/objects/swarms.h"                // IWYU pragma: export
#include "world/objects/swinging_scenery.h"      // IWYU pragma: export
#include "world/objects/track_emitters.h"        // IWYU pragma: export
#include "world/objects/track_lights.h"          // IWYU pragma: export
#include "world/objects/transform_scripts.h"     // IWYU pragma: export
#include "world/scenes/animated_scenes.h"        // IWYU pragma: export
#include "world/scenes/front_end_scene.h"        // IWYU pragma: export
#include "world/scenes/keyframe_player.h"        // IWYU pragma: export
#include "world/scenes/scene_renderer.h"         // IWYU pragma: export
#include "world/scenes/track_anims.h"            // IWYU pragma: export
