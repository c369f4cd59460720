// The controller-pak layer's request stack and its two dialogs: the question
// box that asks the player about a pak request, and the note manager that
// lists and deletes a pak's notes. This platform finds no pak, so nothing
// opens the dialogs; the save requests fill the stack's bottom entry.
#pragma once

#include <cstdint>

#include "frontend/item_list.h"
#include "frontend/panels.h"

// One request: its kind, nine argument words and the result (-1 pending).
// A question's words: controller port, three answer texts, two argument
// texts (text ids; 0 = none).
struct PakRequest {
    uint32_t kind;
    uint32_t args[9];
    int32_t result;
};
static_assert(sizeof(PakRequest) == 44);

inline constexpr int32_t kPakRequestSlots = 8;
inline constexpr uint32_t kPakNotesRequest = 11;
inline constexpr int32_t kPakNoteRows = 6;
inline constexpr int32_t kPakNotes = 16;

extern PakRequest g_PakRequests[kPakRequestSlots];
extern int32_t g_PakRequestTop;

// Pushes a request of kind 3 (one argument) or 4 (three arguments) above the
// top and makes it the top; false when the stack is full.
bool PushPakRequest3(uint32_t owner, uint32_t argument);
bool PushPakRequest4(uint32_t owner, uint32_t a, uint32_t b, uint32_t c);
// The top request, or null with none.
PakRequest* TopPakRequest();
// Pushes any request (the pak process's own questions); false when full.
bool PushPakRequest(const PakRequest& request);

struct PakDialogState {
    int32_t level;  // 0..255
    int32_t step;   // +32 (notes +16) opening, negative closing, 0 steady
    int32_t idle;   // runs since a button was last held
    int32_t ownerBefore;
    uint16_t sprites;  // handle of the dialog's sprite entry
    int32_t answer;    // -1 none yet
    int32_t scroll;    // the note manager's first row, 0..10
    ScreenItem items[kPakNoteRows + 3];
};
extern PakDialogState g_PakQuestion;
extern PakDialogState g_PakNotes;

// The box's height for its number of visible answers.
int32_t PakQuestionBoxHeight(int32_t answers);

extern const PanelDescriptor PakQuestionPanel;
extern const PanelDescriptor PakNotesPanel;
