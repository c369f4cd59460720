// Display-list banks and streamed pictures: packed entries turned into
// ready-to-run display lists.
//
// A bank is a table of words ended by 0, each the offset (low 24 bits) of a
// list inside the bank; every list starts with two commands, the second of
// which is rewritten to point segment 5 at the bank (the segment load
// 0xBC001406).
//
// A streamed picture is an LZHUF stream of big-endian counts (u16 commands,
// u16 vertices) and tokens: two-byte values of three 5-bit vertex indices,
// 0x80-0x9F a block of 1-32 vertices (s16 x, y, z, then red, green, blue),
// 0xC0 the end.
#pragma once

#include <cstdint>

// reading: the segment the bank's lists address it by is the one its segment
// load 0xBC001406 names, 5 (offset 0x14 of the segment table), as every other
// model relocated in place is; the same words call it segment 6.
inline constexpr uint32_t kDisplayListBankSegment = 5;

// Arena memory of the entry's unpacked size; null for a bad entry.
void* AllocPackedEntryBlock(uint32_t index);
// Unpacks the bank and relocates it; null (with a message) when the entry
// cannot be read, its table points outside it or a list leaves it.
void* LoadDisplayListBank(uint32_t index, void* buffer);
// Relocates a bank of size bytes already in memory; false (with a message
// naming the entry index) when its table points outside it or a list it
// names leaves it (render/display_list_check.h), and then nothing is changed.
bool RelocateDisplayListBank(void* bank, uint32_t size, uint32_t index);
// Decodes the picture at a data-image address. With a null buffer it
// allocates one from the handle heap and returns its handle; otherwise it
// decodes into buffer (of capacity bytes) and returns the byte size. 0 (with a
// message) for a damaged picture.
uint32_t LoadStreamedPicture(uint32_t dataAddress, void* buffer, uint32_t capacity = 0);
// The same over a host buffer, for tools and tests.
uint32_t DecodeStreamedPicture(const uint8_t* src, uint32_t length, void* buffer, uint32_t capacity);
