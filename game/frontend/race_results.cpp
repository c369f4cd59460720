/*
 * Turns a finished race into the results screen's data, all held in file-scope globals that the
 * results page and cut-scene read. ComputeRaceResults drives it in a fixed order: it clamps the
 * finish count to the eight rows, resets state, fills one row per finisher, applies the game
 * mode's scoring, sorting and series, duel or tournament rules, then picks saves, menu items,
 * prompt text, outcome and music, loads portrait banks and the lost-race pose, and builds the
 * reward text. g_Standings points into g_ResultsEntries, so sorting either array changes what the
 * other shows. FreeResults releases the loaded data only once g_ResultsClose is set.
 */
#include "frontend/race_results.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/menu_page.h"
#include "frontend/name_entry.h"
#include "frontend/progress_code.h"
#include "frontend/record_tables.h"
#include "frontend/series_tables.h"
#include "frontend/text_bank.h"
#include "present/text/sprites.h"
#include "present/text/text_strings.h"
#include "race/bike_record.h"
#include "race/game_manager.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "sound/music.h"

// Rows stay in finishing order unless SortRowsByTime moves whole rows; only the first
// g_ResultsCount slots are meaningful.
ResultsEntry g_ResultsEntries[kResultsRows];
int32_t g_ResultsCount;
// Pointers into g_ResultsEntries, identity order after FillRows; SortStandings reorders the
// pointers without moving rows.
ResultsEntry* g_Standings[kResultsRows];
ResultsItem g_ResultsItems[4];
MenuItem g_ResultsPageItems[4];
int32_t g_ResultsItemCount;

// These initial values match what ResetResultsState sets, so the state looks the same before the
// first race and after each reset.
int32_t g_ResultsLastPage = 1;
int32_t g_ResultsPage;
int32_t g_ResultsPageShown;
int32_t g_ResultsPageSeen1;
int32_t g_ResultsPageSeen2;
int32_t g_ResultsTurn;
// -1 means no threshold: SeriesRules compares totals as 64-bit signed, so every player total meets
// it.
int32_t g_QualifyPoints = -1;
// 1 while the player continues to a next event; cleared by a failed qualification, a lost duel,
// the end of a series or no next event.
int32_t g_GoesOn = 1;
int32_t g_SeriesWon;
int32_t g_OutcomeKind = 3;
int32_t g_RecordEntered;
int32_t g_ShowPoints;
int32_t g_ResultsOutcome;
int32_t g_ResultsMusic;
int32_t g_ResultsPoseSpeed;
int32_t g_ResultsCharacter;
int32_t g_ResultsCharacterPort;
int32_t g_ResultsFocusCharacter;
uint16_t g_PoseHandle;
int32_t g_SaveSeries;
int32_t g_SaveTournament;
int32_t g_SaveGhost;
int32_t g_SaveOffered;
int32_t g_ResultsSaveState;
int32_t g_ResultsClose;
int32_t g_ResultsReward;
int32_t g_ResultsUnlock;
uint16_t g_NewGhostHandle;
uint16_t g_RewardText[512];
// The results page posts these to the message overlay by address.
CONSOLE_STATIC uint16_t g_PromptText[256];
CONSOLE_STATIC uint16_t g_ChoiceText[128];
char g_ResultsProgressCode[16];

namespace {

// Zero-terminated 16-bit strings for AppendText16, which joins 16-bit texts.
constexpr uint16_t kLineFeed[] = {'\n', 0};
constexpr uint16_t kReturn[] = {'\r', 0};

// Only wordB of the profile decides this; qualifying, FirstPlayerRow, the series bonus and
// outcomes all depend on it.
bool IsPlayer(const ResultsEntry* row)
{
    return row->profile->wordB != 0;
}
// mended: out of the race is blown up before the last line; a rider blown up
// after riding over it has finished, so its place earns what a place earns.
bool IsOut(const ResultsEntry* row)
{
    // FillRows gives a row judged out zero points, whatever its place.
    return RiderEliminated(*row->bike);
}

// Repeats passes over adjacent pairs until one pass swaps nothing. The call comes before `||
// swapped` so every pair is still visited after a swap. With a count of 0 or 1 the inner loop
// never runs and one pass ends it; equal pairs are never swapped, so ties keep their order.
template <typename Swap> void BubbleSort(int32_t count, Swap swapIfNeeded)
{
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < count; ++i)
            swapped = swapIfNeeded(i) || swapped;
    }
}

