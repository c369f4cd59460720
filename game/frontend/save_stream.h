// The save block's byte stream: big-endian writers and readers over a
// (cursor, count) pair.
//
// A writer without a buffer only counts, which is how the block's size is
// found; a writer that would pass its limit stores nothing more and says so.
// A reader never reads past what remains: a value that does not fit reads as
// 0 and consumes nothing, so a cut block ends in zeros rather than in a
// stray read.
#pragma once

#include <cstdint>

struct SaveWriter {
    uint8_t* cursor;  // null: count only
    uint32_t count;   // bytes written (or counted) so far
    uint32_t limit;   // bytes the buffer holds
    bool overflow;    // a value did not fit and was dropped
};

struct SaveReader {
    const uint8_t* cursor;
    uint32_t remaining;
};

void SavePutU8(SaveWriter* w, uint32_t value);
void SavePutU16(SaveWriter* w, uint32_t value);
void SavePutU32(SaveWriter* w, uint32_t value);
// Low byte first: the one field of the block stored that way.
void SavePutU32LE(SaveWriter* w, uint32_t value);
void SavePutBytes(SaveWriter* w, const void* bytes, uint32_t n);

// Signed 8-bit, widened: a stored 0xFF reads as -1.
int32_t SaveGetU8(SaveReader* r);
// Signed 16-bit, widened.
int32_t SaveGetU16(SaveReader* r);
uint32_t SaveGetU32(SaveReader* r);
float SaveGetF32LE(SaveReader* r);
// Copies n bytes, or zeros them when fewer remain.
void SaveGetBytes(SaveReader* r, void* bytes, uint32_t n);

inline int32_t ClampRange(int32_t low, int32_t value, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}
