/*
 * Holds the fixed round tables of the series modes and maps a track and a course to a text id.
 * Each table is a run of rows built by R and closed by kEnd, whose track of -1 marks the end. A
 * caller walks from GetSeriesTable's row until it meets that track.
 */
#include "frontend/series_tables.h"

namespace {

// Both pad fields are filled with zero, so every row is a whole 12-byte record.
constexpr SeriesRound R(int8_t track, uint8_t points, float pace, uint8_t c0, uint8_t c1, uint8_t c2)
{
    return {track, points, {0, 0}, pace, {c0, c1, c2}, 0};
}
constexpr SeriesRound kEnd = R(-1, 0, 1.0f, 0, 0, 0);

// Qualifying points rise row by row in every table. Modes 6 and 7 hold 4 and 8 rounds. Modes 8 and
// 9 visit all twelve tracks once each, in the same order, and differ only in points and courses.
constexpr SeriesRound kMode6[] = {R(0, 4, 0.8f, 0, 1, 2), R(9, 10, 0.85f, 0, 1, 2), R(11, 15, 0.85f, 0, 1, 2),
                                  R(5, 21, 0.9f, 0, 1, 2), kEnd};
constexpr SeriesRound kMode7[] = {
    R(0, 6, 0.9f, 1, 2, 2),   R(8, 11, 0.9f, 0, 1, 2),  R(9, 17, 0.95f, 1, 2, 2),
    R(3, 22, 0.95f, 0, 1, 2), R(11, 27, 1.0f, 1, 2, 2), R(4, 33, 1.0f, 0, 1, 2),
    R(5, 39, 1.0f, 1, 2, 2),  R(7, 47, 1.0f, 0, 1, 2),  kEnd};
constexpr SeriesRound kMode8[] = {R(0, 6, 1.0f, 2, 2, 2),
                                  R(8, 14, 1.0f, 1, 2, 2),
                                  R(2, 20, 1.0f, 0, 1, 2),
                                  R(9, 24, 1.0f, 2, 2, 2),
                                  R(3, 28, 1.0f, 1, 2, 2),
                                  R(6, 36, 1.0f, 0, 1, 2),
                                  R(11, 44, 1.0f, 2, 2, 2),
                                  R(4, 50, 1.0f, 1, 2, 2),
                                  R(1, 58, 1.0f, 0, 1, 2),
                                  R(5, 66, 1.0f, 2, 2, 2),
                                  R(7, 72, 1.0f, 1, 2, 2),
                                  R(10, 80, 1.0f, 0, 1, 2),
                                  kEnd};
constexpr SeriesRound kMode9[] = {R(0, 8, 1.0f, 3, 4, 5),
                                  R(8, 16, 1.0f, 3, 4, 5),
                                  R(2, 24, 1.0f, 3, 4, 5),
                                  R(9, 32, 1.0f, 3, 4, 5),
                                  R(3, 40, 1.0f, 3, 4, 5),
                                  R(6, 48, 1.0f, 3, 4, 5),
                                  R(11, 56, 1.0f, 3, 4, 5),
                                  R(4, 64, 1.0f, 3, 4, 5),
                                  R(1, 72, 1.0f, 3, 4, 5),
                                  R(5, 80, 1.0f, 3, 4, 5),
                                  R(7, 88, 1.0f, 3, 4, 5),
                                  R(10, 96, 1.0f, 3, 4, 5),
                                  kEnd};

}  // namespace

const SeriesRound* GetSeriesTable(int32_t mode)
{
    switch (mode) {
    case 6:
        return kMode6;
    case 7:
        return kMode7;
    case 8:
        return kMode8;
    case 9:
        return kMode9;
    default:
        return nullptr;
    }
}

int32_t TrackTextId(int32_t track, int32_t k)
{
    static constexpr int32_t kBase[12] = {181, 184, 199, 202, 205, 208, 187, 190, 193, 196, 211, 214};
    if (track < 0 || track >= 12)
        return 0;
    // The double modulo keeps a negative k within 0..2. For example, k = -1 gives ((-1 % 3) + 3) %
    // 3 = 2, so track 2 with k = -1 yields 199 + 2 = 201.
    return kBase[track] + ((k % 3) + 3) % 3;
}
