#include "host/text_boxes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/env_setting.h"

namespace host {
namespace {

std::vector<TextBox> g_Boxes;
std::vector<TextBox> g_Glyphs;

TextBox Union(const TextBox& a, const TextBox& b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Glyphs of one line: the same height at the same place, side by side or
// overlapping. Lines of one text touch at their cells' edges but stay apart.
bool SameLine(const TextBox& a, const TextBox& b)
{
    return std::abs(a.y0 - b.y0) <= 1 && std::abs(a.y1 - b.y1) <= 1 && a.x0 <= b.x1 && b.x0 <= a.x1;
}

}  // namespace

bool TextBoxesWanted()
{
    static const bool wanted = SwitchSetting("QUARNEL_TEST_TEXT_BOXES");
    return wanted;
}

void NoteTextBox(TextBox box, bool more)
{
    if (more && !g_Glyphs.empty())
        g_Glyphs.back() = Union(g_Glyphs.back(), box);
    else
        g_Glyphs.push_back(box);
    if (!g_Boxes.empty() && SameLine(g_Boxes.back(), box)) {
        g_Boxes.back() = Union(g_Boxes.back(), box);
        return;
    }
    g_Boxes.push_back(box);
}

std::vector<TextBox> TakeTextBoxes()
{
    std::vector<TextBox> boxes;
    boxes.swap(g_Boxes);
    return boxes;
}

std::vector<TextBox> TakeGlyphBoxes()
{
    std::vector<TextBox> glyphs;
    glyphs.swap(g_Glyphs);
    return glyphs;
}

}  // namespace host
