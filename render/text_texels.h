// The texels of the text's glyphs, named by the text printer's font: a
// triangle or rectangle drawn with a texture from this range is noted as text
// on the screen when the test hook asks for it (host/text_boxes.h).
#pragma once

#include <cstdint>

// Console address and size of the glyph bitmaps; 0 bytes forgets the range.
void SetTextTextureRange(uint32_t first, uint32_t bytes);
