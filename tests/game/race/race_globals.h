// The race globals as the program starts with them, for test fixtures that
// must not see what an earlier test in the same process left behind.
#pragma once

#include "data/resource_bank.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "race/track_geometry.h"
#include "race/track_tracker.h"

// No players or bikes, every bike and camera record cleared, one view and
// camera, route 1 of track 0 unmirrored in its first variant and mode 0, no
// track pieces, the start sequence not begun, nothing paused, no cheats.
inline void ResetRaceGlobals()
{
    g_NumPlayers = 0;
    g_NumBikes = 0;
    for (BikeRecord& bike : g_Bikes)
        bike = BikeRecord{};
    g_NumViews = 1;
    g_NumCameras = 1;
    for (ViewCamera& camera : g_ViewCameras)
        camera = ViewCamera{};
    g_TrackNumber = 0;
    g_TrackPieces = nullptr;
    g_RouteMask = 1;
    g_MirrorTrack = 0;
    g_TrackVariant = 0;
    g_GameMode = 0;
    g_PlacedStartMode = 0;
    g_StartSequenceState = 0;
    g_FrameCounter = 0;
    g_RacePaused = 0;
    g_RaceCheatFlags = 0;
    g_SuppressRadialGravity = 0;
}
