// Play-throughs that walk the pages a player opens, as a player would, and
// read where each text lies, at 320 x 240 and at 640 x 480: every text on
// the screen and clear of every other, the hub's texts inside the ring and
// the texts beside it clear of the ring. The results of the race modes, the
// cup standings and the closing scene are read by their own play-throughs.
// A walk through every item of every page shows no text the data left as a
// placeholder.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/pc/playthrough.h"
#include "tests/pc/screen_texts.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/game_texts.h"
#include "tools/testdata/text_bank.h"

namespace {

using screen_texts::ExpectApart;
using screen_texts::ExpectApartBesideTheRing;
using screen_texts::ExpectClearOfTheRing;
using screen_texts::ExpectHubTextsInside;
using screen_texts::ExpectInsideTheDisc;
using screen_texts::ExpectOnScreen;

enum class Layout {
    kRing,  // the menu screen's ring at rest: a hub and texts beside it
    kHub,   // the same ring whose items carry texts of their own
    kFree,  // a page of its own layout
    kDisc,  // the pause overlay's disc
};

struct PageShot {
    long frame;
    const char* page;
    Layout layout;
};

void ExpectPageTexts(const std::string& errors, const PageShot& shot, float scale)
{
    ExpectOnScreen(errors, shot.frame, shot.page, scale);
    if (shot.layout == Layout::kRing || shot.layout == Layout::kHub) {
        ExpectHubTextsInside(errors, shot.frame, shot.page, scale);
        ExpectApartBesideTheRing(errors, shot.frame, shot.page, scale);
    } else {
        ExpectApart(errors, shot.frame, shot.page, scale);
    }
    if (shot.layout == Layout::kRing)
        ExpectClearOfTheRing(errors, shot.frame, shot.page, scale);
    if (shot.layout == Layout::kDisc)
        ExpectInsideTheDisc(errors, shot.frame, shot.page, scale);
}

// The window's size for a width of 320 or 640.
std::string WindowArgs(int width)
{
    return "-w" + std::to_string(width) + " -h" + std::to_string(width * 3 / 4);
}

std::vector<long> Frames(const std::vector<PageShot>& shots)
{
    std::vector<long> frames;
    for (const PageShot& shot : shots)
        frames.push_back(shot.frame);
    return frames;
}

void ExpectPagesTexts(const std::string& errors, const std::vector<PageShot>& shots, int width)
{
    for (const PageShot& shot : shots)
        ExpectPageTexts(errors, shot, width / 320.0f);
}

// From the title through every page of the main menu: the series and its
// skill page, the solo page, the options and their three volume pages, the
// quit page, then a time trial's track, course, bike selection, controls
// page and the rider's name entry.
std::string MenuScript()
{
    const std::vector<std::pair<int, const char*>> keys = {
        {600, "space"},   {800, "return"},  {1000, "return"}, {1200, "escape"}, {1400, "escape"},
        {1600, "right"},  {1700, "return"}, {1900, "escape"}, {2100, "right"},  {2200, "return"},
        {2400, "return"}, {2600, "escape"}, {2800, "right"},  {2900, "return"}, {3100, "escape"},
        {3300, "right"},  {3400, "return"}, {3600, "escape"}, {3800, "escape"}, {4000, "left"},
        {4100, "left"},   {4200, "left"},   {4300, "return"}, {4500, "escape"}, {4700, "right"},
        {4800, "right"},  {4900, "return"}, {5100, "return"}, {5300, "return"}, {5500, "return"},
        {5700, "space"},  {5900, "right"},  {6100, "return"}};
    std::string script;
    for (const auto& [pass, key] : keys)
        script += "at " + std::to_string(pass) + " key " + key + " down\nat " + std::to_string(pass + 2) +
                  " key " + key + " up\n";
    return script;
}

const std::vector<PageShot> kMenuShots = {
    {411, "main menu", Layout::kRing},           {511, "series page", Layout::kRing},
    {611, "skill page", Layout::kRing},          {961, "solo page", Layout::kRing},
    {1211, "options page", Layout::kRing},       {1311, "effects volume page", Layout::kRing},
    {1561, "speech volume page", Layout::kRing}, {1811, "music volume page", Layout::kRing},
    {2261, "quit page", Layout::kRing},          {2561, "solo page again", Layout::kRing},
    {2661, "track page", Layout::kHub},          {2761, "course page", Layout::kRing},
    {2861, "bike selection", Layout::kFree},     {2961, "controls page", Layout::kFree},
    {3200, "name entry", Layout::kFree}};

const std::vector<std::string> kMenuPages = {
    "menu page 118", "menu page 117", "menu page 116", "menu page 125", "menu page 122",
    "menu page 124", "menu page 126", "menu page 121", "menu page 110", "menu page 125",
    "menu page 128", "menu page 129", "menu page 109", "menu page 112", "name entry 208"};

// A soak of the main menu's pages: from the main menu, the series and skill
// pages, the solo, track and course pages, the options with each volume
// page, and the quit page are opened and left, round after round, the keys
// a second apart; then the walk goes on as the page walk above ends, through
// the options, the quit page, the bike selection and the controls to the
// name entry. Every page must load its pictures, and the
// handle heap's high-water mark (the most in use while a round's pages come
// and go) must stay the same from the second round on.
TEST_F(playthrough, menu_pages_soak)
{
    const std::vector<const char*> round = {
        "return", "return", "escape", "escape",                                // series, skill
        "right",  "return", "return", "return", "escape", "escape", "escape",  // solo, track, course
        "right",  "return", "return", "escape", "right",  "return", "escape",  // options, effects, speech
        "right",  "return", "escape", "left",   "left",   "escape",            // music
        "right",  "return", "escape", "right"};                                // quit
    constexpr int kRounds = 20;
    constexpr int kPagesOpened = 20;  // the pages a round opens, back to the main menu
    std::vector<std::pair<int, const char*>> keys = {{600, "space"}};
    int pass = 900;
    for (int r = 0; r < kRounds; ++r)
        for (const char* key : round) {
            keys.push_back({pass, key});
            pass += 100;
        }
    for (const char* key :
         {"right",  "right", "return", "return", "escape", "escape", "left",   "left",  "left",  "return",
          "escape", "right", "right",  "return", "return", "return", "return", "space", "right", "return"}) {
        keys.push_back({pass, key});
        pass += 200;
    }
    pixelsUnread_ = true;
    Play(pass / 2 + 200, Keys(keys));
    EXPECT_EQ(Count("no picture bank"), 0) << Screens();
    EXPECT_EQ(Count("more than a ring holds"), 0) << Screens();
    ASSERT_GT(ExpectInOrder({"menu page 109", "menu page 112", "name entry 208"}), 0);

    // The heap after each page built its ring, from the first round's series
    // page on (the title and the main menu come before).
    struct Heap {
        unsigned used, largest;
    };
    std::vector<Heap> heap;
    for (const LogLine& line : log_) {
        Heap h{};
        if (std::sscanf(line.text.c_str(), "menu heap: %u bytes in use, largest free block %u", &h.used,
                        &h.largest) == 2)
            heap.push_back(h);
    }
    ASSERT_GE(heap.size(), 2u + kRounds * kPagesOpened + 5) << Screens();
    std::vector<unsigned> highWater;
    for (int r = 0; r < kRounds; ++r) {
        unsigned most = 0;
        for (int i = 0; i < kPagesOpened; ++i)
            most = std::max(most, heap[2 + static_cast<size_t>(r * kPagesOpened + i)].used);
        highWater.push_back(most);
    }
    for (int r = 2; r < kRounds; ++r)
        EXPECT_EQ(highWater[static_cast<size_t>(r)], highWater[1]) << "round " << r + 1;
}

// A time trial through its test hook: paused after the first lap, its quit
// question, the record's name entry, the results and the save question.
std::string TrialScript()
{
    std::string script;
    for (const auto& [pass, key] : std::vector<std::pair<int, const char*>>{
             {3350, "escape"}, {3370, "down"}, {3390, "return"}, {3410, "up"}, {3430, "return"}})
        script += "at " + std::to_string(pass) + " key " + key + " down\nat " + std::to_string(pass + 4) +
                  " key " + key + " up\n";
    for (const auto& [pass, key] :
         std::vector<std::pair<int, const char*>>{{3610, "return"}, {3810, "right"}, {3870, "return"}})
        script += "at " + std::to_string(pass) + " key " + key + " down\nat " + std::to_string(pass + 2) +
                  " key " + key + " up\n";
    return script;
}

const std::vector<PageShot> kTrialShots = {{1685, "pause menu", Layout::kDisc},
                                           {1715, "pause menu's quit question", Layout::kDisc},
                                           {1795, "record's name entry", Layout::kFree},
                                           {1895, "time trial results", Layout::kFree},
                                           {1995, "save question", Layout::kRing}};

const std::vector<std::string> kTrialPages = {"name entry 206", "menu page 123", "menu page 111"};

TEST_F(playthrough, page_texts_menus)
{
    pixelsUnread_ = true;
    for (int width : {320, 640}) {
        gameArgs_ = WindowArgs(width);
        extraEnv_ = " QUARNEL_TEST_TEXT_BOXES=1";
        Play(static_cast<int>(kMenuShots.back().frame + 1), MenuScript(), Frames(kMenuShots));
        ASSERT_GT(ExpectInOrder(kMenuPages), 0) << width;
        EXPECT_EQ(Count("no picture bank"), 0) << width << "\n" << Screens();
        ExpectPagesTexts(errors_, kMenuShots, width);
    }
}

// The name entry at the walk's end at 640 x 480: the cursor after "Player1",
// black at an alpha that swings with the front end's tick, blinks over the
// hub: in some frames dark against the hub just above it, in others nearly
// gone. Its underscore lies in window rows 260 and 261 from x 318 to 323,
// the hub in rows 256 and 257 above it.
TEST_F(playthrough, name_entry_cursor_blinks)
{
    gameArgs_ = WindowArgs(640);
    extraEnv_ = " QUARNEL_TEST_PIXELS_FROM=3170";
    Play(3297, MenuScript(), FramesFrom(3200, 3296));
    const long opened = ExpectInOrder(kMenuPages);
    ASSERT_GT(opened, 0);
    ASSERT_LT(opened, 3200) << Screens();
    int dark = 0, gone = 0;
    for (long frame = 3200; frame <= 3296; ++frame) {
        const golden::Picture p = ShotPicture(ShotPath(frame));
        ASSERT_FALSE(p.rgb.empty());
        int cursor = 0, hub = 0;
        for (int x = 318; x < 324; ++x)
            for (int k = 0; k < 2; ++k) {
                cursor += PixelLuma(p, x, 260 + k);
                hub += PixelLuma(p, x, 256 + k);
            }
        ASSERT_GT(hub, 12 * 40) << "frame " << frame << ": no hub behind the cursor";
        dark += 4 * cursor < hub;
        gone += 4 * cursor > 3 * hub;
    }
    EXPECT_GT(dark, 10) << "the cursor is never dark against the hub";
    EXPECT_GT(gone, 10) << "the cursor never fades (" << dark << " frames dark)";
}

TEST_F(playthrough, page_texts_time_trial)
{
    pixelsUnread_ = true;
    for (int width : {320, 640}) {
        gameArgs_ = WindowArgs(width);
        extraEnv_ = " QUARNEL_TEST_TRIAL=1 QUARNEL_TEST_TEXT_BOXES=1";
        Play(static_cast<int>(kTrialShots.back().frame + 1), TrialScript(), Frames(kTrialShots));
        ASSERT_GT(ExpectInOrder(kTrialPages), 0) << width;
        ExpectPagesTexts(errors_, kTrialShots, width);
    }
}

// The text boxes said for every shot frame of a run (none for a frame that
// drew no text).
std::map<long, std::vector<screen_texts::Box>> TextBoxesByFrame(const std::string& errors)
{
    std::map<long, std::vector<screen_texts::Box>> boxes;
    std::istringstream in(errors);
    std::string line;
    while (std::getline(in, line)) {
        long frame = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "frame %ld text boxes:%n", &frame, &used) != 1 || used == 0)
            continue;
        std::istringstream list(line.substr(static_cast<size_t>(used)));
        screen_texts::Box b{};
        char semicolon = 0;
        std::vector<screen_texts::Box>& of = boxes[frame];
        while (list >> b.x0 >> b.y0 >> b.x1 >> b.y1 >> semicolon)
            of.push_back(b);
    }
    return boxes;
}

