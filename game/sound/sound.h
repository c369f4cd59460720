// Sound and music as the rest of the game sees it: effect and bike sounds,
// the announcer, engine sounds, music and the sample-playback layer the
// program drives.
// Other subsystems include this header, never the files behind it.
#pragma once

#include "sound/announcer.h"          // IWYU pragma: export
#include "sound/cd_audio.h"           // IWYU pragma: export
#include "sound/engine_sounds.h"      // IWYU pragma: export
#include "sound/music.h"              // IWYU pragma: export
#include "sound/pc_sound.h"           // IWYU pragma: export
#include "sound/positional_sounds.h"  // IWYU pragma: export
#include "sound/sound_calls.h"        // IWYU pragma: export
