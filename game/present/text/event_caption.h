// The event-start caption: before an event the front end shows, for 360
// retrace ticks, the track's picture over the screen, the track name (and
// for the normal tracks the course's subtitle) sliding in at the top left,
// and a panel by game mode: the record to beat, the players' names and
// scores, the series standings with the round icons, or a "vs." line.
//
// PrepareEventCaptionTexts copies the texts and unpacks the pictures once
// into a private arena above the main arena's end; DrawEventCaption draws one
// frame from the ticks since the caption began.
#pragma once

#include <cstdint>

inline constexpr uint32_t kCaptionArenaSize = 153600;
inline constexpr int kCaptionSlots = 40;
inline constexpr int kCaptionTracks = 19;
inline constexpr int32_t kCaptionTicks = 360;

enum CaptionSlot : int {
    kCaptionTrackName = 19,
    kCaptionSubtitle = 20,
    kCaptionPicture = 21,
    kCaptionRoundIcons = 22,
    kCaptionRecordLabel = 23,
    kCaptionHolderLabel = 24,
    kCaptionStandingOne = 26,
    kCaptionStandingTwo = 27,
    kCaptionStandings = 28,  // 28 to 36, by standing
    kCaptionRacer0Bike = 37,
    kCaptionRacer1Bike = 38,
    kCaptionRacer1Rider = 39,
};

// Console addresses of the caption's texts and pictures, by slot (0: none).
extern uint32_t* g_CaptionTexts;
// Mode 14: the timed captions' texts joined.
extern uint16_t* g_TimedCaptionText;

void PrepareEventCaptionTexts();
// The next size bytes of the caption arena (rounded up to 16), or null when
// the arena is full.
void* CaptionArenaAlloc(uint32_t size);
// A copy of a text in the caption arena (an empty text when the id has none).
uint16_t* CopyCaptionText(uint32_t id);
// 1 while the caption is shown, 0 from tick 360 on.
int32_t DrawEventCaption(int32_t tick);

// The fade level and title offset of a tick.
int32_t CaptionFade(int32_t tick);
int32_t CaptionTitleOffset(int32_t tick);
