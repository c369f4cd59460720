// The front end's game data: records, options, profiles, the tournament
// roster and the last race selection, as the race core and the save block
// read them.
//
// Everything the save block carries lives in the one record g_GameData; the
// results flow copies what it keeps into g_SavedGameData, and every save is
// written from that copy. The long-standing global names (g_GameMode,
// g_RacerProfiles, ...) are references to fields of g_GameData, so the race
// core reads and writes the live record through them.
#pragma once

#include <cstdint>

inline constexpr int kRacerSlots = 8;
inline constexpr int kControlMasks = 11;
inline constexpr int kRecordTracks = 13;  // tracks 0..11 and the arena block 12
inline constexpr int kCoursesPerTrack = 6;
inline constexpr int kHumanProfiles = 4;
inline constexpr int kComputerPresets = 7;
inline constexpr int kTournamentEntrants = 16;
inline constexpr int kProgressLevels = 5;
inline constexpr int kBikeModels = 13;
inline constexpr uint32_t kGhostRecordSize = 5800;
inline constexpr uint32_t kEnglishLanguageTag = 0x656E554B;

// A rider's profile in memory.
struct ProfileRecord {
    uint32_t word0;                        // +0 points, wins or the round reached
    int32_t controllerPort;                // +4 -1..3, -1 = none
    int32_t bikeChoice;                    // +8 0..25; the character is choice mod 13
    uint8_t placeCounts[8];                // +12 one per finishing place
    uint8_t rating;                        // +20 0..4
    char name[9];                          // +21 eight characters and a zero
    uint32_t wordA;                        // +32
    uint32_t wordB;                        // +36 1 for a human profile
    uint32_t controlMasks[kControlMasks];  // +40 one console button bit per game control
    float cameraZoom;                      // +84 the camera distance setting, 0.15 by default
    uint32_t insetRequest;                 // +88 the inset cut-away request (first rider only)
};
static_assert(sizeof(ProfileRecord) == 92);

// The saved sound levels, 16.16 (0x10000 = full).
struct VolumeLevels {
    int32_t effects;
    int32_t music;
    int32_t speech;
};

// One record of a course: a lap time in ticks (first list) or a score
// (second list), the holder's bike choice and name.
struct RecordEntry {
    uint32_t time;      // +0
    uint8_t character;  // +4
    char name[11];      // +5 up to ten characters and a zero
};
static_assert(sizeof(RecordEntry) == 16);

struct TrackRecords {
    uint32_t courseFlags[kCoursesPerTrack];  // non-zero = course open
    RecordEntry lapRecords[kCoursesPerTrack];
    RecordEntry scoreRecords[kCoursesPerTrack];
};
static_assert(sizeof(TrackRecords) == 216);

// The options a series or a tournament keeps for its later races.
struct RaceOptionCopy {
    int32_t splitSideBySide;
    int32_t raceSetting;
    int32_t lapCount;
    int32_t skillLevel;
    int32_t pickups;
};

struct TournamentRoster {
    int32_t count;     // entrants, 0..16
    int32_t round;     // -1 before the first round
    int32_t setting;   // 0..3
    int32_t lapCount;  // 1..7
    int32_t started;   // kept between rounds
    int32_t pickups;
    ProfileRecord entrants[kTournamentEntrants];
};

struct GameData {
    uint32_t unsavedChanges;  // 1 after a name, key or record change
    TrackRecords trackRecords[kRecordTracks];
    VolumeLevels volumeLevels;
    int32_t musicChoice;      // the fourth level word
    int32_t splitSideBySide;  // option 1: two-player views side by side
    int32_t threePlayerAlt;   // option 2: the other three-player arrangement
    int32_t raceSetting;      // option 3, 0..2
    int32_t lapCount;         // option 4, 1..7
    uint32_t hiResOption;     // 1: the 448-pixel-wide screen
    int32_t cupLevel[kProgressLevels];
    int32_t bikeWonFlags[kBikeModels];  // non-zero: the model's alternative version
    int32_t skillLevel;                 // option 5, 0..2
    int32_t pickupsEnabled;
    int32_t seriesMode;     // 6..10
    int32_t seriesHumans;   // 1..2 once a series ran
    int32_t seriesRound;    // -1 before the first round
    int32_t seriesStarted;  // kept between races
    RaceOptionCopy seriesOptions;
    int32_t raceOrder[kRacerSlots];  // racer slot per position
    ProfileRecord humanProfiles[kHumanProfiles];
    ProfileRecord seriesProfiles[kHumanProfiles];
    ProfileRecord computerPresets[kComputerPresets];
    ProfileRecord spareProfile;
    TournamentRoster tournament;
    int32_t gameMode;  // 0..14
    int32_t selectedTrack;
    int32_t trackVariant;
    int32_t bikeCount;
    int32_t humanCount;
    int32_t extraWords[2];
    ProfileRecord* racerProfiles[kRacerSlots];  // humans first
    int32_t raceOption;                         // filled by the game-mode set-up for the race set-up
    float pace;                                 // the computer riders' pace, 1.0 by default
};

