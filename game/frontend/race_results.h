// The results of a finished race: one row per rider in finishing order, the
// game mode's rules (points, standings, duels, records), the outcome, the
// reward and prompt texts and what the results screen offers to save.
#pragma once

#include <cstdint>

#include "frontend/game_data.h"
#include "frontend/menu_page.h"

struct BikeRecord;

inline constexpr int32_t kMaxRaceTime = 359999;  // 99:59.98
inline constexpr int32_t kMaxLapTime = 35999;    // 9:59.98
inline constexpr int32_t kResultsRows = 8;

struct ResultsEntry {
    int32_t rider;
    ProfileRecord* profile;
    BikeRecord* bike;
    int32_t time;         // ticks; -1 did not finish (elimination: still in)
    int32_t behind;       // behind row 0; 65535 when ahead of it
    int32_t points;       // this race's, with the series bonus
    int32_t placePoints;  // before the bonus
    int32_t position;     // place before any sorting
    int32_t fastestLap;   // lap index when it is the race's fastest, else -1
    int32_t bikeChoice;
};

struct ResultsItem {
    int32_t action;  // 1 continue, 2 next event, 3 race again, 4 quit
    int32_t display;
};

extern ResultsEntry g_ResultsEntries[kResultsRows];
extern int32_t g_ResultsCount;
// The portrait banks of the results (first: the players' and computer
// riders' faces, second: the alternative characters'); data null when not
// loaded.
inline constexpr uint32_t kPortraitBankEntry = 111;
inline constexpr uint32_t kArenaPortraitBankEntry = 149;
inline constexpr uint32_t kAlternativePortraitBankEntry = 141;
// As they load, the banks' ninth 24-byte picture record (at byte 216) is
// overwritten by the one at byte 312 (the arena's bank and the alternative
// one) or at byte 480 (the others).
inline constexpr uint32_t kPortraitRecordBytes = 24;
inline constexpr uint32_t kPortraitPatchTo = 216;
inline constexpr uint32_t kPortraitPatchArena = 312;
inline constexpr uint32_t kPortraitPatchOther = 480;
struct SpriteBank;
const SpriteBank* PortraitBank(int32_t which);
void LoadPortraitBanks();
void FreePortraitBanks();
// Loads the pose of a lost race (after the outcome is chosen); frees it.
void LoadResultsPose();
void FreeResultsPose();
extern ResultsEntry* g_Standings[kResultsRows];
extern ResultsItem g_ResultsItems[4];
extern int32_t g_ResultsItemCount;
// The results page's items, made from g_ResultsItems when it opens.
extern MenuItem g_ResultsPageItems[4];

extern int32_t g_ResultsLastPage;
extern int32_t g_ResultsPage;
extern int32_t g_ResultsPageShown;
extern int32_t g_ResultsPageSeen1;
extern int32_t g_ResultsPageSeen2;
extern int32_t g_ResultsTurn;
extern int32_t g_QualifyPoints;
extern int32_t g_GoesOn;
extern int32_t g_SeriesWon;
extern int32_t g_OutcomeKind;  // 3 round done, 5 lost, 6 won (the cut-scene's entry mode)
extern int32_t g_RecordEntered;
extern int32_t g_ShowPoints;
extern int32_t g_ResultsOutcome;  // -1 lost, 0 neutral, 1 won
extern int32_t g_ResultsMusic;    // -1, 0, 1
extern int32_t g_ResultsPoseSpeed;
extern int32_t g_ResultsCharacter;
extern int32_t g_ResultsCharacterPort;
extern int32_t g_ResultsFocusCharacter;
// The pose of a lost race (its own animation, 0 when not loaded); other
// results pose the character with bank animation kResultsBankPose.
extern uint16_t g_PoseHandle;
inline constexpr uint32_t kLostPoseEntry = 90;
inline constexpr uint32_t kResultsBankPose = 5;
extern int32_t g_SaveSeries;
extern int32_t g_SaveTournament;
extern int32_t g_SaveGhost;
extern int32_t g_SaveOffered;
extern int32_t g_ResultsSaveState;
extern int32_t g_ResultsClose;
extern int32_t g_ResultsReward;    // 0 none, 1..6
extern int32_t g_ResultsUnlock;    // 0 none, 1..9
extern uint16_t g_NewGhostHandle;  // the time trial's kept ghost, 0 for none
extern uint16_t g_RewardText[512];
extern uint16_t g_PromptText[256];
extern uint16_t g_ChoiceText[128];
extern char g_ResultsProgressCode[16];

// Each returns a positive value when a must come after b.
int32_t CompareByTime(const ResultsEntry* a, const ResultsEntry* b);
int32_t CompareByWins(const ResultsEntry* a, const ResultsEntry* b);
int32_t CompareSeriesStandings(const ResultsEntry* a, const ResultsEntry* b);

// The text bank is a data file: a format or argument too long for the
// message, or a missing one, must not run past the buffer (the format alone
// is copied, cut to capacity).
void FormatBounded(uint16_t* out, uint32_t capacity, const uint16_t* format, const uint16_t* arg,
                   int32_t flatten);

// Minutes, ":", two-digit seconds, ".", two-digit hundredths.
void FormatRaceTime16(uint16_t* out, uint32_t capacity, int32_t ticks);

void ComputeRaceResults();
void OpenResultsPage();
void FreeResults();
