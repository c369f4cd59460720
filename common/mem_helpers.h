// Byte copy, fill and compare with the console game's own semantics; every
// caller passes the destination first, then the source or value, then the
// count.
#pragma once

#include <cstdint>

// Copies n bytes; the ranges may overlap.
void MemMove(void* destination, const void* source, uint32_t n);
// Fills n bytes with value; returns destination.
void* MemSet(void* destination, uint8_t value, uint32_t n);
// Stores value count times as 32-bit words.
void MemFill32(void* destination, uint32_t value, uint32_t count);
// -1, 0 or 1 as the first differing byte of a is below or above b's (unsigned).
int32_t MemCompare(const void* a, const void* b, uint32_t n);
