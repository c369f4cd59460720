// Pieces of the ghost that its tests reach.
#pragma once

#include <cstdint>

// Negates the signed field of `width` bits at `shift` in a packed word (the
// mirror of a built-in ghost's motion and directions); the other bits stay.
uint32_t NegateField(uint32_t word, int shift, int width);
