// Menu pages: the static records the menu screen shows one at a time, the
// messages it sends them, and OpenMenuPage, the one way to change page.
//
// A page's handler decides what its items mean, what they show and which
// page comes next; the menu screen lays the items out, moves the cursors and
// reports what happened through the numbered messages below.
#pragma once

#include <cstdint>

#include "frontend/menu_pads.h"
#include "frontend/menu_ring.h"

struct MenuPage;

// handler(pads, page, message, arg, player): arg is a number or a pointer per
// message, player 0-3 or -1 for the whole page. 0 for unhandled messages.
using MenuPageHandler = uint32_t (*)(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                                     int32_t player);

struct MenuItem {
    int32_t value;     // what the item stands for, per page
    uint32_t picture;  // byte 0: wanted picture (signed), byte 1: the one built into the ring
};

inline constexpr int kMenuPagePlayers = 4;
inline constexpr int kMenuPageHandles = 6;

struct MenuPage {
    MenuPageHandler handler;
    uintptr_t title;       // text id of the banner, or a text pointer above 0x10000
    uint32_t pictureBank;  // packed entry of the item pictures
    MenuItem* items;
    int32_t count;  // items shown
    int32_t cursor[kMenuPagePlayers];
    // Owned while current: picture bank, ring list, ring vertices, rim list,
    // hub list, rim vertices; freed and zeroed when the page goes.
    uint16_t handles[kMenuPageHandles];
    int32_t ringVertexCount;
    int32_t rimVertexCount;
    int32_t ringSegments;
    MenuRing ring;  // built when the page becomes current, freed with it
};

enum MenuPageMessage : uint32_t {
    kPageCreate = 0,
    kPageDestroy = 1,
    kPageUpdate = 2,  // arg: 1 with input focus and no change pending
    kPageLabel = 3,   // result: label model entry, 0 when printed by the page
    kPageDraw = 4,
    kPageHubContent = 5,
    kPageHubOverlay = 6,
    kPagePreview = 7,
    kPageHelp = 8,
    kPageHubBack = 9,
    kPageRingEnd = 10,
    kPageBeforeHub = 11,
    kPageInput = 12,  // non-zero: the page took the pads
    kPageConfirm = 13,
    kPageBack = 14,
    kPageLayout = 15,   // arg: the MenuRingLayout about to be built
    kPageAnimate = 16,  // arg: the player's MenuRingMotion; non-zero: the page moved it
    kPageHubTint = 17,  // arg: the hub's tint word (0xAABBGGRR), which the page may change
    kPageBackdrop = 18,
    kPageRingSettings = 19,
    kPageIdle = 20,  // -1 no attract, 0 attract, 1 or 2 its variants
    kPageNoGlint = 21,
    kPagePerPlayer = 22,
    kPageItemDisabled = 24,
    kPageInputBlocked = 25,
    kPageNoScene = 26,
    kPageAfterRingMatrix = 27,
    kPageNoRing = 28,
    kPageOwnMoveSound = 29,
};

// Every page of the program.
extern MenuPage MainMenuPage, QuitPage, SeriesPage, SoloPage, MultiPage, SkillPage, OptionsPage,
    EffectsVolumePage, MusicVolumePage, SpeechVolumePage, TrackPage, ArenaPage, CoursePage, LanguagePage,
    BikeSelectPage, BikeSelectMorePage, TournamentRosterPage, TournamentBracketPage, TournamentResultsPage,
    ResultsPage, SaveQuestionPage, ContinueQuestionPage, NameEntryPage, CutScenePage;

// Set by the results screen when it sends the player to the track or arena
// page for a rematch: those pages then lead back to the results.
extern uint32_t g_MenuResultsReturn;

// What a page may ask of the backdrop (message 18): alpha, tilt, brightness.
struct MenuBackdropWish {
    int32_t level;
    float tilt;
    float brightness;
};

// Sends a message to a page's handler; 0 for a page without one.
uint32_t SendMenuPage(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player);

// Changes page: forward (back 0) or back (1). With the menu screen open the
// page becomes pending and the screen fades it in; otherwise the screen opens
// on it. A null page closes the running panel.
void OpenMenuPage(MenuPage* page, uint32_t back);

// A page's help line, centred under the hub (the printer state is the ring
// draw's).
void PrintHelpText(uintptr_t textId);
// Starts the wobbling item label; the caller prints the text and ends with
// EndText.
void BeginLabelText(float scale);
