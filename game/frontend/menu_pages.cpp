// The page records of every menu page and, until their screens exist, the
// handlers that stand in for them.
#include "console/debug_print.h"
#include "frontend/bike_select.h"
#include "frontend/cut_scene.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/key_redefine_page.h"
#include "frontend/menu_page.h"
#include "frontend/menu_screen.h"
#include "frontend/name_entry.h"

namespace {

constexpr uint32_t kMainMenuHelp[] = {163, 183, 178, 205};

// stand-in: the page handlers of the main menu tree and of the screens that
// use pages replace these; until then a page shows its items and goes back
// to the main menu.
uint32_t StandInPageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t, int32_t)
{
    if (message == kPageBack && page != &MainMenuPage)
        OpenMenuPage(&MainMenuPage, 1);
    return 0;
}

// stand-in: the main menu's handler (label models, the cursor from the game
// mode, back to the cut-scene screen) replaces this; it shows the help
// lines and leads to its four pages.
uint32_t MainMenuStandInHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                                int32_t player)
{
    int32_t cursor = page->cursor[0];
    switch (message) {
    case kPageHelp: {
        uint32_t item = g_MenuScreen.pointerItem[player < 0 ? 0 : player];
        if (item < 4)
            PrintHelpText(kMainMenuHelp[item]);
        return 0;
    }
    case kPageConfirm: {
        MenuPage* const next[] = {&SeriesPage, &SoloPage, &OptionsPage, &QuitPage};
        if (cursor >= 0 && cursor < 4)
            OpenMenuPage(next[cursor], cursor == 3 ? 1 : 0);
        else
            DebugPrintf("main menu: no item %d\n", cursor);
        return 0;
    }
    default:
        return StandInPageHandler(pads, page, message, arg, player);
    }
}

// stand-in: until the solo, track and course pages have their handlers,
// their confirm leads on the way a time trial or race does: the mode starts,
// the track and course are taken from the cursor's item and the bike
// selection follows.
uint32_t ChoiceStandInHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                              int32_t player)
{
    if (message != kPageConfirm)
        return StandInPageHandler(pads, page, message, arg, player);
    const int32_t cursor = page->cursor[0];
    if (!page->items || cursor < 0 || cursor >= page->count)
        return 0;
    const int32_t value = page->items[cursor].value;
    if (page == &SoloPage) {
        StartGameMode(value);
    } else if (page == &TrackPage) {
        g_SelectedTrack = value;
        OpenMenuPage(&CoursePage, 0);
    } else {
        g_TrackVariant = value;
        OpenMenuPage(&BikeSelectPage, 0);
    }
    return 0;
}

MenuItem g_MainMenuItems[] = {{0, 2}, {1, 0}, {2, 3}, {3, 4}};
MenuItem g_QuitItems[] = {{0, 4}, {1, 2}};
MenuItem g_SeriesItems[] = {{12, 5}, {6, 0}, {7, 1}, {8, 2}, {10, 3}, {9, 4}};
MenuItem g_SoloItems[] = {{1, 1}, {2, 2}, {0, 0}};
MenuItem g_MultiItems[] = {{3, 0}, {5, 2}, {11, 3}, {13, 4}};
MenuItem g_SkillItems[] = {{0, 0}, {1, 1}, {2, 2}};
MenuItem g_OptionsItems[] = {{0, 0}, {1, 10}, {2, 1}, {3, 11}, {4, 2}, {5, 3}, {6, 9}, {7, 4}, {8, 12}};

// Pages whose item values the handlers give: value and picture follow the
// item's place until then.
template <int N> struct Items {
    MenuItem items[N];
    Items()
    {
        for (int i = 0; i < N; ++i)
            items[i] = {i, static_cast<uint32_t>(i)};
    }
};
Items<32> g_EffectsVolumeItems, g_MusicVolumeItems, g_SpeechVolumeItems;
Items<13> g_TrackItems;
Items<6> g_ArenaItems, g_CourseItems;
Items<1> g_LanguageItems, g_BracketItems, g_TournamentResultsItems, g_CutSceneItems;
Items<5> g_BikeSelectItems;
Items<14> g_BikeSelectMoreItems;
Items<4> g_RosterItems;
Items<2> g_SaveQuestionItems, g_ContinueQuestionItems;

constexpr MenuPageHandler kStandIn = StandInPageHandler;

constexpr MenuPage Page(MenuPageHandler handler, uintptr_t title, uint32_t bank, MenuItem* items,
                        int32_t count)
{
    MenuPage page{};
    page.handler = handler;
    page.title = title;
    page.pictureBank = bank;
    page.items = items;
    page.count = count;
    return page;
}

}  // namespace

MenuPage MainMenuPage = Page(MainMenuStandInHandler, 118, 128, g_MainMenuItems, 4);
MenuPage QuitPage = Page(kStandIn, 110, 144, g_QuitItems, 2);
MenuPage SeriesPage = Page(kStandIn, 117, 174, g_SeriesItems, 6);
MenuPage SoloPage = Page(ChoiceStandInHandler, 125, 147, g_SoloItems, 3);
MenuPage MultiPage = Page(kStandIn, 120, 132, g_MultiItems, 4);
MenuPage SkillPage = Page(kStandIn, 116, 124, g_SkillItems, 3);
MenuPage OptionsPage = Page(kStandIn, 122, 140, g_OptionsItems, 9);
MenuPage EffectsVolumePage = Page(kStandIn, 124, 173, g_EffectsVolumeItems.items, 32);
MenuPage MusicVolumePage = Page(kStandIn, 121, 173, g_MusicVolumeItems.items, 32);
MenuPage SpeechVolumePage = Page(kStandIn, 126, 173, g_SpeechVolumeItems.items, 32);
MenuPage TrackPage = Page(ChoiceStandInHandler, 128, 171, g_TrackItems.items, 13);
MenuPage ArenaPage = Page(kStandIn, 108, 106, g_ArenaItems.items, 6);
MenuPage CoursePage = Page(ChoiceStandInHandler, 129, 172, g_CourseItems.items, 6);
MenuPage LanguagePage = Page(kStandIn, 119, 127, g_LanguageItems.items, 1);
MenuPage BikeSelectPage = Page(BikeSelectHandler, 109, 110, g_BikeSelectItems.items, 5);
MenuPage BikeSelectMorePage = Page(KeyRedefineHandler, 112, 121, g_BikeSelectMoreItems.items, 14);
MenuPage TournamentRosterPage = Page(kStandIn, 113, 120, g_RosterItems.items, 4);
MenuPage TournamentBracketPage = Page(kStandIn, 114, 120, g_BracketItems.items, 1);
MenuPage TournamentResultsPage = Page(kStandIn, 115, 120, g_TournamentResultsItems.items, 1);
MenuPage ResultsPage = Page(kStandIn, 123, 144, nullptr, 0);
MenuPage SaveQuestionPage = Page(kStandIn, 111, 144, g_SaveQuestionItems.items, 2);
MenuPage ContinueQuestionPage = Page(kStandIn, 110, 144, g_ContinueQuestionItems.items, 2);
MenuPage NameEntryPage = Page(NameEntryHandler, 0, 115, nullptr, 0);
MenuPage CutScenePage = Page(kStandIn, 0, 120, g_CutSceneItems.items, 1);
