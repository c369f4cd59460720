// The zoom caption: a text that flies toward the viewer over the current
// screen. Kind 104 (the bike selection's "press to join") repeats in two
// staggered passes until ended; other kinds fly once and close.
#pragma once

#include <cstdint>

#include "frontend/panels.h"

inline constexpr uint32_t kRepeatingCaption = 104;

struct ZoomCaptionState {
    uint32_t kind;  // the text id shown
    float t;
    float t2;
    int32_t alpha;  // 255 while showing; below, the caption fades out
    uint8_t first[3];
    uint8_t second[3];
};
extern ZoomCaptionState g_ZoomCaption;
extern const PanelDescriptor ZoomCaptionPanel;

// 1 without change when a caption is already open.
int32_t OpenZoomCaption(uint32_t kind, uint32_t focus, uint8_t red1, uint8_t green1, uint8_t blue1,
                        uint8_t red2, uint8_t green2, uint8_t blue2);
void EndZoomCaption();
void ZoomCaptionUpdate();
void ZoomCaptionDraw();
