// The knockout tournament's bracket: not stored, it follows from the number of
// entrants by a fixed numbering. Entrants are nodes 0..n-1; match m is node
// n + m and its two sides are nodes 2m and 2m + 1. The final is match n - 2.
#pragma once

#include <cstdint>

#include "frontend/game_data.h"

// One side of a match: every entrant under it and the match whose winner it
// is (-1 when the side is an entrant itself).
struct BracketSide {
    int32_t count;
    int32_t entrants[kTournamentEntrants];
    int32_t match;
};

struct TournamentMatch {
    BracketSide sides[2];
    int32_t level;  // stage level, 0 for the final's column upward
};

// Appends every entrant under node to list (count advanced) and gives the
// node's match index, or -1 for an entrant. Nodes outside the bracket of n
// entrants add nothing.
int32_t BracketCollect(int32_t n, int32_t node, int32_t* count, int32_t* list, int32_t* sideMatch);
// Both sides of match m among n entrants and its stage level; false (and
// empty sides) when m is not a match of that bracket.
bool TournamentPairing(int32_t n, int32_t m, TournamentMatch* out);
// Removes from the list every entrant that lost before match m, leaving the
// one still in on that side.
void FilterSide(int32_t* count, int32_t* list, int32_t m);
// The roster's entrant count held to the roster's size.
int32_t TournamentEntrantCount();