// A comparison above zero puts the pair's second entry first; only pointers move, so each row
// keeps its own position field.
void SortStandings(int32_t (*compare)(const ResultsEntry*, const ResultsEntry*))
{
    BubbleSort(g_ResultsCount, [compare](int32_t i) {
        if (compare(g_Standings[i], g_Standings[i + 1]) <= 0)
            return false;
        std::swap(g_Standings[i], g_Standings[i + 1]);
        return true;
    });
}

// Moves whole rows, so g_Standings slots then see the new contents, and each row's position still
// holds its finishing place.
void SortRowsByTime()
{
    BubbleSort(g_ResultsCount, [](int32_t i) {
        if (CompareByTime(&g_ResultsEntries[i], &g_ResultsEntries[i + 1]) <= 0)
            return false;
        std::swap(g_ResultsEntries[i], g_ResultsEntries[i + 1]);
        return true;
    });
}

// The round's row of a series table, or null past its end (or for a round
// outside it).
const SeriesRound* SeriesRow(int32_t mode, int32_t round)
{
    // A mode without a table gives null, which callers treat as no round (qualifying -1, last
    // round reached).
    const SeriesRound* table = GetSeriesTable(mode);
    if (table == nullptr || round < 0)
        return nullptr;
    // mended: the round is checked against the table's own length, so a
    // damaged round number ends the series instead of reading past it.
    for (int32_t k = 0; k <= round; ++k)
        if (table[k].track < 0)
            return nullptr;
    return &table[round];
}

bool IsLastSeriesRound(int32_t mode)
{
    // The current round is last when its next row is absent: with four rounds and a terminator at
    // index 4, round 3 asks for row 4 and gets null.
    const SeriesRound* next = SeriesRow(mode, g_SeriesRound + 1);
    return next == nullptr;
}

void TakeCharacter(const ResultsEntry* row)
{
    // For a non-negative choice the remainder keeps the character in 0..12; ComputeRaceResults
    // adds 13 afterwards for the alternative set.
    g_ResultsCharacter = row->profile->bikeChoice % 13;
    g_ResultsCharacterPort = row->profile->controllerPort;
}

const ResultsEntry* FirstPlayerRow()
{
    // Falls back to row 0 when no row is a player's; ComputeRaceResults returns before any caller
    // when there are no rows.
    for (int32_t i = 0; i < g_ResultsCount; ++i)
        if (IsPlayer(&g_ResultsEntries[i]))
            return &g_ResultsEntries[i];
    return &g_ResultsEntries[0];
}

bool Alternative()
{
    // The same test LoadPortraitBanks uses to pick the arena's portrait bank.
    return g_GameMode == 5 || (g_GameMode == 11 && g_GameData.tournament.setting >= 3);
}

void FillRows()
{
    // Place points: first earns 8, place i earns 7 - i, plus the bike's raceScore; second with
    // raceScore 2 earns 8, eighth earns 0 plus its score.
    for (int32_t i = 0; i < g_ResultsCount; ++i) {
        ResultsEntry& row = g_ResultsEntries[i];
        const FinishEntry& finish = g_FinishOrder.entry[i];
        row.rider = finish.bike;
        row.profile = g_RacerProfiles[finish.bike];
        row.bike = &g_Bikes[finish.bike];
        row.time = finish.time;
        row.position = i;
        row.fastestLap = -1;
        row.points = IsOut(&row) ? 0 : (i == 0 ? 8 : 7 - i) + row.bike->raceScore;
        row.placePoints = row.points;
        // Outside placed starts and mode 4, a finished time not above the row before is raised to
        // one past it; ties 3600, 3600, 3600 become 3600, 3601, 3602 since each row sees the
        // raised previous time.
        if (!g_PlacedStartMode && g_GameMode != 4 && i > 0) {
            int32_t previous = g_ResultsEntries[i - 1].time;
            if (previous >= 0 && row.time >= 0 && row.time <= previous)
                row.time = previous + 1;
        }
        if (row.time > kMaxRaceTime)
            row.time = kMaxRaceTime;
        // Clamps the lap times in the bike record itself, not a copy in the row.
        for (int32_t lap = 0; lap < 3; ++lap)
            if (row.bike->lapTimes[lap] > kMaxLapTime)
                row.bike->lapTimes[lap] = kMaxLapTime;
        int32_t behind = row.time - g_ResultsEntries[0].time;
        // Row 0 itself gets 0; a row with a negative difference gets 65535.
        row.behind = behind < 0 ? 65535 : behind;
        g_Standings[i] = &row;
    }
}

