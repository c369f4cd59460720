// The course records after a race: the best lap (first list, lower is
// better) and the score run's best score (second list, higher is better),
// stored at once with the holder's bike and name; the player then types the
// name kept with the record.
#pragma once

#include <cstdint>

#include "frontend/game_data.h"

extern RecordEntry g_PreviousRecord;   // the record that was to be beaten, as it was
extern uint16_t g_RecordTimeText[32];  // the new record as the name entry's title shows it

// The best lap of the race: marks the fastest lap's row and, with store set
// (time trial), keeps a player's lap that beats g_RecordToBeat.
void CheckLapRecord(int32_t store);
// The score run: keeps row 0's score when it beats the course's score record.
void InsertTrackRecord();

// Where the record's name goes, between EditPlayerName and its completion.
struct RecordNameEntry {
    ProfileRecord* profile;  // null while no entry is open
    char* recordName;
    const uint16_t* title;
    int32_t ownerBefore;  // the controller that drove the menus before
};
extern RecordNameEntry g_RecordNameEntry;

// Opens the name entry for a new record with the profile's name as its
// starting text; the profile's controller drives the menus meanwhile.
void EditPlayerName(ProfileRecord* profile, char* recordName, const uint16_t* title);
// The name entry's completion: an accepted name (a blank one becomes
// "Player" and the controller number) goes to the profile and the record;
// the menus go back to their controller, and when the entry has no page to
// return to (after a race) the results page opens.
void FinishPlayerName(int32_t accepted, const char* typed);
