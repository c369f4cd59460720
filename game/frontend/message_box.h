// The front end's message box: one text in a framed box over the screen, in
// the colour its opener gives. While it shows it holds the pads; a press of
// A, B, Z or START closes it and the pads go back to the screen beneath.
#pragma once

#include <cstdint>

#include "frontend/panels.h"

struct MessageBoxState {
    uintptr_t text;                // text id, or the address of a 16-bit text
    uint32_t colour;               // 0xRRGGBB
    int32_t level;                 // 0..255
    int32_t step;                  // +32 opening, -32 closing, 0 steady
    const PanelDescriptor* under;  // the panel the pads go back to
    uint32_t held;                 // set: no press closes it, only its opener
};
extern MessageBoxState g_MessageBox;
extern const PanelDescriptor MessageBoxPanel;

// Shows a text: colour red in bits 16-23 (0xFF0000 is red). A box already
// showing takes the new text.
void OpenMessageBox(uintptr_t text, uint32_t colour);
// Shows a text that stays fully shown, whatever is pressed, until
// CloseMessageBox; called again while it shows, it keeps it.
void HoldMessageBox(uintptr_t text, uint32_t colour);
// Fades the box out.
void CloseMessageBox();
