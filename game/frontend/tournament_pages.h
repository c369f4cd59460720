// The tournament's three menu pages: the roster (add and remove entrants,
// the setting, start), the bracket shown before each match, and the final
// results.
#pragma once

#include <cstdint>

#include "frontend/menu_page.h"
#include "frontend/tournament.h"

// Roster items.
inline constexpr int32_t kRosterAdd = 0, kRosterRemove = 1, kRosterSetting = 2, kRosterStart = 3;
// Entrants the tournament needs before it may start.
inline constexpr int32_t kTournamentMinimum = 3;

// Where each match of the bracket sits on the design screen, relative to the
// final, and the match the bracket view is centred on.
struct BracketLayout {
    int32_t entrants;
    float x[kTournamentEntrants];
    float y[kTournamentEntrants];
    int32_t chosen;
    float viewX, viewY;
};
extern BracketLayout g_Bracket;

// Lays out every match of a bracket of n entrants from the final backwards.
void LayoutBracket(int32_t n);
// 1 when roster item `item` can do nothing now (greyed).
uint32_t RosterItemGreyed(int32_t item);
// Completion of the name entry that names a new entrant.
void AddEntrantDone(int32_t accepted, void* context);
// The first entrant still in after the current match (after the final, the
// winner), or -1.
int32_t TournamentWinner();
// 1 when the final of the current bracket has been ridden.
bool TournamentDecided();
// The text a results line names the entrant met at a stage with, chosen by
// how that entrant lost (its rating, 1 narrowly to 4 by far or on a quit).
const uint16_t* StageLineFormat(const ProfileRecord& met);

uint32_t TournamentRosterHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                                 int32_t player);
uint32_t TournamentBracketHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                                  int32_t player);
uint32_t TournamentResultsHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                                  int32_t player);
