// Play-throughs that read the texts of the front end's screens and the pause
// overlay as a player would: each must lie on the screen, the hub's texts
// inside the menu screen's ring and the pause texts on their disc.
#include "tests/pc/playthrough.h"
#include "tests/pc/screen_texts.h"

namespace {

using screen_texts::ExpectHelpLineWhole;
using screen_texts::ExpectHubTextsInside;
using screen_texts::ExpectInsideTheDisc;
using screen_texts::ExpectOnScreen;

// The main menu, its quit page and back, then the solo page's time trial:
// the track, the course, the bike selection and its controls page.
TEST_F(playthrough, menu_texts)
{
    extraEnv_ = " QUARNEL_TEST_TEXT_BOXES=1";
    Play(1285,
         Keys({{600, "space"},
               {800, "left"},
               {900, "return"},
               {1100, "escape"},
               {1300, "right"},
               {1350, "right"},
               {1500, "return"},
               {1700, "return"},
               {1900, "return"},
               {2100, "return"},
               {2300, "space"}}),
         {380, 540, 940, 1040, 1140, 1280});
    ASSERT_GT(ExpectInOrder({"menu page 118", "menu page 110", "menu page 118", "menu page 125",
                             "menu page 128", "menu page 129", "menu page 109", "menu page 112"}),
              0);
    ExpectHubTextsInside(errors_, 380, "main menu");
    ExpectHubTextsInside(errors_, 540, "quit page");
    ExpectHubTextsInside(errors_, 940, "track page");
    ExpectHubTextsInside(errors_, 1040, "course page");
    ExpectOnScreen(errors_, 1140, "bike selection");
    ExpectOnScreen(errors_, 1280, "controls page");
    ExpectShotMatches(540, "playthrough_quit_page");
    ExpectShotMatches(1040, "playthrough_course_page");
}

// A time trial paused, then its quit question.
TEST_F(playthrough, pause_texts)
{
    extraEnv_ = " QUARNEL_TEST_TRIAL=1 QUARNEL_TEST_TEXT_BOXES=1";
    // The race reads its pause key once a frame: each key is held for six
    // passes.
    std::string script;
    for (const auto& [pass, key] : {std::pair{1400, "escape"}, {1500, "down"}, {1560, "return"}})
        script += "at " + std::to_string(pass) + " key " + key + " down\nat " + std::to_string(pass + 6) +
                  " key " + key + " up\n";
    Play(885, script, {760, 880});
    ExpectInsideTheDisc(errors_, 760, "pause menu");
    ExpectInsideTheDisc(errors_, 880, "pause menu's quit question");
    ExpectShotMatches(880, "playthrough_pause_quit");
}

// The help line at the foot of the results of a race, of the options'
// settings, of the controls page and of the name entry, read over the time
// each page shows it.
TEST_F(playthrough, help_lines_read_whole)
{
    pixelsUnread_ = true;
    struct Page {
        const char* screen;
        const char* reached;  // the log line of the page
        const char* env;
        int frames;
        std::vector<std::pair<int, const char*>> keys;
        std::vector<long> shots;
    } pages[] = {
        {"race results", "menu page 123", " QUARNEL_TEST_RACE=1", 2805, {}, {2400, 2600, 2800}},
        // The options' fourth item, a setting.
        {"options' settings",
         "menu page 122",
         "",
         695,
         {{300, "space"},
          {500, "right"},
          {540, "right"},
          {600, "return"},
          {760, "right"},
          {800, "right"},
          {840, "right"}},
         {440, 560, 690}},
        // The bike selection's controls page, on its first control.
        {"controls page",
         "menu page 112",
         "",
         995,
         ToTheControlsPage({{1400, "right"}, {1440, "right"}}),
         {800, 900, 990}},
        // From the bike selection's controls page, its first item.
        {"name entry",
         "name entry",
         "",
         995,
         ToTheControlsPage({{1340, "right"}, {1400, "return"}}),
         {800, 900, 990}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.screen);
        extraEnv_ = std::string(page.env) + " QUARNEL_TEST_TEXT_BOXES=1";
        Play(page.frames, Keys(page.keys), page.shots);
        ASSERT_NE(Said(page.reached), std::string::npos) << errors_;
        for (long frame : page.shots)
            ExpectHelpLineWhole(errors_, frame, page.screen);
    }
}

}  // namespace
