// Conversion of console texels into the texture pixel layout.
//
// The source runs on across rows (rows are not padded). 4-bit texels are
// read high nibble first; the pointer moves to the next byte after each low
// nibble, and every row starts again with a high nibble, so after a row of
// odd width the next row begins with the nibble the row ended on. 16-bit
// texels are read with their first byte as the low byte.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of texel data a conversion of this texture reads; 0 when nothing is
// converted (format 3, or formats 0 and 1 under an unknown TLUT mode).
size_t TexelSourceBytes(uint32_t width, uint32_t height, uint32_t format, uint32_t size, uint32_t tlutMode);

// Converts width x height texels into `staging` (rows `pitch` texels apart).
// Returns the last texel converted, which fills the rest of the surface;
// when nothing is converted the texture's area is cleared to 0 (the colour
// key) and 0 is returned.
uint16_t ConvertTexels(const uint8_t* source, uint32_t width, uint32_t height, uint32_t format, uint32_t size,
                       uint32_t tlutMode, uint16_t* staging, uint32_t pitch);

// One texel of each kind, in the current texture pixel layout.
uint16_t ConvertGrey4(uint32_t nibble);
uint16_t ConvertGrey8(uint32_t index);
uint16_t ConvertIntensity16(uint16_t texel);
uint16_t ConvertRgba16(uint16_t texel);
