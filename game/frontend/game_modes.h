// Game-mode set-up: what each game mode the menus offer fills into the race
// settings of g_GameData, and the start of each following event of a
// series, duel run or tournament.
//
// Modes: 0 race, 1 time trial, 2 challenge, 3 and 4 multi-player races, 5
// arena, 6 to 9 the cups, 10 duels, 11 tournament, 12 resume the saved cup,
// 13 resume the saved tournament, 14 the demo race.
#pragma once

#include <cstdint>

inline constexpr int32_t kDuelRounds = 12;

// The words a set-up saves for the demo race to restore afterwards.
struct DemoRestore {
    int32_t gameMode;
    int32_t track;
    int32_t variant;
    int32_t skillLevel;
    int32_t raceOption;
};
extern DemoRestore g_DemoRestore;

void SetupGameMode(int32_t mode);
// A game mode chosen on the menus: the fade to its first page, then its
// set-up.
void StartGameMode(int32_t mode);
void AdvanceToNextEvent();
// 1 when another event follows in the current mode.
int32_t HasNextEvent();
// Port flags of the players who joined; rebuilds the racer slots.
void AssignHumanProfiles(int32_t p1, int32_t p2, int32_t p3, int32_t p4);
void SetupDuelRival();
// Whether a cup (6 to 9) or the duels (10) have an event after round.
bool HasNextEventOf(int32_t mode, int32_t round);
// Puts back what the set-up before the demo race saved.
void RestoreAfterDemo();
// The page where a placed-start race (mode 5) picks its ground: the arena
// page when an arena track has files in the data image; the image's file
// table has none for them, so the track page, whose built tracks then start
// from their placed-start records.
struct MenuPage* PlacedStartTrackPage();
// The track of a tournament match of the last setting for the pick `pick`:
// an arena when the arenas are built, else one of the built course tracks
// (0 to 11).
int32_t SpecialWorldTrack(uint32_t pick);

// A test hook for headless runs: laps (1 to 7) of one single race that the
// opening starts instead of the demonstration, 0 for none. Its first rider
// is the first player's profile, ridden by the computer (for the rest of the
// run), so the race ends by itself and its results, save and menus follow as
// after a player's race.
extern int32_t g_TestRaceLaps;
// The game mode of that race: 0 a single race, 1 a time trial (the first
// player alone, the laps recorded as the ghost), 2 a challenge (the first
// player alone among the targets), 6 the first cup (all its rounds, at the
// hook's laps each, without the bike selection).
extern int32_t g_TestRaceMode;
// The track of the test single race, time trial or challenge (0 the first,
// the default; set with the laps).
extern int32_t g_TestRaceTrack;
// A test hook: set when a model of a person rides the first player's bike
// in the test race instead of the computer (the PC program's keys).
extern int32_t g_TestHumanRides;
// Sets that race up and starts it; the hook is spent.
void SetupTestRace();
// Test hook of headless runs: the first main menu opens as the multi-player
// page (the way to the tournament).
extern int32_t g_TestMultiPage;
