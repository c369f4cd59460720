// The on-screen message overlay: one-line prompts along the bottom of the
// front-end screens.
//
// Front-end code posts a message by text id or by text (a console address
// above 0x10000); the overlay keeps a queue of up to 16, shows the newest,
// fades it in, pages through its lines (a text's pages are its lines before
// its first empty line), scrolls a line wider than the screen like a marquee
// and fades older ones out. A message text whose first unit is 0x2525 is
// 8-bit text from the next unit on. "%" codes embed controller-button icons.
// The overlay is a front-end panel; posts while it is closed wait as one
// pending message.
#pragma once

#include <cstdint>

#include "frontend/panels.h"
#include "render/gbi_command.h"

struct ScreenMessage {
    uint32_t id;          // +0 text id (at most 0x10000) or text address
    uint32_t param;       // +4 the poster's tag
    int32_t pageCount;    // +8
    int32_t page;         // +12 -1 = not shown
    int32_t scrollWidth;  // +16 width of a scrolling line, else 0
    int32_t timer;        // +20 frames
    int32_t alpha;        // +24 0 to 255
    uint32_t closing;     // +28 1 = fading out to be removed
};
static_assert(sizeof(ScreenMessage) == 32);

inline constexpr uint32_t kScreenMessageSlots = 16;
inline constexpr uint32_t kButtonIconEntry = 114;
inline constexpr uint32_t kSmallIconEntry = 109;
inline constexpr uint32_t kPakReadyText = 150;
inline constexpr uint32_t kNoPakText = 152;
// The design screen's row where the shown line's letter cells begin: the
// line stands at y 222 and its 12-unit cells reach up to y 212.
inline constexpr int32_t kScreenMessageTop = 212;

extern const PanelDescriptor g_ScreenMessageModule;

void PostScreenMessage(uint32_t id, uint32_t param);
void DismissScreenMessages(uint32_t id, uint32_t param, uint32_t remove);
void RestartScreenMessages();

void InitScreenMessages();
void ExitScreenMessages();
void UpdateScreenMessages();
void DrawScreenMessages();

void ShowMessagePage(ScreenMessage* entry, int32_t page);
// Draws (or, with draw 0, only measures) the entry's shown line; gives its
// width and sets *scrolls when the line holds the always-scroll code.
int32_t DrawMessageBox(GbiCommand** dl, const ScreenMessage* entry, uint32_t draw, uint32_t level,
                       uint32_t* scrolls);

// The message text reader.
void BeginMessageText(uint32_t id);
uint16_t NextMessageChar();
uint32_t MessageLineLength();

// The queue, for the overlay's callers' checks: entry count and entries
// (oldest first).
uint32_t ScreenMessageCount();
const ScreenMessage* ScreenMessageAt(uint32_t index);
