// The front end as the rest of the game sees it: the front-end thread and its
// flags, the game data the menus fill in, the save file, the text bank, the
// menu pads, the panels and menu state, the quad batch and the series tables.
// Other subsystems include this header, never the files behind it.
#pragma once

#include "frontend/bike_select.h"         // IWYU pragma: export
#include "frontend/cut_scene.h"           // IWYU pragma: export
#include "frontend/display_list_banks.h"  // IWYU pragma: export
#include "frontend/frontend_flags.h"      // IWYU pragma: export
#include "frontend/frontend_thread.h"     // IWYU pragma: export
#include "frontend/frontend_view.h"       // IWYU pragma: export
#include "frontend/game_data.h"           // IWYU pragma: export
#include "frontend/game_modes.h"          // IWYU pragma: export
#include "frontend/item_list.h"           // IWYU pragma: export
#include "frontend/key_redefine_page.h"   // IWYU pragma: export
#include "frontend/menu_pads.h"           // IWYU pragma: export
#include "frontend/menu_page.h"           // IWYU pragma: export
#include "frontend/menu_page_handlers.h"  // IWYU pragma: export
#include "frontend/menu_screen.h"         // IWYU pragma: export
#include "frontend/menu_state.h"          // IWYU pragma: export
#include "frontend/name_entry.h"          // IWYU pragma: export
#include "frontend/pak_dialogs.h"         // IWYU pragma: export
#include "frontend/panels.h"              // IWYU pragma: export
#include "frontend/quad_batch.h"          // IWYU pragma: export
#include "frontend/race_results.h"        // IWYU pragma: export
#include "frontend/record_tables.h"       // IWYU pragma: export
#include "frontend/rumble.h"              // IWYU pragma: export
#include "frontend/save_file.h"           // IWYU pragma: export
#include "frontend/series_tables.h"       // IWYU pragma: export
#include "frontend/text_bank.h"           // IWYU pragma: export
#include "frontend/title_screen.h"        // IWYU pragma: export
#include "frontend/tournament.h"          // IWYU pragma: export
#include "frontend/tournament_pages.h"    // IWYU pragma: export
#include "frontend/zoom_caption.h"        // IWYU pragma: export
