// The results tables: the rows of the results page (finishing order, laps,
// points, wins, records), up to three pages of them, with background bars,
// column headings and the line under the table.
#pragma once

#include <cstdint>

// The row layout for a table of `rows` rows: scale and spacing.
struct ResultsRowLayout {
    float scale;
    int32_t spacing;
};
ResultsRowLayout ResultsLayoutFor(int32_t rows);
// The rows drawn for the current results (a single row shows as three except
// in the arena mode).
int32_t ResultsDrawnRows();
// The y of drawn row k of n at the spacing.
int32_t ResultsRowY(int32_t k, int32_t n, int32_t spacing);
// A row colour shaded by its place on the table.
uint32_t ShadeByPosition(uint32_t colour, int32_t x, int32_t y);
// The rider's best lap: the smallest positive of its seven lap times (the
// first on a tie), or -1.
int32_t BestLapOf(const int32_t* lapTimes);
// The size the rows are printed at, and how many pixels of the 320 x 240
// screen one unit of a table of `rows` rows covers.
int32_t ResultsRowTextSize();
float ResultsTableOnScreen(int32_t rows);
// Time and gap texts as the table prints them ("---" when missing).
void FormatTableTime(char* out, uint32_t size, int32_t ticks);
void FormatTableGap(char* out, uint32_t size, int32_t row, int32_t behind, int32_t time);
// A count in the text of its word, `one` for 1 and `more` for any other
// (the score in "points", the wins in "wins"), where that text puts it.
void FormatTableCount(uint16_t* out, uint32_t capacity, int32_t value, uint32_t one, uint32_t more);

void DrawResultsTable();
// The progress code or the qualifying points under the table.
void DrawResultsFootLine();
void DrawResultsPortraits();
void DrawResultsBars();
void DrawResultsHeadings();
void DrawResultsCharacter();

// How the character of the result is shown: whether at all (it appears once
// the menu screen has faded in and the page has turned most of the way), and
// its lights: a cool key light for a win or a neutral result, a red gloom
// with a white light from above for a loss, and a second light that
// brightens as the page turns towards its back.
struct ResultsCharacterLook {
    bool shown;
    uint8_t ambient[3];
    uint8_t key[3];
    float keyFrom[3];
    float turnLight;  // 0..1
};
ResultsCharacterLook ResultsCharacterLookFor(int32_t outcome, float turnAngle, int32_t menuFade, float phase);
