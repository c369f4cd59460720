// Display lists that come with data (a model file, a resource bank) are
// checked once where they are loaded, so that the interpreter never follows
// an address that no load has checked.
//
// A data list lies in its block: every command of it, up to its G_ENDDL,
// inside the block; every address it names (a call, vertices, a matrix, a
// record, a palette, texels) either inside the block, as a plain address or
// one in the block's own segment, or in another segment, which only the game
// itself loads (the texture and reflection lists of a draw); a segment load
// in it may only point the block's own segment at the block. Calls are
// followed to the interpreter's nesting limit.
#pragma once

#include <cstdint>

#include "console/os/console_address.h"

struct DataListBlock {
    console::Addr base;  // the block's first byte
    uint32_t size;       // its bytes
    uint32_t segment;    // the segment its lists load with base (0 = none)
};

// True when the list at `list` (a plain address or one in the block's
// segment) keeps to the rules above.
bool CheckDataList(const DataListBlock& block, uint32_t list);