// Keeps the row's profile and bike, so cleared lap times land in whichever bike moved with the
// row.
void MarkQuitRow(ResultsEntry& row, int32_t rider, int32_t time, int32_t position, bool clearLaps)
{
    row.rider = rider;
    row.time = time;
    row.behind = 0;
    row.points = 0;
    row.position = position;
    row.fastestLap = -1;
    if (clearLaps)
        for (int32_t lap = 0; lap < 3; ++lap)
            row.bike->lapTimes[lap] = -1;
}

// Series scoring: each row's points go into the profile's running total word0 and its place count,
// then standings are sorted by total.
void SeriesRules(int32_t mode)
{
    g_ShowPoints = 1;
    g_ResultsLastPage = 2;
    CheckLapRecord(0);
    for (int32_t i = 0; i < g_ResultsCount; ++i) {
        ResultsEntry& row = g_ResultsEntries[i];
        g_RaceOrder[i] = row.rider;
        // The bonus is for players in the first seven who finished, except in mode 9: one point
        // each for bit 0 clear, bit 2 clear and bit 7 set, so flags 0x80 add 3.
        if (IsPlayer(&row) && i < 7 && row.time >= 0 && mode != 9) {
            uint32_t bonus = row.bike->bonusFlags;
            row.points += ((bonus & 0x1) == 0) + ((bonus & 0x4) == 0) + ((bonus & 0x80) != 0);
        }
        row.profile->word0 += static_cast<uint32_t>(row.points);
        // Place counts saturate at 255 instead of wrapping.
        if (row.profile->placeCounts[i] < 255)
            ++row.profile->placeCounts[i];
        // The player's points, so a scripted run can follow the series.
        if (IsPlayer(&row))
            DebugPrintf("series round %d: place %d, %d points, %u in all\n", g_SeriesRound, i + 1, row.points,
                        row.profile->word0);
    }
    SortStandings(CompareSeriesStandings);
    const SeriesRound* round = SeriesRow(mode, g_SeriesRound);
    // The table's byte is read as signed, so a stored 0xFF also means no threshold.
    g_QualifyPoints = round != nullptr ? static_cast<int8_t>(round->qualifyingPoints) : -1;
    g_GoesOn = 0;
    for (int32_t i = 0; i < g_ResultsCount; ++i) {
        const ResultsEntry& row = g_ResultsEntries[i];
        if (!IsPlayer(&row))
            continue;
        TakeCharacter(&row);
        // The 64-bit compare keeps -1 negative; as a plain unsigned compare it would become the
        // largest value and no total would reach it.
        if (static_cast<int64_t>(row.profile->word0) >= g_QualifyPoints) {
            g_GoesOn = 1;
            break;
        }
    }
    // A round before the last only decides whether the series is lost; a qualifying player keeps
    // outcome kind 3.
    if (!IsLastSeriesRound(mode)) {
        if (g_GoesOn == 0)
            g_OutcomeKind = 5;
        return;
    }
    const ResultsEntry* leader = g_Standings[0];
    // The series is won only when the standings leader is a player who also qualified; otherwise
    // the first player row's character is shown.
    if (!IsPlayer(leader) || g_GoesOn == 0) {
        g_ResultsCharacter = FirstPlayerRow()->profile->bikeChoice % 13;
        g_OutcomeKind = 5;
    } else {
        TakeCharacter(leader);
        g_OutcomeKind = 6;
        g_SeriesWon = 1;
        int32_t bike = leader->profile->bikeChoice;
        if (g_CheatFlags != 0) {
            g_ResultsUnlock = 8;
            g_ResultsReward = 6;
        } else if (bike >= 10) {
            g_ResultsUnlock = 7;
            g_ResultsReward = 6;
        } else {
            // Cup levels for modes 6 to 9 sit at 0..3; modes 6..8 give reward and unlock 1..3, and
            // reward 6 once the cup's level is above zero.
            int32_t& level = g_CupLevel[mode - 6];
            int32_t rounds = 12;
            if (mode <= 8) {
                g_ResultsReward = level == 0 ? mode - 5 : 6;
                g_ResultsUnlock = mode - 5;
                rounds = mode == 6 ? 4 : (mode == 7 ? 8 : 12);
            } else if (g_SkillLevel < 2) {
                g_ResultsReward = 6;
                g_ResultsUnlock = 5;
            } else {
                int32_t model = g_ResultsEntries[0].profile->bikeChoice % 13;
                // A model's first series win in mode 9 at skill 2 or more earns reward 5 and marks
                // it won; later wins earn reward 6.
                if (model >= 0 && g_BikeWonFlags[model] == 0) {
                    g_ResultsReward = 5;
                    g_BikeWonFlags[model] = 1;
                } else {
                    g_ResultsReward = 6;
                }
                g_ResultsUnlock = 9;
            }
            // Winning at least as many rounds as the cup has (4, 8 or 12; 12 for mode 9) at skill
            // 2 or more sets level 4; otherwise the level only rises, to skill plus one.
            if (g_SkillLevel >= 2 && leader->profile->placeCounts[0] >= rounds)
                level = 4;
            else if (level < g_SkillLevel + 1)
                level = g_SkillLevel + 1;
        }
    }
    // After the last round there is nothing to continue to, so qualifying and going on are
    // cleared.
    if (g_GoesOn == 1) {
        g_QualifyPoints = -1;
        g_GoesOn = 0;
    }
}

