/*
 * Builds the default contents of the one game record: the course records of all thirteen record
 * tracks, the human, series, computer, spare and tournament profiles, and the race options. The
 * record first holds only the sound levels and pace from InitialGameData at static initialisation.
 * InitDefaultSaveData then clears and refills it, copies it into g_SavedGameData, and marks the
 * stored ghost as empty. CopyName cuts every default name to its field so that it is always
 * terminated.
 */
#include "frontend/game_data.h"

#include <cstdio>
#include <cstring>

#include "common/mem_helpers.h"

namespace {

// The levels hold before the defaults are filled in, as the race reads them.
GameData InitialGameData()
{
    GameData data{};
    // 0xC000 is three quarters of the 16.16 full level 0x10000.
    data.volumeLevels = {0xC000, 0xC000, 0xC000};
    data.pace = 1.0f;
    return data;
}

}  // namespace

// InitDefaultSaveData later clears and rewrites all of it, including these levels.
GameData g_GameData = InitialGameData();
GameData g_SavedGameData;
uint8_t g_StoredGhost[kGhostRecordSize];
uint32_t g_LoadedLanguageTag = kEnglishLanguageTag;
RecordEntry g_RecordToBeat;
int32_t g_RecordIsGhost;
uint32_t g_RaceCheatFlags = 0;
uint32_t g_RaceCounter = 0;

namespace {

// Indexed modulo kComputerPresets both by the course records and by the computer profiles.
const char* const kDefaultRiderNames[kComputerPresets] = {"Blight", "Kaos",    "Lazar", "Mace",
                                                          "Mazurk", "Phaeton", "Pylat"};

// Z, R, up, down, B, camera down, A, camera right, camera left, L, camera up.
constexpr uint32_t kDefaultControlMasks[kControlMasks] = {0x2000, 0x10, 0x800, 0x400, 0x4000, 0x4,
                                                          0x8000, 0x1,  0x2,   0x20,  0x8};

constexpr uint32_t kDefaultLapRecord = 3600;
constexpr uint32_t kDefaultScoreRecord = 5000;
// The arena block, all six of whose courses start open.
constexpr int kArenaRecordTrack = 12;

// size must be at least 1. With a 9-byte field, at most eight characters are copied, so the zero
// always fits.
void CopyName(char* destination, const char* source, size_t size)
{
    // Cut to the field and always terminated.
    const size_t length = strnlen(source, size - 1);
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

void InitTrackRecords(TrackRecords* records, int track)
{
    for (int c = 0; c < kCoursesPerTrack; ++c) {
        // Only course 0 of tracks 0 and 8 and every arena course start open; all others start
        // locked.
        const bool open = track == kArenaRecordTrack || (c == 0 && (track == 0 || track == 8));
        records->courseFlags[c] = open ? 1 : 0;
        // For example, track 2, course 3 gives (2*6+3)%7 = 1, so "Kaos" with character 14 holds
        // both of that course's records.
        const int k = (track * kCoursesPerTrack + c) % kComputerPresets;
        RecordEntry* entries[2] = {&records->lapRecords[c], &records->scoreRecords[c]};
        for (RecordEntry* entry : entries) {
            // Cleared first so the bytes after the name's zero are zero as well.
            MemSet(entry, 0, sizeof(*entry));
            entry->character = static_cast<uint8_t>(k + 13);
            CopyName(entry->name, kDefaultRiderNames[k], sizeof(entry->name));
        }
        records->lapRecords[c].time = kDefaultLapRecord;
        records->scoreRecords[c].time = kDefaultScoreRecord;
    }
}

}  // namespace

void InitProfile(ProfileRecord* profile, int32_t k, int32_t human)
{
    MemSet(profile, 0, sizeof(*profile));
    // Human k takes bike k & 7 and port k & 3; for example, entrant 10 gets bike 2 on port 2.
    // Computer k takes bike k mod 7 and port -1.
    profile->bikeChoice = human ? (k & 7) : (k % kComputerPresets);
    profile->controllerPort = human ? (k & 3) : -1;
    if (human) {
        // Formatted whole first, then cut to the field as any name is.
        char text[24];
        // Up to "Player16" for entrant 15; at eight characters it still fits the nine-byte name.
        std::snprintf(text, sizeof(text), "Player%d", static_cast<int>(k + 1));
        CopyName(profile->name, text, sizeof(profile->name));
    } else {
        CopyName(profile->name, kDefaultRiderNames[k % kComputerPresets], sizeof(profile->name));
    }
    profile->wordB = human ? 1 : 0;
    for (int i = 0; i < kControlMasks; ++i)
        profile->controlMasks[i] = kDefaultControlMasks[i];
    profile->cameraZoom = 0.15f;
}

void InitDefaultSaveData()
{
    GameData& g = g_GameData;
    // This also clears the levels and pace set at static initialisation, which are written again
    // below.
    MemSet(&g, 0, sizeof(g));
    for (int t = 0; t < kRecordTracks; ++t)
        InitTrackRecords(&g.trackRecords[t], t);
    g.volumeLevels = {0xC000, 0xC000, 0xC000};
    g.raceSetting = 2;
    g.lapCount = 3;
    g.pickupsEnabled = 1;
    g.seriesMode = 6;
    g.seriesRound = -1;
    // Must follow the option words set above. It captures split 0 (cleared), setting 2, laps 3,
    // skill 0 and pickups 1.
    g.seriesOptions = {g.splitSideBySide, g.raceSetting, g.lapCount, g.skillLevel, 1};
    for (int k = 0; k < kHumanProfiles; ++k) {
        InitProfile(&g.humanProfiles[k], k, 1);
        InitProfile(&g.seriesProfiles[k], k, 1);
    }
    for (int k = 0; k < kComputerPresets; ++k)
        InitProfile(&g.computerPresets[k], k, 0);
    InitProfile(&g.spareProfile, 0, 0);
    g.tournament.round = -1;
    g.tournament.lapCount = g.lapCount;
    g.tournament.pickups = 1;
    for (int k = 0; k < kTournamentEntrants; ++k) {
        InitProfile(&g.tournament.entrants[k], k, 1);
        // Entrants get no port, even though InitProfile gave them k & 3.
        g.tournament.entrants[k].controllerPort = -1;
    }
    g.gameMode = 6;
    g.pace = 1.0f;
    for (int i = 0; i < kRacerSlots; ++i) {
        // Slot 7 wraps to computer preset 0.
        g.racerProfiles[i] = &g.computerPresets[i % kComputerPresets];
        g.raceOrder[i] = i;
    }
    // Done last so the saved copy matches every default above.
    MemMove(&g_SavedGameData, &g_GameData, sizeof(GameData));
    g_StoredGhost[0] = 255;
    g_StoredGhost[1] = 255;
}
