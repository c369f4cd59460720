// Front-end panels: every screen, and a few background processes, is a
// five-word table of callbacks on a stack of at most eight entries that the
// front-end thread runs once per frame tick and draws once per frame. Panels
// are created on the first run after insertion, close over three drawn frames
// and are destroyed on the run after that. The screen fade is a panel too.
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

struct PanelDescriptor {
    void (*create)() = nullptr;
    void (*destroy)() = nullptr;
    void (*update)() = nullptr;
    void (*draw)() = nullptr;
    uint32_t period = 0;  // runs between updates
};

inline constexpr int kPanelStackSize = 8;
inline constexpr int32_t kNoPanel = -5;

// Position codes of InsertPanel and PanelAt (n >= 0 is an index).
inline constexpr int32_t kPanelBottom = -4;
inline constexpr int32_t kPanelRunningIndex = -3;
inline constexpr int32_t kPanelAboveRunning = -2;
inline constexpr int32_t kPanelTop = -1;

// Entry flags.
inline constexpr uint32_t kPanelFocus = 1;
inline constexpr uint32_t kPanelNeedsCreate = 2;
inline constexpr uint32_t kPanelClosing = 4;
inline constexpr uint32_t kPanelDestroyNow = 8;
// Opened with OpenPanel: ClosePanel destroys it at once.
inline constexpr uint32_t kPanelOverlay = 16;

struct PanelEntry {
    const PanelDescriptor* descriptor;
    uint32_t flags;
    int32_t counter;  // update ticks of a live panel, or the closing countdown
};

// Entry 0 is the bottom; entries are updated and drawn from the bottom up.
using PanelStack = PanelEntry[kPanelStackSize];
extern PanelStack g_PanelStack;
extern uint32_t g_PanelCount;
extern int32_t g_PanelRunning;
extern int32_t g_PanelFocus;

// Inserts an entry at a position code; bit 0 of options gives it the focus.
// False when the stack is full.
bool InsertPanel(const PanelDescriptor* descriptor, int32_t position, uint32_t options);
// Starts closing every entry with that descriptor (an overlay opened with
// OpenPanel is destroyed at once).
void ClosePanel(const PanelDescriptor* descriptor);
void FocusPanel(const PanelDescriptor* descriptor);
bool IsPanelOpen(const PanelDescriptor* descriptor);
uint32_t PanelCount();
const PanelDescriptor* PanelAt(int32_t position, uint32_t* flagsOut);
const PanelDescriptor* CurrentPanel();
const PanelDescriptor* FocusedPanel();
// True while the running callback belongs to the focused panel.
bool PanelHasFocus();
// One run of the stack; false once it is empty.
bool RunPanels();
void DrawPanels(bool clearIfNone);
void TickClosingPanels();
// Empties the stack without running any callback (a fresh start).
void ResetPanels();

// Opens an overlay at the top of the stack and creates it at once (the race's
// on-screen messages); false when it is open and live already or no room is
// left. A closing entry of the same overlay is destroyed first.
bool OpenPanel(const PanelDescriptor* panel);

// The screen fade.
extern const PanelDescriptor FadePanel;
void FadeToPanel(const PanelDescriptor* target, const PanelDescriptor* before);
void SetFadeParams(uint32_t a, uint32_t outStep, uint32_t b, uint32_t inStep, uint32_t colour);
void DrawFadeOverlay(int32_t alpha, int32_t red, int32_t green, int32_t blue);
// The fade panel's phase (0 darkening, 1 switching, 2 lightening) and level.
int32_t FadePhase();
int32_t FadeLevel();

// Set by the fade when it switches screens: the next front-end draw clears.
extern uint32_t g_FrontEndClearScreen;
