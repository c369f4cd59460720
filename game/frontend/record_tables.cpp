/*
 * Checks a finished race against the course record tables. When a record falls, it stores the new
 * record at once with the holder's bike and profile name, then opens name entry. CheckLapRecord
 * scans every row's lap times, and InsertTrackRecord compares row 0's score. Each one formats the
 * new value into g_RecordTimeText and calls EditPlayerName, which keeps the target in
 * g_RecordNameEntry and gives the menus to the player's controller. PlayerNameDone is name entry's
 * callback. It passes the profile's name buffer to FinishPlayerName, which clears the stash,
 * writes an accepted name, gives the menus back and, after a race, opens the results page.
 */
#include "frontend/record_tables.h"

#include <cstdio>
#include <cstring>

#include "frontend/game_data.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_screen.h"
#include "frontend/name_entry.h"
#include "frontend/race_results.h"
#include "present/text/text_strings.h"
#include "race/bike_record.h"

RecordEntry g_PreviousRecord;
uint16_t g_RecordTimeText[32];
RecordNameEntry g_RecordNameEntry;

namespace {

constexpr uint32_t kLapRecordTitle = 206, kScoreRecordTitle = 207;
constexpr uint32_t kRecordNameLength = 8;

// The record of the selected track and course, or null when the selection
// lies outside the tables.
RecordEntry* SelectedRecord(bool scoreList)
{
    // mended: a selection outside the tables stores nothing rather than
    // writing past them.
    if (g_SelectedTrack < 0 || g_SelectedTrack >= kRecordTracks || g_TrackVariant < 0 ||
        g_TrackVariant >= kCoursesPerTrack)
        return nullptr;
    TrackRecords& track = g_GameData.trackRecords[g_SelectedTrack];
    return scoreList ? &track.scoreRecords[g_TrackVariant] : &track.lapRecords[g_TrackVariant];
}

void StoreRecord(RecordEntry* record, uint32_t value, const ProfileRecord* profile)
{
    record->time = value;
    record->character = static_cast<uint8_t>(profile->bikeChoice);
    std::memset(record->name, 0, sizeof(record->name));
    size_t n = strnlen(profile->name, sizeof(profile->name));
    // At most one byte less than the field is copied, so the zero fill above always leaves a
    // terminator.
    std::memcpy(record->name, profile->name, n < sizeof(record->name) - 1 ? n : sizeof(record->name) - 1);
}

void PlayerNameDone(int32_t accepted, void* context)
{
    const auto* profile = static_cast<const ProfileRecord*>(context);
    FinishPlayerName(accepted, profile != nullptr ? profile->name : nullptr);
}

}  // namespace

void EditPlayerName(ProfileRecord* profile, char* recordName, const uint16_t* title)
{
    // The current pad owner is kept here before it is replaced, so FinishPlayerName can give the
    // menus back to it.
    g_RecordNameEntry = RecordNameEntry{profile, recordName, title, g_MenuPadOwner};
    // The player who set the record types its name.
    g_MenuPadOwner = profile->controllerPort;
    OpenNameEntry(g_GameMode == 2 ? kScoreRecordTitle : kLapRecordTitle, kRecordNameLength, profile->name,
                  profile, PlayerNameDone, title);
}