void DuelRules()
{
    const ResultsEntry& first = g_ResultsEntries[0];
    // A computer rider winning (with a second row present) loses the duel and shows row 1's
    // character; a lone computer row falls to the next test.
    if (!IsPlayer(&first) && g_ResultsCount > 1) {
        g_GoesOn = 0;
        TakeCharacter(&g_ResultsEntries[1]);
        g_OutcomeKind = 5;
    } else if (IsOut(&first)) {
        g_GoesOn = 0;
        TakeCharacter(&first);
        g_OutcomeKind = 5;
    } else if (g_SeriesRound + 1 >= 12) {
        g_GoesOn = 0;
        TakeCharacter(&first);
        g_OutcomeKind = 6;
        g_SeriesWon = 1;
        g_ResultsReward = 6;
        if (g_CheatFlags != 0) {
            g_ResultsUnlock = 8;
        } else if (first.profile->bikeChoice >= 10) {
            g_ResultsUnlock = 7;
        } else {
            g_ResultsUnlock = 4;
            if (g_CupLevel[4] < g_SkillLevel + 1)
                g_CupLevel[4] = g_SkillLevel + 1;
        }
    }
}

void TournamentRules()
{
    int32_t setting = g_GameData.tournament.setting;
    bool placed = setting >= 3;
    // With fewer than two rows nothing is rated or marked.
    if (g_ResultsCount < 2)
        return;
    if (!g_RaceQuit) {
        if (!placed) {
            CheckLapRecord(0);
            int32_t behind = g_ResultsEntries[1].behind;
            // Rates row 1 by how far behind it finished: 200 ticks behind gives 2, 600 or more
            // gives 4.
            g_ResultsEntries[1].profile->rating = behind < 120 ? 1 : behind < 240 ? 2 : behind < 600 ? 3 : 4;
        } else {
            SortRowsByTime();
            float energy = g_ResultsEntries[0].bike->energy;
            // Placed tournaments rate by row 0's bike energy after sorting: 40.0 gives 3.
            g_ResultsEntries[1].profile->rating = energy < 15.0f   ? 1
                                                  : energy < 33.0f ? 2
                                                  : energy < 66.0f ? 3
                                                                   : 4;
            g_ResultsLastPage = 0;
        }
    } else {
        // On a quit the pausing player's row is put second, so the other row is marked as the
        // winner.
        if (g_ResultsEntries[0].profile->controllerPort == g_PausingPlayer)
            std::swap(g_ResultsEntries[0], g_ResultsEntries[1]);
        // In placed tournaments the winner gets -1, which CompareByTime sorts first; otherwise the
        // loser gets -1 and both rows' lap times are cleared.
        MarkQuitRow(g_ResultsEntries[0], 0, placed ? -1 : 0, 0, !placed);
        MarkQuitRow(g_ResultsEntries[1], 1, placed ? 0 : -1, 1, !placed);
        g_ResultsEntries[1].profile->rating = 4;
        if (placed)
            g_ResultsLastPage = 0;
    }
    // Row 1's profile total is overwritten with the tournament round, not added to.
    g_ResultsEntries[1].profile->word0 = static_cast<uint32_t>(g_GameData.tournament.round);
    TakeCharacter(&g_ResultsEntries[0]);
    g_ShowPoints = 0;
}

