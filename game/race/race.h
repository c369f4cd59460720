// The race core as the rest of the game sees it: the boot and game manager,
// the race thread, race set-up and world loading, the bike records, cameras,
// track navigation, collision and the world object list and pool.
// Other subsystems include this header, never the files behind it.
#pragma once

#include "race/bike_chassis.h"         // IWYU pragma: export
#include "race/bike_record.h"          // IWYU pragma: export
#include "race/bike_restart.h"         // IWYU pragma: export
#include "race/bike_types.h"           // IWYU pragma: export
#include "race/boot.h"                 // IWYU pragma: export
#include "race/cameras.h"              // IWYU pragma: export
#include "race/challenge_mode.h"       // IWYU pragma: export
#include "race/collision.h"            // IWYU pragma: export
#include "race/collision_mesh.h"       // IWYU pragma: export
#include "race/cpu_riders.h"           // IWYU pragma: export
#include "race/game_manager.h"         // IWYU pragma: export
#include "race/game_message.h"         // IWYU pragma: export
#include "race/ghost.h"                // IWYU pragma: export
#include "race/object_pool.h"          // IWYU pragma: export
#include "race/race_order.h"           // IWYU pragma: export
#include "race/race_setup.h"           // IWYU pragma: export
#include "race/race_thread.h"          // IWYU pragma: export
#include "race/race_world.h"           // IWYU pragma: export
#include "race/rider_dynamics.h"       // IWYU pragma: export
#include "race/start_sequence.h"       // IWYU pragma: export
#include "race/track_geometry.h"       // IWYU pragma: export
#include "race/track_node_lighting.h"  // IWYU pragma: export
#include "race/track_objects.h"        // IWYU pragma: export
#include "race/track_section.h"        // IWYU pragma: export
#include "race/track_tracker.h"        // IWYU pragma: export
#include "race/tracked_object.h"       // IWYU pragma: export
#include "race/viewports.h"            // IWYU pragma: export
#include "race/world_objects.h"        // IWYU pragma: export
