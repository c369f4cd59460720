// The round tables of the series game modes 6 to 9.
#pragma once

#include <cstdint>

#include "frontend/game_data.h"

struct SeriesRound {
    int8_t track;              // +0 -1 (0xFF) ends the table
    uint8_t qualifyingPoints;  // +1 points a human must have after the round
    uint8_t pad[2];            // +2
    float pace;                // +4 the computer riders' pace
    uint8_t courses[3];        // +8 the course for skill levels 0, 1 and 2
    uint8_t pad2;              // +11
};
static_assert(sizeof(SeriesRound) == 12);

// The first row of a series mode's table; null for any other mode.
const SeriesRound* GetSeriesTable(int32_t mode);

// The text id naming a course of a track (and the packed entry of its built-in
// ghost); 0 for a track without courses.
int32_t TrackTextId(int32_t track, int32_t k);
