// The bike selection page: up to four players join, each picks one of the 26
// bikes and marks himself ready; when every joined player is ready the event
// starts. Each joined player owns a panel that glides to the split-screen
// arrangement the race will use.
#pragma once

#include <cstdint>

#include "frontend/game_data.h"
#include "frontend/menu_page.h"

inline constexpr int32_t kBikeChoices = 2 * kBikeModels;
inline constexpr int32_t kBikeRatings = 5;
inline constexpr int32_t kRatingColours = 32;  // per rating bar
inline constexpr int32_t kGlowEntries = 256;   // per rating's glow ramp

// The ten view values of a panel, in the order of the layout tables.
struct BikePanelView {
    float x, y, z;     // first point
    float turn;        // spin toward the panel's place, 0 = settled
    float x2, y2, z2;  // second point
    float scale;
    float scale2;
    float lift;
};

struct BikeSelectSlot {
    ProfileRecord* profile;  // null: the position has not joined
    uint32_t ready;
    uint32_t leaving;  // gliding away after backing out; cleared when small
    uint32_t zoomed;   // the close-up is on
    BikePanelView view;
    BikePanelView target;
    uint32_t flashTime;  // g_FrontEndTick of the last flash, 0 = none
    int32_t readyFade;
    int32_t panelFade;
    int32_t closeUpFade;
    int32_t shownBike;
    int32_t bikeFade;
};

struct BikeSelectState {
    BikeSelectSlot slots[kMenuPagePlayers];
    int32_t joined;
    int32_t initialCount;  // backing out keeps at least this many
    uint32_t severalPlayers;
    uint32_t stopLoader;
    uint32_t loadedAll;
    int32_t leftPage;  // the position that opened another page, -1 none
    float attractAngle[kMenuPagePlayers];
    float backdropAngle[kMenuPagePlayers];
    float manualTurn;
    uint32_t rosterEdit;                                    // choosing the bikes of the tournament roster
    float ratings[kBikeRatings];                            // position 0's bike, each 0..1
    uint16_t ratingPalette[kBikeRatings * kRatingColours];  // the bars' colours, built from the ratings
    uint16_t glowPalette[kBikeRatings][kGlowEntries];       // the bars as drawn, with the moving highlight
};

extern BikeSelectState g_BikeSelect;

// Ratings 0..9 of a model (0..12).
// The ratings' palette (RGBA 5-5-5-1): five bars of 32 colours, bar i
// filled from its start with ratings[i] * 31 + 0.25 colours of its gradient,
// the rest grey.
void BuildStatBarPalette(uint16_t* palette, const float ratings[kBikeRatings]);
// One rating's glow ramp (RGBA 5-5-5-1): its bar's 32 colours spread over
// the 256 entries, a highlight 48 entries wide at 4 * tick mod 384 - 64
// brightening each channel by 2 per entry in from its edges, and the whole
// ramp faded toward the bar's grey by the ready fade (0..255).
void BuildStatGlowPalette(uint16_t* ramp, const uint16_t* bar, uint32_t tick, int32_t readyFade);
const uint8_t* BikeModelRatings(int32_t model);
// 1 when bike b (0..25) may not be chosen now.
int32_t BikeLocked(int32_t bike);
// The bike a profile's saved choice opens on: itself, else its standard
// version, else bike 0.
int32_t OpeningBike(int32_t bike);
void JoinBikeSelectSlot(int32_t position, uint32_t initial);
void LayoutBikeSelectSlots(int32_t position, uint32_t initial);
// The layout entry of panel k (0-based, among the joined) for that many
// players under the two split-screen options.
BikePanelView BikePanelLayout(int32_t players, int32_t k, int32_t sideBySide, int32_t threeAlt);

uint32_t BikeSelectHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                           int32_t player);