void ModeRules()
{
    switch (g_GameMode) {
    case 1:
        CheckLapRecord(1);
        g_ShowPoints = 0;
        g_ResultsLastPage = 0;
        break;
    case 2: {
        g_ResultsCount = 1;
        ResultsEntry& row = g_ResultsEntries[0];
        // Mode 2 rebuilds a single row for rider 0 from scratch; the braced values follow the
        // ResultsEntry fields in order, with fastestLap -1.
        row = ResultsEntry{0, g_RacerProfiles[0], &g_Bikes[0], 0, 0, 0, 0, 0, -1, 0};
        g_Standings[0] = &row;
        InsertTrackRecord();
        g_ResultsLastPage = 0;
        break;
    }
    case 3:
        CheckLapRecord(0);
        // A win goes into word0 only when row 0 is not out; standings then sort by wins, ties by
        // time.
        if (!IsOut(&g_ResultsEntries[0]))
            ++g_ResultsEntries[0].profile->word0;
        SortStandings(CompareByWins);
        g_ResultsLastPage = 2;
        break;
    case 4:
    case 5:
        SortRowsByTime();
        // After sorting, row 0 earns a win only when it is still in (negative time) and row 1 has
        // a time.
        if (g_ResultsCount >= 2 && g_ResultsEntries[0].time < 0 && g_ResultsEntries[1].time >= 0)
            ++g_ResultsEntries[0].profile->word0;
        SortStandings(CompareByWins);
        g_ResultsLastPage = 1;
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        SeriesRules(g_GameMode);
        break;
    case 10:
        g_ShowPoints = 1;
        CheckLapRecord(0);
        DuelRules();
        break;
    case 11:
        TournamentRules();
        break;
    default:
        CheckLapRecord(0);
        break;
    }
}

void ChooseSaves()
{
    // Saves are offered only to a player going on.
    if (g_GoesOn != 1)
        return;
    int32_t offer = 0;
    switch (g_GameMode) {
    case 1:
        offer = g_RecordEntered && g_NewGhostHandle != 0;
        g_SaveGhost = offer;
        break;
    case 6:
        // Series saves follow fixed rounds: round 1 in mode 6, round 3 in mode 7, rounds 3 and 7
        // in modes 8 to 10.
        offer = g_SeriesRound == 1;
        g_SaveSeries = offer;
        break;
    case 7:
        offer = g_SeriesRound == 3;
        g_SaveSeries = offer;
        break;
    case 8:
    case 9:
    case 10:
        offer = g_SeriesRound == 3 || g_SeriesRound == 7;
        g_SaveSeries = offer;
        break;
    case 11:
        offer = !g_TournamentSaved;
        g_SaveTournament = offer;
        break;
    default:
        break;
    }
    g_SaveOffered = offer;
}

void BuildItems()
{
    // Pairs of {action, display}; modes up to 5 get all four, a series going on gets the first
    // two, a series that ended gets only action 1.
    static constexpr ResultsItem kFour[4] = {{2, 3}, {1, 4}, {3, 1}, {4, 0}};
    if (g_GameMode <= 5) {
        g_ResultsItemCount = 4;
        std::memcpy(g_ResultsItems, kFour, sizeof(kFour));
    } else if (g_GoesOn == 0) {
        g_ResultsItemCount = 1;
        g_ResultsItems[0] = ResultsItem{1, 3};
    } else {
        g_ResultsItemCount = 2;
        g_ResultsItems[0] = kFour[0];
        g_ResultsItems[1] = kFour[1];
    }
}

void BuildPrompt()
{
    g_ChoiceText[0] = 0;
    // Choice text 153 needs more than one item and 154 a page beyond the first, joined by a
    // carriage return when both apply.
    if (g_ResultsItemCount > 1)
        CopyText16(g_ChoiceText, GetText(153), 128);
    if (g_ResultsLastPage > 0) {
        if (g_ChoiceText[0] != 0)
            AppendText16(g_ChoiceText, kReturn, 128);
        AppendText16(g_ChoiceText, GetText(154), 128);
    }
    // Text 148 for a ghost save, 147 for series or tournament saves or a won series, else 149; all
    // writes are bounded by the buffers' sizes.
    int32_t prompt = g_SaveGhost ? 148 : (g_SaveSeries || g_SaveTournament || g_SeriesWon) ? 147 : 149;
    CopyText16(g_PromptText, GetText(prompt), 256);
    if (g_ChoiceText[0] != 0) {
        AppendText16(g_PromptText, kReturn, 256);
        AppendText16(g_PromptText, g_ChoiceText, 256);
    }
}

