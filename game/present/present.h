// Race presentation as the rest of the game sees it: the game frame and its
// display-list pointers, the race frame, lighting, the text printer with its
// font, sprites, the HUD, the on-screen messages, the event caption and the rider
// models.
// Other subsystems include this header, never the files behind it.
#pragma once

#include "present/frame/clear_screen.h"       // IWYU pragma: export
#include "present/frame/game_frame.h"         // IWYU pragma: export
#include "present/frame/hud.h"                // IWYU pragma: export
#include "present/frame/race_frame.h"         // IWYU pragma: export
#include "present/frame/screen_overlays.h"    // IWYU pragma: export
#include "present/hud/hud_captions.h"         // IWYU pragma: export
#include "present/hud/hud_drivers.h"          // IWYU pragma: export
#include "present/hud/hud_elements.h"         // IWYU pragma: export
#include "present/hud/hud_gauges.h"           // IWYU pragma: export
#include "present/hud/hud_indicators.h"       // IWYU pragma: export
#include "present/hud/hud_layout.h"           // IWYU pragma: export
#include "present/hud/hud_primitives.h"       // IWYU pragma: export
#include "present/hud/hud_readouts.h"         // IWYU pragma: export
#include "present/lighting/dynamic_lights.h"  // IWYU pragma: export
#include "present/lighting/object_lights.h"   // IWYU pragma: export
#include "present/lighting/track_relight.h"   // IWYU pragma: export
#include "present/models/bike_flames.h"       // IWYU pragma: export
#include "present/models/bike_model_draw.h"   // IWYU pragma: export
#include "present/models/rider_model_draw.h"  // IWYU pragma: export
#include "present/text/event_caption.h"       // IWYU pragma: export
#include "present/text/font.h"                // IWYU pragma: export
#include "present/text/glyph_cache.h"         // IWYU pragma: export
#include "present/text/screen_messages.h"     // IWYU pragma: export
#include "present/text/sprites.h"             // IWYU pragma: export
#include "present/text/text_printer.h"        // IWYU pragma: export
#include "present/text/text_strings.h"        // IWYU pragma: export

// The rider characters.
#include "present/characters/character_models.h"  // IWYU pragma: export
#include "present/characters/rider_animation.h"   // IWYU pragma: export
#include "present/models/character_rider_draw.h"  // IWYU pragma: export
