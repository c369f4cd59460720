// The boxes a frame's text covers on the screen, for tests that check that
// every text of a screen can be read (QUARNEL_TEST_TEXT_BOXES=1).
//
// The renderer notes each drawn glyph in display pixels; a glyph of the
// same height beside or over the box noted just before it joins that box,
// so the glyphs of a line gather into the line's box while the lines of a
// text, whose cells touch, stay boxes of their own. Each glyph's own box is
// kept too, so a test can look inside a single letter. The presenter says
// the boxes of each screenshot frame on standard error ("frame N text boxes:
// x0 y0 x1 y1; ..." and "frame N glyph boxes: ...") and forgets them after
// every presented frame.
#pragma once

#include <vector>

namespace host {

struct TextBox {
    float x0, y0, x1, y1;
};

// Whether QUARNEL_TEST_TEXT_BOXES asks for the boxes (read once).
bool TextBoxesWanted();
// A drawn glyph's box; `more` adds a further part of the glyph noted just
// before (a glyph quad's second triangle).
void NoteTextBox(TextBox box, bool more = false);
// The lines' boxes noted since the last call; empties the list.
std::vector<TextBox> TakeTextBoxes();
// The glyphs' boxes noted since the last call; empties the list.
std::vector<TextBox> TakeGlyphBoxes();

}  // namespace host