void ChooseOutcome()
{
    const ResultsEntry& row0 = g_ResultsEntries[0];
    const ResultsEntry* focus = &row0;
    int32_t outcome = 0;
    int32_t music = 0;
    switch (g_GameMode) {
    case 0:
        focus = FirstPlayerRow();
        // Mode 0 rates the first player row: first wins, second or third is neutral, lower loses.
        outcome = focus->position == 0 ? 1 : focus->position <= 2 ? 0 : -1;
        break;
    case 1: {
        int32_t lap = row0.bike->lapTimes[0];
        if (lap < 0)
            outcome = 0;
        else if (!g_RecordEntered && g_PreviousRecord.time <= static_cast<uint32_t>(lap))
            outcome = music = -1;
        else
            outcome = music = 1;
        break;
    }
    case 2:
        if (!g_RecordEntered && row0.bike->raceScore <= static_cast<int64_t>(g_PreviousRecord.time))
            outcome = music = -1;
        else
            outcome = music = 1;
        break;
    case 3:
        outcome = IsOut(&row0) ? -1 : 1;
        break;
    case 4:
    case 5:
        outcome = row0.time < 0 ? 1 : -1;
        break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        focus = FirstPlayerRow();
        // Once the series has ended, winning or losing follows g_SeriesWon; while it goes on, only
        // a first place wins.
        if (g_GoesOn == 0)
            outcome = music = g_SeriesWon ? 1 : -1;
        else
            outcome = focus->position == 0 ? 1 : 0;
        break;
    case 11:
        if (g_GameData.tournament.setting < 3)
            outcome = IsOut(&row0) ? -1 : 1;
        else
            outcome = row0.time < 0 ? 1 : -1;
        break;
    default:
        focus = FirstPlayerRow();
        break;
    }
    g_ResultsFocusCharacter = focus->profile->bikeChoice % 13;
    g_ResultsOutcome = outcome;
    g_ResultsMusic = music;
    // Music -1, 0 and 1 request tracks 16, 21 and 22.
    g_ResultsPoseSpeed = outcome == -1 ? 80 : 64;
    RequestMusic(music < 0 ? 16 : music == 0 ? 21 : 22);
}

// The name entry's cheat word widened for the reward message; a number past
// the table names none.
const uint16_t* CheatWordText(int32_t index)
{
    // The static buffer is overwritten by each call, so its result must be used before the next
    // one.
    static uint16_t wide[16];
    const char* word = CheatWord(index);
    size_t n = 0;
    // Widens each byte as unsigned, at most 15 characters, always terminated; a null word gives an
    // empty text.
    for (; word != nullptr && word[n] != 0 && n + 1 < std::size(wide); ++n)
        wide[n] = static_cast<uint8_t>(word[n]);
    wide[n] = 0;
    return wide;
}

}  // namespace

void FormatBounded(uint16_t* out, uint32_t capacity, const uint16_t* format, const uint16_t* arg,
                   int32_t flatten)
{
    out[0] = 0;
    if (format == nullptr)
        return;
    uint32_t percents = 0;
    for (const uint16_t* c = format; *c != 0; ++c)
        percents += *c == '%';
    // An upper bound on the result: a 20-character format with one % and a 30-character argument
    // gives 51, which fits 160.
    uint32_t bound = TextLength16(format) + percents * TextLength16(arg) + 1;
    static const uint16_t kEmpty[] = {0};
    // mended: the formatter writes unbounded, so an oversized text is cut
    // to its format instead of overrunning the message.
    if (bound > capacity)
        CopyText16(out, format, capacity);
    else
        FormatText(out, format, arg != nullptr ? arg : kEmpty, kEmpty, kEmpty, flatten);
}

