// The boxes a frame's text covers on the screen, for tests that check that
// every text of a screen can be read (QUARNEL_TEST_TEXT_BOXES=1).
//
// The renderer notes each drawn glyph in display pixels; a glyph of the
// same height beside or over the box noted just before it joins that box,
// so the glyphs of a line gather into the line's box while the lines of a
// text, whose cells touch, stay boxes of their own. The presenter says the boxes of each
// screenshot frame on standard error ("frame N text boxes: x0 y0 x1 y1; ...")
// and forgets them after every presented frame.
#pragma once

#include <vector>

namespace host {

struct TextBox {
    float x0, y0, x1, y1;
};

// Whether QUARNEL_TEST_TEXT_BOXES asks for the boxes (read once).
bool TextBoxesWanted();
void NoteTextBox(TextBox box);
// The boxes noted since the last call; empties the list.
std::vector<TextBox> TakeTextBoxes();

}  // namespace host
