#include "frontend/game_data.h"

int32_t g_GameMode = 0;
int32_t g_HumanCount = 0;
ProfileRecord* g_RacerProfiles[kRacerSlots];
uint32_t g_HiResOption = 0;
uint32_t g_RaceCheatFlags = 0;
int32_t g_TrackVariant = 0;
uint32_t g_RaceCounter = 0;
VolumeLevels g_VolumeLevels = {0xC000, 0xC000, 0xC000};

// The defaults of the fields declared here; the rest of the game data comes
// with the front end.
void InitDefaultSaveData()
{
    g_VolumeLevels = {0xC000, 0xC000, 0xC000};
    g_GameMode = 6;
    g_HumanCount = 0;
    g_HiResOption = 0;
}
