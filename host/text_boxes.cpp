#include "host/text_boxes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/env_setting.h"

namespace host {
namespace {

std::vector<TextBox> g_Boxes;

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

void NoteTextBox(TextBox box)
{
    if (!g_Boxes.empty() && SameLine(g_Boxes.back(), box)) {
        TextBox& last = g_Boxes.back();
        last = {std::min(last.x0, box.x0), std::min(last.y0, box.y0), std::max(last.x1, box.x1),
                std::max(last.y1, box.y1)};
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

}  // namespace host