namespace {

void BuildRewardText()
{
    g_RewardText[0] = 0;
    if (g_ResultsReward == 0 && g_ResultsUnlock == 0)
        return;
    // Zero-initialised, so a reward or unlock with no case leaves an empty part.
    uint16_t reward[160] = {};
    uint16_t unlock[160] = {};
    switch (g_ResultsReward) {
    case 1:
    case 2:
    case 3:
        FormatBounded(reward, 160, GetText(315), GetText(18 + g_ResultsReward), 1);
        break;
    case 4:
        FormatBounded(reward, 160, GetText(316), GetText(249), 0);
        break;
    case 5:
        FormatBounded(reward, 160, GetText(307),
                      GetText(22 + (g_RacerProfiles[0]->bikeChoice % 13 + 13) % 13), 0);
        break;
    case 6:
        FormatBounded(reward, 160, GetText(308), CheatWordText(static_cast<int32_t>(g_RetraceCount % 13)), 0);
        break;
    default:
        break;
    }
    static constexpr int32_t kUnlockFormat[10] = {0, 313, 313, 313, 313, 314, 314, 309, 310, 311};
    static constexpr int32_t kUnlockArg[10] = {0, 159, 170, 177, 171, 171, 177, 0, 0, 0};
    // Both tables are indexed by unlock 1..9; a zero argument means the format is copied alone.
    if (g_ResultsUnlock >= 1 && g_ResultsUnlock <= 9) {
        if (kUnlockArg[g_ResultsUnlock] != 0)
            FormatBounded(unlock, 160, GetText(kUnlockFormat[g_ResultsUnlock]),
                          GetText(kUnlockArg[g_ResultsUnlock]), 0);
        else
            CopyText16(unlock, GetText(kUnlockFormat[g_ResultsUnlock]), 160);
    }
    // Heading, two line feeds, reward, two line feeds, unlock; an empty part still leaves its line
    // feeds.
    CopyText16(g_RewardText, GetText(312), 512);
    AppendText16(g_RewardText, kLineFeed, 512);
    AppendText16(g_RewardText, kLineFeed, 512);
    AppendText16(g_RewardText, reward, 512);
    AppendText16(g_RewardText, kLineFeed, 512);
    AppendText16(g_RewardText, kLineFeed, 512);
    AppendText16(g_RewardText, unlock, 512);
}

void ResetResultsState()
{
    g_ResultsLastPage = 1;
    g_ResultsPage = g_ResultsPageShown = 0;
    g_ResultsPageSeen1 = g_ResultsPageSeen2 = 0;
    g_ResultsTurn = 0;
    g_QualifyPoints = -1;
    g_GoesOn = 1;
    g_SeriesWon = 0;
    g_OutcomeKind = 3;
    g_RecordEntered = 0;
    g_ShowPoints = 0;
    g_SaveSeries = g_SaveTournament = g_SaveGhost = g_SaveOffered = 0;
    g_ResultsReward = g_ResultsUnlock = 0;
    g_RewardText[0] = g_PromptText[0] = g_ChoiceText[0] = 0;
}

}  // namespace

int32_t CompareByTime(const ResultsEntry* a, const ResultsEntry* b)
{
    // Negative times come first and larger times before smaller ones: with 500 and 300, 500 comes
    // first. It never returns 0, and equal times keep their order in the sorts.
    if (a->time < 0)
        return -1;
    if (b->time < 0)
        return 1;
    return a->time < b->time ? 1 : -1;
}

int32_t CompareByWins(const ResultsEntry* a, const ResultsEntry* b)
{
    // More wins (larger word0) come first; ties fall back to the time order.
    if (a->profile->word0 != b->profile->word0)
        return a->profile->word0 < b->profile->word0 ? 1 : -1;
    return CompareByTime(a, b);
}

int32_t CompareSeriesStandings(const ResultsEntry* a, const ResultsEntry* b)
{
    // Higher totals first, then more first places, more second places and so on over eight places,
    // then the earlier finish in this race.
    if (a->profile->word0 != b->profile->word0)
        return a->profile->word0 < b->profile->word0 ? 1 : -1;
    for (int32_t k = 0; k < 8; ++k)
        if (a->profile->placeCounts[k] != b->profile->placeCounts[k])
            return a->profile->placeCounts[k] < b->profile->placeCounts[k] ? 1 : -1;
    return b->position < a->position ? 1 : -1;
}

void FormatRaceTime16(uint16_t* out, uint32_t capacity, int32_t ticks)
{
    // 60 ticks a second: 7385 ticks give 2 minutes, 3 seconds and 8 hundredths.
    SprintfText16(out, capacity, "%d:%i.%i", ticks / 3600, (ticks / 60) % 60, ((ticks % 60) * 100) / 60);
}

namespace {
// Parallel arrays: handle 0 means the slot holds nothing loaded, and its bank is then empty.
SpriteBank g_PortraitBanks[2];
uint16_t g_PortraitHandles[2];
}  // namespace

const SpriteBank* PortraitBank(int32_t which)
{
    // Null for an index outside 0..1 or a slot whose bank has no data.
    return which >= 0 && which < 2 && g_PortraitBanks[which].data ? &g_PortraitBanks[which] : nullptr;
}

void FreePortraitBanks()
{
    for (int32_t i = 0; i < 2; ++i) {
        if (g_PortraitHandles[i] != 0)
            HandleFree(g_PortraitHandles[i]);
        g_PortraitHandles[i] = 0;
        // Emptied banks make PortraitBank return null until the next load.
        g_PortraitBanks[i] = {};
    }
}

