// Reads from the data image.
//
// The data image is window 1 of the console address space: every data file is
// loaded there once and the game names bytes of it by console address. Every
// read of the image goes through RomRead, which is where the console's
// cartridge transfer would be; it checks the whole range against the mapped
// image so that a bad address or length from a data file can never reach
// memory outside it.
#pragma once

#include <cstdint>

// Copies up to `length` bytes of the data image at `romAddress` to dst and
// returns how many it copied: fewer when the image ends first, 0 when the
// address is not in the image (0, the address a missing file leaves, included).
uint32_t RomRead(uint32_t romAddress, void* dst, uint32_t length);