void FinishPlayerName(int32_t accepted, const char* typed)
{
    // The stash is copied and then cleared first, so the entry reads as closed while the rest of
    // this function runs.
    RecordNameEntry entry = g_RecordNameEntry;
    g_RecordNameEntry = RecordNameEntry{};
    if (entry.profile != nullptr && accepted) {
        // Nine bytes hold up to eight typed characters, since strnlen caps the copy at 8, plus a
        // terminator.
        char name[9] = {};
        if (typed != nullptr)
            std::memcpy(name, typed, strnlen(typed, 8));
        bool blank = true;
        for (char c : name)
            blank = blank && (c == 0 || c == ' ');
        if (blank) {
            // The default number is the controller port plus one (1 to 4). A tournament entrant
            // takes its slot instead, so entrants[2] becomes "Player3".
            int32_t number = (entry.profile->controllerPort & 3) + 1;
            for (int32_t k = 0; k < kTournamentEntrants; ++k)
                if (entry.profile == &g_GameData.tournament.entrants[k])
                    number = k + 1;
            char numbered[24];
            std::snprintf(numbered, sizeof(numbered), "Player%d", number);
            // The first eight characters, zero-filled after a shorter text.
            const size_t length = strnlen(numbered, 8);
            std::memcpy(name, numbered, length);
            std::memset(name + length, 0, 8 - length);
        }
        std::memcpy(entry.profile->name, name, sizeof(name));
        entry.profile->wordA = 1;  // named
        if (entry.recordName != nullptr) {
            std::memset(entry.recordName, 0, sizeof(RecordEntry::name));
            std::memcpy(entry.recordName, name, sizeof(name));
        }
        g_UnsavedChanges = 1;
    }
    // The owner is given back only when an entry was open, because a cleared stash holds an owner
    // of 0.
    if (entry.profile != nullptr)
        g_MenuPadOwner = entry.ownerBefore;
    // After a race the entry is the screen's first page: nothing to go back to.
    if (g_MenuScreen.history[0] == nullptr)
        OpenResultsPage();
}

void CheckLapRecord(int32_t store)
{
    // This is kept even when cheats skip the check, so g_PreviousRecord always shows the record
    // that was in force.
    g_PreviousRecord = g_RecordToBeat;
    if (g_CheatFlags != 0)
        return;
    const ResultsEntry* playerRow = nullptr;
    int32_t playerLap = 0;
    ResultsEntry* fastestRow = nullptr;
    int32_t fastestLap = 0;
    int32_t fastestIndex = -1;
    for (int32_t i = 0; i < g_ResultsCount; ++i) {
        ResultsEntry* row = &g_ResultsEntries[i];
        // A row has up to seven laps. The first time of 0 or less ends that row's laps.
        for (int32_t lap = 0; lap < 7; ++lap) {
            int32_t t = row->bike->lapTimes[lap];
            if (t <= 0)
                break;
            // Only rows whose profile has wordB set compete for the player's lap, while every row
            // competes for the fastest lap. The strict comparison lets a tie keep the earlier row
            // and lap.
            if (row->profile->wordB != 0 && (playerRow == nullptr || t < playerLap)) {
                playerRow = row;
                playerLap = t;
            }
            if (fastestRow == nullptr || t < fastestLap) {
                fastestRow = row;
                fastestLap = t;
                fastestIndex = lap;
            }
        }
    }
    // quirk: record times are kept unsigned, so a damaged record above any
    // lap is beaten by every lap, never the other way round.
    if (playerRow != nullptr && store == 1 && playerRow->profile->bikeChoice >= 0 &&
        playerRow->profile->bikeChoice < 13 && static_cast<uint32_t>(playerLap) < g_RecordToBeat.time) {
        RecordEntry* record = SelectedRecord(false);
        if (record != nullptr) {
            // This gives a writable pointer to the same row as playerRow.
            ResultsEntry* row = &g_ResultsEntries[playerRow - g_ResultsEntries];
            // Mode 9 gives no bonus point for the record.
            if (g_GameMode != 9)
                row->points += 1;
            StoreRecord(record, static_cast<uint32_t>(playerLap), row->profile);
            FormatRaceTime16(g_RecordTimeText, 32, playerLap);
            EditPlayerName(row->profile, record->name, g_RecordTimeText);
            g_RecordEntered = 1;
        }
    }
    if (fastestRow != nullptr)
        fastestRow->fastestLap = fastestIndex;
}

void InsertTrackRecord()
{
    RecordEntry* record = SelectedRecord(true);
    if (record == nullptr)
        return;
    g_PreviousRecord = *record;
    ResultsEntry& row = g_ResultsEntries[0];
    int32_t score = row.bike->raceScore;
    // mended: the stored score is unsigned; a race score of 0 or less never
    // beats it instead of comparing as a huge number.
    if (g_CheatFlags == 0 && score > 0 && record->time < static_cast<uint32_t>(score) &&
        g_RacerProfiles[0]->bikeChoice < 10) {
        StoreRecord(record, static_cast<uint32_t>(score), row.profile);
        SprintfText16(g_RecordTimeText, 32, "%d", score);
        EditPlayerName(row.profile, record->name, g_RecordTimeText);
        g_RecordEntered = 1;
    }
}
