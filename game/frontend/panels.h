// Front-end panels: the five-word table of a panel, overlay or background
// process, and the record of which ones are open.
#pragma once

#include <cstdint>

struct PanelDescriptor {
    void (*create)();
    void (*destroy)();
    void (*update)();
    void (*draw)();
    uint32_t period;  // frames between updates
};

inline constexpr int kOpenPanelLimit = 16;

// Opens a panel (runs its create hook); false when it is open already or no
// room is left.
bool OpenPanel(const PanelDescriptor* panel);
// Closes an open panel (runs its destroy hook).
void ClosePanel(const PanelDescriptor* panel);
bool IsPanelOpen(const PanelDescriptor* panel);