// The portraits of the rows: the arena's set in mode 5 and in a tournament
// of setting 3 or more, and the alternative characters' set. A bank that
// does not load leaves its rows without portraits.
void LoadPortraitBanks()
{
    // Freeing first keeps a second load from leaking the earlier handles.
    FreePortraitBanks();
    const bool arena = g_GameMode == 5 || (g_GameMode == 11 && g_GameData.tournament.setting >= 3);
    const uint32_t entries[2] = {arena ? kArenaPortraitBankEntry : kPortraitBankEntry,
                                 kAlternativePortraitBankEntry};
    for (int32_t i = 0; i < 2; ++i) {
        const uint16_t handle = PackedEntryLoad(entries[i]);
        if (handle == 0) {
            DebugPrintf("results: portrait bank %u not loaded\n", entries[i]);
            continue;
        }
        g_PortraitHandles[i] = handle;
        // The smaller of the directory size and the handle size, so the patch check below never
        // trusts the larger one.
        const uint32_t size = std::min(PackedEntrySize(entries[i]), HandleSize(handle));
        auto* data = static_cast<uint8_t*>(HandleToPointer(handle));
        // The ninth picture record takes the one at `from`: the thirteenth
        // in the arena's bank and the alternative one, else the twentieth.
        const uint32_t from = arena || i == 1 ? kPortraitPatchArena : kPortraitPatchOther;
        // mended: a bank too short for the record it would copy is left as
        // it is rather than read or written past its end.
        if (size >= from + kPortraitRecordBytes)
            std::memmove(data + kPortraitPatchTo, data + from, kPortraitRecordBytes);
        g_PortraitBanks[i] = {data, size};
    }
}

void FreeResultsPose()
{
    if (g_PoseHandle != 0)
        HandleFree(g_PoseHandle);
    g_PoseHandle = 0;
}

// The character models are loaded once at start-up; only the pose of a lost
// race comes with the results.
void LoadResultsPose()
{
    FreeResultsPose();
    // Reads g_ResultsOutcome, so it must run after ChooseOutcome; only a lost race (-1) loads a
    // pose.
    if (g_ResultsOutcome != -1)
        return;
    g_PoseHandle = PackedEntryLoad(kLostPoseEntry);
    if (g_PoseHandle == 0)
        DebugPrintf("results: pose %u not loaded\n", kLostPoseEntry);
}

void ComputeRaceResults()
{
    BuildFinishOrder();
    // mended: the rows live in a fixed array of eight, so a damaged count
    // can neither fail an allocation nor run past the finishing order.
    g_ResultsCount = g_FinishOrder.count < 0
                         ? 0
                         : (g_FinishOrder.count > kResultsRows ? kResultsRows : g_FinishOrder.count);
    if (g_GameMode == 2)
        g_ResultsCount = 1;
    g_BackToMenu = 1;
    g_ResultsClose = 0;
    g_NumPlayers = 0;
    // g_RecordEntered is cleared here, so anything setting it during the mode rules runs after the
    // reset.
    ResetResultsState();
    // mended: a race refused at set-up has no rows to build results from.
    if (g_ResultsCount == 0)
        return;
    FillRows();
    // Each later step reads what this sets: the character shift, the progress code, saves, items,
    // prompt, outcome and reward all rely on the mode's rules having run.
    ModeRules();
    if (Alternative())
        g_ResultsCharacter += 13;
    EncodeProgressCode(g_ResultsProgressCode);
    // A missing next event overrides the mode's decision before saves and items are chosen.
    if (!HasNextEvent())
        g_GoesOn = 0;
    ChooseSaves();
    // With a record entered the page is not opened here.
    g_ResultsSaveState = g_RecordEntered ? 0 : 1;
    LoadPortraitBanks();
    BuildItems();
    BuildPrompt();
    ChooseOutcome();
    LoadResultsPose();
    BuildRewardText();
    for (int32_t i = 0; i < g_ResultsCount; ++i)
        g_ResultsEntries[i].bikeChoice = g_ResultsEntries[i].profile->bikeChoice;
    if (g_ResultsSaveState != 0)
        OpenResultsPage();
}

void OpenResultsPage()
{
    // Each item's action becomes the menu value and its display the picture; at most four are
    // copied.
    for (int32_t i = 0; i < g_ResultsItemCount && i < 4; ++i) {
        g_ResultsPageItems[i].value = g_ResultsItems[i].action;
        g_ResultsPageItems[i].picture = static_cast<uint32_t>(g_ResultsItems[i].display);
    }
    ResultsPage.items = g_ResultsPageItems;
    ResultsPage.count = std::clamp(g_ResultsItemCount, 0, 4);
    OpenMenuPage(&ResultsPage, 0);
}

void FreeResults()
{
    // Does nothing until g_ResultsClose is set, and clears it, so a repeated call does nothing.
    if (!g_ResultsClose)
        return;
    FreePortraitBanks();
    FreeResultsPose();
    g_ResultsCount = 0;
    g_ResultsClose = 0;
}