extern GameData g_GameData;
extern GameData g_SavedGameData;

// The kept best time-trial ghost in its stored form; the first two bytes are
// 255 while none is kept.
extern uint8_t g_StoredGhost[kGhostRecordSize];
// The language tag the last loaded save named.
extern uint32_t g_LoadedLanguageTag;

// The values of g_GameMode.
enum GameMode : int32_t {
    kGameModeRace = 0,        // a single race against the computer
    kGameModeTimeTrial = 1,   // alone against the ghost
    kGameModeChallenge = 2,   // shooting the targets for a score
    kGameModeMultiRace = 3,   // players and computer riders
    kGameModeMultiTimed = 4,  // players only, on a clock; over when one is left
    kGameModeArena = 5,       // a placed start in an arena
    kGameModeCupFirst = 6,    // the four cups, 6 to 9
    kGameModeCupLast = 9,
    kGameModeDuels = 10,             // a fixed run of rounds against one rival
    kGameModeTournament = 11,        // two racers a match
    kGameModeResumeCup = 12,         // resumes the saved cup
    kGameModeResumeTournament = 13,  // resumes the saved tournament
    kGameModeDemo = 14,              // the demonstration race, with its timed captions
};

inline uint32_t& g_UnsavedChanges = g_GameData.unsavedChanges;
inline int32_t& g_GameMode = g_GameData.gameMode;
inline int32_t& g_HumanCount = g_GameData.humanCount;
inline int32_t& g_SelectedTrack = g_GameData.selectedTrack;
inline int32_t& g_TrackVariant = g_GameData.trackVariant;
inline int32_t& g_PickupsEnabled = g_GameData.pickupsEnabled;
inline int32_t& g_SkillLevel = g_GameData.skillLevel;
inline int32_t& g_MusicChoice = g_GameData.musicChoice;
inline int32_t& g_SeriesRound = g_GameData.seriesRound;
inline uint32_t& g_HiResOption = g_GameData.hiResOption;
inline VolumeLevels& g_VolumeLevels = g_GameData.volumeLevels;
inline int32_t (&g_CupLevel)[kProgressLevels] = g_GameData.cupLevel;
inline int32_t (&g_BikeWonFlags)[kBikeModels] = g_GameData.bikeWonFlags;
inline int32_t (&g_RaceOrder)[kRacerSlots] = g_GameData.raceOrder;
inline ProfileRecord* (&g_RacerProfiles)[kRacerSlots] = g_GameData.racerProfiles;
inline int32_t& g_TournamentRound = g_GameData.tournament.round;
inline int32_t& g_TournamentSetting = g_GameData.tournament.setting;
inline int32_t& g_TournamentSaved = g_GameData.tournament.started;

extern RecordEntry g_RecordToBeat;  // the record the coming time trial races against
extern int32_t g_RecordIsGhost;     // 1: that record is the course's built-in ghost, which races
extern uint32_t g_RaceCheatFlags;   // the cheat bits of this race
extern uint32_t g_RaceCounter;      // races set up so far

// Fills one profile with its defaults: human k is "Player<k+1>" on port k & 3,
// computer k is default rider k with no port.
void InitProfile(ProfileRecord* profile, int32_t k, int32_t human);
// Fills the game data with its defaults and copies it to the saved copy;
// called first by the game manager, before any save file is read.
void InitDefaultSaveData();
