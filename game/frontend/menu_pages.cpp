// The page records of every menu page.
#include "console/debug_print.h"
#include "frontend/bike_select.h"
#include "frontend/cut_scene.h"
#include "frontend/game_data.h"
#include "frontend/key_redefine_page.h"
#include "frontend/menu_page.h"
#include "frontend/menu_page_handlers.h"
#include "frontend/menu_screen.h"
#include "frontend/name_entry.h"
#include "frontend/results_pages.h"
#include "frontend/tournament_pages.h"

namespace {

// Each entry is {value, picture}: the value the page's handler is given and the picture from the
// page's bank that the item shows, listed in the items' order on the page.
MenuItem g_MainMenuItems[] = {{0, 2}, {1, 0}, {2, 3}, {3, 4}};
MenuItem g_QuitItems[] = {{0, 4}, {1, 2}};
// Values need not follow places: the first series item has value 12 and shows picture 5.
MenuItem g_SeriesItems[] = {{12, 5}, {6, 0}, {7, 1}, {8, 2}, {10, 3}, {9, 4}};
MenuItem g_SoloItems[] = {{1, 1}, {2, 2}, {0, 0}};
MenuItem g_MultiItems[] = {{3, 0}, {5, 2}, {11, 3}, {13, 4}};
MenuItem g_SkillItems[] = {{0, 0}, {1, 1}, {2, 2}};
MenuItem g_OptionsItems[] = {{0, 0}, {1, 10}, {2, 1}, {3, 11}, {4, 2}, {5, 3}, {6, 9}, {7, 4}, {8, 12}};

// Pages whose item values the handlers give: value and picture follow the
// item's place until then.
template <int N> struct Items {
    // The array sits in a struct so the constructor can fill it; the pages take the inner items
    // array.
    MenuItem items[N];
    Items()
    {
        // Item i gets value i and picture i, so places 0 to 4 of the bike-select list show
        // pictures 0 to 4.
        for (int i = 0; i < N; ++i)
            items[i] = {i, static_cast<uint32_t>(i)};
    }
};
// The three volume pages share one list.
Items<32> g_VolumeItems;
// Thirteen entries whose pictures are the even frames 0 to 24.
MenuItem g_TrackItems[] = {{0, 2},  {8, 8}, {2, 14}, {9, 16}, {3, 18},  {6, 4},  {11, 22},
                           {4, 10}, {1, 0}, {5, 12}, {7, 6},  {10, 20}, {12, 24}};
// Course items show pictures 1 to 6, one past their values.
MenuItem g_CourseItems[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}};
Items<6> g_ArenaItems;
// Its one item carries the language tag as its value, cast to the value's signed type.
MenuItem g_LanguageItems[] = {{static_cast<int32_t>(kEnglishLanguageTag), 0}};
Items<1> g_BracketItems, g_TournamentResultsItems, g_CutSceneItems;
Items<5> g_BikeSelectItems;
Items<14> g_BikeSelectMoreItems;
Items<4> g_RosterItems;
// Yes and no show the quit page's pictures of the same answers.
MenuItem g_SaveQuestionItems[] = {{0, 4}, {1, 2}};
MenuItem g_ContinueQuestionItems[] = {{0, 4}, {1, 2}};

// Builds a page record with only handler, title, picture bank, item list and count set; every
// other field is value-initialised to zero.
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

uint32_t g_MenuResultsReturn;

// Each count must equal the length of the list passed, as 4 for the main menu's four entries;
// nothing here checks it.
MenuPage MainMenuPage = Page(MainMenuPageHandler, 118, 128, g_MainMenuItems, 4);
MenuPage QuitPage = Page(QuitPageHandler, 110, 144, g_QuitItems, 2);
MenuPage SeriesPage = Page(SeriesPageHandler, 117, 174, g_SeriesItems, 6);
MenuPage SoloPage = Page(SoloPageHandler, 125, 147, g_SoloItems, 3);
MenuPage MultiPage = Page(MultiPageHandler, 120, 132, g_MultiItems, 4);
MenuPage SkillPage = Page(SkillPageHandler, 116, 124, g_SkillItems, 3);
MenuPage OptionsPage = Page(OptionsPageHandler, 122, 140, g_OptionsItems, 9);
// The three volume pages differ only in handler and title: they share bank 173 and one 32-entry
// list, so changing that list changes all three.
MenuPage EffectsVolumePage = Page(EffectsVolumePageHandler, 124, 173, g_VolumeItems.items, 32);
MenuPage MusicVolumePage = Page(MusicVolumePageHandler, 121, 173, g_VolumeItems.items, 32);
MenuPage SpeechVolumePage = Page(SpeechVolumePageHandler, 126, 173, g_VolumeItems.items, 32);
// The track page's pictures are the series' round icons (a sprite bank whose
// frames are picture records too), two for each track.
MenuPage TrackPage = Page(TrackPageHandler, 128, 171, g_TrackItems, 13);
MenuPage ArenaPage = Page(ArenaPageHandler, 108, 106, g_ArenaItems.items, 6);
MenuPage CoursePage = Page(CoursePageHandler, 129, 172, g_CourseItems, 6);
MenuPage LanguagePage = Page(LanguagePageHandler, 119, 127, g_LanguageItems, 1);
MenuPage BikeSelectPage = Page(BikeSelectHandler, 109, 110, g_BikeSelectItems.items, 5);
// This page takes KeyRedefinePage as its handler, with the 14-entry list.
MenuPage BikeSelectMorePage = Page(KeyRedefinePage, 112, 121, g_BikeSelectMoreItems.items, 14);
MenuPage TournamentRosterPage = Page(TournamentRosterHandler, 113, 120, g_RosterItems.items, 4);
MenuPage TournamentBracketPage = Page(TournamentBracketHandler, 114, 120, g_BracketItems.items, 1);
MenuPage TournamentResultsPage = Page(TournamentResultsHandler, 115, 120, g_TournamentResultsItems.items, 1);
// The results and name-entry pages have no item records: a null list with a count of 0.
MenuPage ResultsPage = Page(ResultsPageHandler, 123, 144, nullptr, 0);
MenuPage SaveQuestionPage = Page(SaveQuestionHandler, 111, 144, g_SaveQuestionItems, 2);
MenuPage ContinueQuestionPage = Page(ContinueQuestionHandler, 110, 144, g_ContinueQuestionItems, 2);
MenuPage NameEntryPage = Page(NameEntryHandler, 0, 115, nullptr, 0);
// Like the name-entry page it has title 0; its single item has value 0 and picture 0.
MenuPage CutScenePage = Page(CutSceneHandler, 0, 120, g_CutSceneItems.items, 1);