// Lines at the screen's foot (the help line's row) that lie over each other:
// the letters of one line meet, by a pixel at most, while two lines drawn
// on the same row cross each other's letters.
int FootLinesCrossing(const std::vector<screen_texts::Box>& boxes)
{
    int crossing = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const screen_texts::Box &a = boxes[i], &b = boxes[j];
            if (a.y0 < 200 || b.y0 < 200)
                continue;
            const float across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            const float down = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            crossing += across > 2 && down > 4 ? 1 : 0;
        }
    return crossing;
}

// Every help line reads through every change of page and of line: no two
// lines at the foot at any frame of the page walk, of a cup's final
// standings going over to its closing scene, and of a time trial's results
// going over to the next trial; and on a black screen no text stands (the
// letters a page keeps on it are as dark as the screen).
#define HELP_LINES_ONE_AT_A_TIME_NEVER_ON_BLACK(name, ride)                                                  \
    TEST_F(playthrough, help_lines_one_at_a_time_never_on_black_##name)                                      \
    {                                                                                                        \
        struct Run {                                                                                         \
            const char* name;                                                                                \
            const char* env;                                                                                 \
            std::string script;                                                                              \
            bool cupSave;                                                                                    \
            long from, to; /* the frames read */                                                             \
            std::vector<std::string> steps;                                                                  \
        };                                                                                                   \
        const Run runs[] = {                                                                                 \
            {"the page walk", "", MenuScript(), false, 300, 3219, kMenuPages},                               \
            {"a cup's final standings to its closing scene",                                                 \
             " QUARNEL_TEST_CUP=1 QUARNEL_TEST_PIXELS_FROM=7900",                                            \
             ReturnEvery400Passes(16200),                                                                    \
             true,                                                                                           \
             7980,                                                                                           \
             8060,                                                                                           \
             {"results turn to page 2", "cut-scene 6", "menu page 0"}},                                      \
            {"a time trial's results to the next trial",                                                     \
             " QUARNEL_TEST_TRIAL=1 QUARNEL_TEST_PIXELS_FROM=1900",                                          \
             QuitFromPause(3350) + Keys({{3610, "return"}, {3760, "return"}, {3910, "return"}}),             \
             false,                                                                                          \
             1960,                                                                                           \
             2020,                                                                                           \
             {"menu page 123", "saved data..", "Requesting tcache flush"}},                                  \
        };                                                                                                   \
        /* A black frame, and the mean brightness over a text's box (its letters' */                         \
        /* light spread over the box) above which the text still reads. */                                   \
        constexpr double kBlack = 5.0;                                                                       \
        constexpr double kDarkLetters = 24.0;                                                                \
        {                                                                                                    \
            const Run& run = runs[ride];                                                                     \
            SCOPED_TRACE(run.name);                                                                          \
            ASSERT_NO_FATAL_FAILURE(StartFromSaveWithBike(run.cupSave ? 5 : -1));                            \
            extraEnv_ = std::string(run.env) + " QUARNEL_TEST_TEXT_BOXES=1";                                 \
            Play(static_cast<int>(run.to + 1), run.script, FramesFrom(run.from, run.to));                    \
            const long last = ExpectInOrder(run.steps);                                                      \
            ASSERT_GT(last, run.from) << Screens();                                                          \
            ASSERT_LT(last, run.to) << Screens();                                                            \
            const auto boxes = TextBoxesByFrame(errors_);                                                    \
            int crossed = 0, onBlack = 0;                                                                    \
            for (const auto& [frame, of] : boxes) {                                                          \
                if (FootLinesCrossing(of) > 0 && ++crossed <= 3)                                             \
                    ADD_FAILURE() << "frame " << frame << ": two lines at the foot";                         \
                if (of.empty() || Luma(frame) >= kBlack)                                                     \
                    continue;                                                                                \
                const golden::Picture picture = PictureOf(frame);                                            \
                double brightest = 0;                                                                        \
                for (const screen_texts::Box& b : of) {                                                      \
                    if (b.y1 - b.y0 > 3 * 18)                                                                \
                        continue; /* the menu title zooming past the screen */                               \
                    const int x0 = std::max(0, static_cast<int>(b.x0)),                                      \
                              x1 = std::min(320, static_cast<int>(b.x1));                                    \
                    const int y0 = std::max(0, static_cast<int>(b.y0)),                                      \
                              y1 = std::min(240, static_cast<int>(b.y1));                                    \
                    double light = 0;                                                                        \
                    for (int y = y0; y < y1; ++y)                                                            \
                        for (int x = x0; x < x1; ++x)                                                        \
                            light += PixelLuma(picture, x, y);                                               \
                    if (x1 > x0 && y1 > y0)                                                                  \
                        brightest = std::max(brightest, light / ((x1 - x0) * (y1 - y0)));                    \
                }                                                                                            \
                if (brightest > kDarkLetters && ++onBlack <= 3)                                              \
                    ADD_FAILURE() << "frame " << frame << " (brightness " << Luma(frame)                     \
                                  << "): letters of brightness " << brightest << " on the black screen";     \
            }                                                                                                \
            EXPECT_EQ(crossed, 0) << crossed << " frames with two lines at the foot\n" << Screens();         \
            EXPECT_EQ(onBlack, 0) << onBlack << " black frames with text on them\n" << Screens();            \
        }                                                                                                    \
    }

// A ride each, as each costs most of a minute of the sanitizer build's time.
HELP_LINES_ONE_AT_A_TIME_NEVER_ON_BLACK(in_the_page_walk, 0)
HELP_LINES_ONE_AT_A_TIME_NEVER_ON_BLACK(into_a_cups_closing_scene, 1)
HELP_LINES_ONE_AT_A_TIME_NEVER_ON_BLACK(into_the_next_trial, 2)

#undef HELP_LINES_ONE_AT_A_TIME_NEVER_ON_BLACK

// The screens after a race at 640 x 480, each reached through its test hook
// and read once it has come (its log line well before the shot): a single
// race's results, a challenge quit at once and its results, the first cup
// round's standings (Return on its results turns to them), and the
// opening's first cut-scene with its lines. The time trial's results are
// read above.
struct AfterRaceRun {
    const char* env;
    std::string script;
    std::string arrived;  // the log line of the screen read
    PageShot shot;
};

TEST_F(playthrough, page_texts_after_races_640)
{
    const std::vector<AfterRaceRun> runs = {
        {" QUARNEL_TEST_RACE=1", "", "menu page 123", {2000, "race results", Layout::kFree}},
        {" QUARNEL_TEST_CHALLENGE=1",
         QuitFromPause(1400),
         "menu page 123",
         {1000, "challenge results", Layout::kFree}},
        {" QUARNEL_TEST_CUP=1",
         Keys({{3800, "return"}}),
         "results turn to page 2",
         {2000, "cup standings", Layout::kFree}},
        {"", "", "cut-scene 0", {275, "opening lines", Layout::kFree}},
    };
    pixelsUnread_ = true;
    for (const AfterRaceRun& run : runs) {
        gameArgs_ = WindowArgs(640);
        extraEnv_ = std::string(run.env) + " QUARNEL_TEST_TEXT_BOXES=1";
        Play(static_cast<int>(run.shot.frame + 1), run.script, {run.shot.frame});
        const long arrived = FrameOf(run.arrived);
        ASSERT_GT(arrived, 0) << run.shot.page << "\n" << Screens();
        ASSERT_LT(arrived + 40, run.shot.frame) << run.shot.page << "\n" << Screens();
        ExpectPageTexts(errors_, run.shot, 2.0f);
    }
}

// A game well on: every cup, course and alternative bike open, a series and
// a tournament saved, so that every item of every page can be chosen.
void EverythingOpen(GameData& saved)
{
    for (int32_t& level : saved.cupLevel)
        level = 1;
    for (int32_t& won : saved.bikeWonFlags)
        won = 1;
    for (TrackRecords& track : saved.trackRecords)
        for (uint32_t& open : track.courseFlags)
            open = 1;
    saved.seriesStarted = 1;
    saved.seriesMode = kGameModeCupFirst + 1;
    saved.seriesRound = 1;
    saved.seriesHumans = 1;
    saved.tournament.started = 1;
    saved.tournament.count = 3;
    saved.tournament.round = 0;
}

// The keys of a walk: each key a pass count after the one before it (the
// main loop makes about two passes a frame), so a page change has time to
// settle and the hub to turn to the next item and show its line.
class WalkKeys {
public:
    WalkKeys& Then(const char* key, int times = 1, int after = 60)
    {
        for (int i = 0; i < times; ++i, pass_ += after)
            keys_.push_back({pass_, key});
        return *this;
    }
    WalkKeys& Open(const char* key = "return") { return Then(key, 1, 220); }
    std::string Script() const { return PlayThrough::Keys(keys_); }
    int Frames() const { return pass_ / 2 + 60; }

private:
    int pass_ = 600;
    std::vector<std::pair<int, const char*>> keys_;
};

// From the main menu through every item of every page of its tree: the
// series page and a cup's skill page, the solo page, a time trial's track
// and course pages, the bike selection and its controls page, the options
// and a volume page, the quit page.
WalkKeys MainMenuTreeWalk()
{
    WalkKeys w;
    w.Then("space", 1, 300).Then("right", 4);
    w.Open().Then("right", 7).Open().Then("right", 3).Open("escape").Open("escape").Then("right");
    w.Open().Then("right", 3).Open().Then("right", 13).Open().Then("right", 6);
    w.Open().Open("space").Then("right", 14).Then("escape", 5, 220).Then("right");
    w.Open().Then("right", 9).Open().Open("escape").Open("escape").Then("right");
    w.Open().Then("right", 2).Open("escape");
    return w;
}

// The multi-player page (through its test hook) and what each item opens: a
// race's track page, the placed start's, the tournament's roster and the
// saved tournament's bracket.
WalkKeys MultiPlayerWalk()
{
    WalkKeys w;
    w.Then("space", 1, 300).Then("right", 4);
    w.Open().Open("escape").Then("right");
    w.Open().Then("right", 6).Open("escape").Then("right");
    w.Open().Then("right", 4).Open("escape").Then("right");
    w.Open().Open("escape");
    return w;
}

// The data with every text it leaves as its placeholder emptied.
testdata::DataSet PlaceholdersEmptied()
{
    std::vector<std::u16string> texts = testdata::BuildGameTexts();
    for (uint32_t id = 0; id < texts.size(); ++id)
        if (texts[id] == testdata::PlaceholderText(id))
            texts[id].clear();
    testdata::DataSet set;
    set.files["bulk/data/bulk.bin"] = testdata::BuildBulkDirectoryFile(
        {{testdata::kTextBankEntry, {testdata::Packing::Lzss, testdata::BuildTextBank(texts)}}});
    return set;
}

// A player walking every page never reads a placeholder ("Text <id>", the
// data tool's stand-in for a text it was not given): the letters of every
// fifth frame of the walks are those drawn from the data with its
// placeholders emptied.
TEST_F(playthrough, page_walk_shows_no_placeholder_text)
{
    struct Walk {
        const char* name;
        const char* env;
        WalkKeys keys;
        std::vector<std::string> pages;
    };
    const Walk walks[] = {
        {"main menu's pages",
         "",
         MainMenuTreeWalk(),
         {"menu page 117", "menu page 116", "menu page 125", "menu page 128", "menu page 129",
          "menu page 109", "menu page 112", "menu page 122", "menu page 126", "menu page 110"}},
        {"multi-player pages",
         " QUARNEL_TEST_MULTI=1",
         MultiPlayerWalk(),
         {"menu page 120", "menu page 128", "menu page 128", "menu page 113", "menu page 114"}}};
    pixelsUnread_ = true;
    keepUser_ = true;
    // The glyph boxes said for each shot frame, by walk.
    auto letters = [&](const Walk& walk) {
        std::vector<long> shots;
        for (long frame = 300; frame < walk.keys.Frames(); frame += 5)
            shots.push_back(frame);
        std::filesystem::remove_all(UserFolder());
        WriteSave(UserFolder(), EverythingOpen);
        extraEnv_ = std::string(walk.env) + " QUARNEL_TEST_TEXT_BOXES=1";
        Play(walk.keys.Frames(), walk.keys.Script(), shots);
        EXPECT_GT(ExpectInOrder(walk.pages), 0) << walk.name;
        std::map<long, std::string> boxes;
        std::istringstream in(errors_);
        std::string line;
        long frame = 0;
        while (std::getline(in, line))
            if (line.find(" glyph boxes:") != std::string::npos &&
                std::sscanf(line.c_str(), "frame %ld", &frame) == 1)
                boxes[frame] = line;
        EXPECT_EQ(boxes.size(), shots.size()) << walk.name;
        return boxes;
    };
    std::vector<std::map<long, std::string>> drawn;
    for (const Walk& walk : walks)
        drawn.push_back(letters(walk));
    ReplaceDataFiles(PlaceholdersEmptied());
    for (size_t w = 0; w < std::size(walks); ++w) {
        const std::map<long, std::string> without = letters(walks[w]);
        int shown = 0;
        for (const auto& [frame, line] : drawn[w]) {
            const auto other = without.find(frame);
            if (other != without.end() && other->second == line)
                continue;
            if (++shown <= 3)
                ADD_FAILURE() << walks[w].name << ", frame " << frame
                              << ": letters that are not there with the placeholders emptied";
        }
        EXPECT_EQ(shown, 0) << walks[w].name << ": " << shown
                            << " frames show a placeholder; the screens of the walk:\n"
                            << Screens();
    }
}

}  // namespace
