// Play-throughs of the menus: pages reached with the keys a player uses, the
// settings they change and the answers they give, and what a progress code
// typed there opens, and a cheat word taken as a name.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/pc/playthrough.h"
#include "tests/pc/screen_texts.h"
#include "tools/testdata/track_file.h"

namespace {

// The pass of the Return that ends the night track's code below.
constexpr int kNightCodeEnd = 3070;

// After a progress code's answer, `shift` passes later than the night
// track's: out of the answer and the options; the solo page's time trial;
// `tracks` (left or right each) from the first track on to the tracks
// open; `courses` steps right on its courses; the bike.
// The throttle is held by ThrottleFrom(shift).
std::vector<std::pair<int, const char*>> TimeTrialChosen(int shift, std::vector<const char*> tracks,
                                                         int courses)
{
    std::vector<std::pair<int, const char*>> keys = {
        {3200, "escape"}, {3500, "escape"}, {3700, "left"}, {3800, "return"}, {3960, "return"}};
    for (size_t i = 0; i < tracks.size(); ++i)
        keys.push_back({4160 + 40 * static_cast<int>(i), tracks[i]});
    keys.push_back({4300, "return"});
    for (int i = 0; i < courses; ++i)
        keys.push_back({4360 + 20 * i, "right"});
    keys.insert(keys.end(), {{4460, "return"}, {4700, "return"}});
    for (auto& key : keys)
        key.first += shift;
    return keys;
}

std::string ThrottleFrom(int shift)
{
    return "at " + std::to_string(4800 + shift) + " key j down\n";
}

// The options: the effects volume page turned down and left, the laps
// raised by one, then a progress code typed (three characters of the
// wheel) and refused.
TEST_F(playthrough, options)
{
    const std::string script =
        Keys({{300, "space"},  {500, "right"},   {540, "right"},   {600, "return"}, {760, "return"},
              {900, "left"},   {940, "left"},    {1000, "escape"}, {1200, "right"}, {1250, "right"},
              {1300, "right"}, {1350, "right"},  {1400, "right"},  {1450, "right"}, {1540, "return"},
              {1700, "right"}, {1760, "return"}, {1960, "space"},  {1990, "space"}, {2020, "space"},
              {2080, "return"}});
    Play(1150, script, {840});
    const long laps = ExpectInOrder({"menu page 118", "menu page 122", "menu page 124", "menu page 122",
                                     "laps 4", "progress code entry", "message box 199", "menu page 122"});
    ASSERT_GT(laps, 0);
    EXPECT_EQ(Count("laps 4"), 2) << "one change, said again as the code entry opens\n" << Screens();
    ExpectShotMatches(840, "playthrough_options_laps");
}

// The controls page, opened from the bike selection (R is Space): its ring
// shows the page's own pictures and the hub names the way back, then the
// control under the cursor (two steps on from "back": the throttle), over
// the message line's button icons; choosing it asks for the new key in a box
// that a press does not close, Escape leaves the binding as it was, and a
// letter pressed in the box opened again is taken.
TEST_F(playthrough, controls_page)
{
    extraEnv_ = " QUARNEL_TEST_TEXT_BOXES=1";
    const std::string script = Keys(ToTheControlsPage({{1400, "right"},
                                                       {1440, "right"},
                                                       {1560, "return"},
                                                       {1660, "left"},
                                                       {1700, "escape"},
                                                       {1760, "return"},
                                                       {1800, "k"}}));
    Play(920, script, {695, 770, 830});
    ASSERT_GT(
        ExpectInOrder({"menu page 109", "menu page 112", "got return up.", "message box 100", "polling.."}),
        0);
    EXPECT_EQ(Count("points outside it"), 0) << Screens();
    EXPECT_EQ(Count("no model"), 0) << "each item has its label";
    // An arrow key is never taken and Escape cancels; the box opened again
    // takes K for the throttle, once.
    EXPECT_EQ(Count("assigning"), 1) << Screens();
    EXPECT_GT(ExpectInOrder({"message box 100", "message box 100", "assigning key 25 to pad button"}), 0);
    screen_texts::ExpectHubTextsInside(errors_, 695, "controls page's way back");
    screen_texts::ExpectHubTextsInside(errors_, 770, "controls page");
    screen_texts::ExpectOnScreen(errors_, 830, "controls page's key box");
    ExpectShotMatches(695, "playthrough_controls_back");
    ExpectShotMatches(770, "playthrough_controls_page");
    ExpectShotMatches(830, "playthrough_controls_key_box");
}

// The night track reached from the menus: a progress code that opens the
// first course of track 11, typed on the options page, then a time trial
// there, whose first crossing of the start line hands the player the
// headlight that the track lends.
TEST_F(playthrough, night_track_headlight)
{
    const std::vector<std::pair<int, const char*>> typed = ProgressCodeTyped("PQVRN87GJGRH");
    // A time trial on the track the code opened, one step left of the first,
    // on its first course.
    pixelsUnread_ = true;
    Play(2980, Keys(typed) + Keys(TimeTrialChosen(0, {"left"}, 0), 4) + ThrottleFrom(0));
    EXPECT_GT(ExpectInOrder({"options: progress code entry", "message box 198", "menu page 118",
                             "game mode 1", "bikes chosen: 1 players", "race set-up: track 11, game mode 1",
                             "weapon: rider 0 takes type 26"}),
              0);
}

// On the bike page at `pass`, Space opens the controls, whose first item
// renames the player. The name is rubbed out and "9471", the hover cheat's
// word, typed from the wheel, which opens `wheelAt` places right of the 9
// (where an earlier entry left it; to the right come the lower digits), then
// Return, out of the controls, and ready. Returns the pass of the ready.
int HoverCheatNamed(std::vector<std::pair<int, const char*>>* keys, int pass, int wheelAt)
{
    keys->insert(keys->end(), {{pass, "space"}, {pass + 100, "right"}, {pass + 160, "return"}});
    int at = pass + 260;
    auto press = [&](const char* key, int times, int step) {
        for (int i = 0; i < times; ++i, at += step)
            keys->push_back({at, key});
    };
    press("backspace", 8, 8);
    at = pass + 360;
    for (const auto& [key, times] : std::vector<std::pair<const char*, int>>{{"left", wheelAt},
                                                                             {"space", 1},
                                                                             {"right", 5},
                                                                             {"space", 1},
                                                                             {"left", 3},
                                                                             {"space", 1},
                                                                             {"right", 6},
                                                                             {"space", 1}})
        press(key, times, 10);
    keys->insert(keys->end(), {{at + 40, "return"}, {at + 140, "escape"}, {at + 240, "return"}});
    return at + 240;
}

// The time trial's bike selection as in the menus' other runs, the hover
// cheat's word taken as the player's name; the throttle is held from before
// the start.
std::string HoverCheatTrial()
{
    std::vector<std::pair<int, const char*>> keys = {{300, "space"},  {500, "right"},  {600, "return"},
                                                     {760, "return"}, {920, "return"}, {1080, "return"}};
    HoverCheatNamed(&keys, 1240, 0);
    return PlayThrough::Keys(keys) + "at 2400 key j down\n";
}

// A cheat word typed as the player's new name on the controls page, then a
// time trial: the hover cheat's riders keep their restart states from the
// set-up and float over the road on their own ride, the throttle held.
TEST_F(playthrough, hover_cheat_ride)
{
    const long shot = 1500;
    Play(static_cast<int>(shot), HoverCheatTrial(), {shot});
    const long hover =
        ExpectInOrder({"name entry 208", "cheat word 10 on", "bikes chosen: 1 players",
                       "race set-up: hover rides for 1 bikes", "race set-up: track 0, game mode 1",
                       "hover: rider 0 rides above the ground"});
    ASSERT_GT(hover, 0);
    ASSERT_LT(hover + 100, shot) << Screens();
    // Over the road, its shadow on the ground below it.
    ExpectShotMatches(shot, "playthrough_hover_ride");
}

// The same ride steered hard right from the grid: the hover bike runs into
// the inner barrier, turns and backs over the start line, where its tracker
// (no section lies before the line's) loses both lanes and the bike counts as
// far from the course. It is put back once, on the course ahead, and rides on:
// its pictures move again (a bike left where it was lost kept its picture
// still for the rest of the race, and was re-placed on every tick).
TEST_F(playthrough, hover_bike_put_back)
{
    extraEnv_ = " QUARNEL_TEST_PIXELS_FROM=1560";
    const std::vector<long> shots = {1700, 1760, 1900};
    Play(1900, HoverCheatTrial() + "at 2400 key right down\n", shots);
    const long back =
        ExpectInOrder({"cheat word 10 on", "race set-up: hover rides for 1 bikes",
                       "hover: rider 0 rides above the ground", "hover: rider 0 put back at section"});
    ASSERT_GT(back, 0) << Screens();
    ASSERT_LT(back + 40, shots.front()) << Screens();
    EXPECT_EQ(Count("hover: rider 0 put back"), 1) << Screens();
    // Once at the start and once more where it was put back.
    EXPECT_EQ(Count("hover: rider 0 rides above the ground"), 2) << Screens();
    const Span after = LumaOver(back + 40, 1900);
    EXPECT_GT(after.most - after.least, 10.0) << "the pictures after the put-back stand still";
    EXPECT_GT(MeanDifference(shots[0], shots[1]), 10.0) << "frames 1700 and 1760 are alike";
    ExpectShotMatches(1900, "playthrough_hover_put_back");
}

// Track 10 with a section table long enough to hold section 774, where the
// course's lap window puts back a rider lost in the first fifth of the lap,
// and a run-off beside the first straight where a rider can leave the
// course; the progress code that opens its first course, one step left of
// the first track.
testdata::DataSet LapWindowCourse()
{
    testdata::DataSet course;
    course.files[std::string("tracks/") + testdata::kTrackNames[10] + ".pcb"] =
        testdata::BuildSampleTrackFile(10, 774, true);
    return course;
}
constexpr const char* kTrack10Code = "GL35M37GJGR2";

// That track 10 in a time trial: the player rides over the line, steers off
// the road onto the run-off and is lost far from the course, inside the
// window. The rider is put back at section 774, on the second straight, is
// released there and rides on.
TEST_F(playthrough, lap_window_put_back)
{
    ReplaceDataFiles(LapWindowCourse());
    int typed = 0;
    const std::vector<std::pair<int, const char*>> code = ProgressCodeTyped(kTrack10Code, &typed);
    const int shift = typed - kNightCodeEnd;
    // Over the line at about pass 6150; Left held from pass 6350 for 100
    // passes turns the bike off the road.
    const std::string script = Keys(code) + Keys(TimeTrialChosen(shift, {"left"}, 0), 4) +
                               ThrottleFrom(shift) + Keys({{6130 + shift, "left"}}, 100);
    extraEnv_ = " QUARNEL_TEST_PIXELS_FROM=3260";
    const long held = 3305, riding = 3360, last = 3440;
    Play(4060, script, {held, riding, last});
    const long released = ExpectInOrder(
        {"race set-up: track 10, game mode 1", "lap: rider 0 reaches lap 1 of",
         "lap window: rider 0 put back at section 774", "snapshot: rider 0 released at section 774"});
    ASSERT_GT(released, 0) << Screens();
    // On from section 774, the second straight, the rider reaches the line
    // some 20 sections later.
    const long lap2 =
        ExpectInOrder({"snapshot: rider 0 released at section 774", "lap: rider 0 reaches lap 2 of"});
    ASSERT_GT(lap2, 0) << Screens();
    const long lost = FrameOf("lap window: rider 0 put back at section 774");
    ASSERT_LT(lost, held);
    ASSERT_GT(released, held);
    ASSERT_LT(released + 20, riding);
    EXPECT_EQ(Count("lap window:"), 1) << Screens();
    // Held at the spot on the second straight, the view cut to it from
    // behind; then the bike rides on from there.
    ExpectShotMatches(held, "playthrough_lap_window_held");
    EXPECT_GT(MeanDifference(riding, last), 4.0) << "the pictures after the release stand still";
    ExpectShotMatches(last, "playthrough_lap_window_rides_on");
}

// The hover bike on that track 10, the cheat's word taken as the name (the
// wheel opens on the code's last character, 2): steered left onto the
// run-off after the line, it is lost inside the window and put back at
// section 774.
TEST_F(playthrough, lap_window_hover_put_back)
{
    ReplaceDataFiles(LapWindowCourse());
    int typed = 0;
    const std::vector<std::pair<int, const char*>> code = ProgressCodeTyped(kTrack10Code, &typed);
    const int shift = typed - kNightCodeEnd;
    std::vector<std::pair<int, const char*>> keys = TimeTrialChosen(shift, {"left"}, 0);
    keys.pop_back();  // the bike page's ready comes after the name
    const int ready = HoverCheatNamed(&keys, 4620 + shift, 7);
    // Left held for 40 passes from pass 6900, a little past the line.
    pixelsUnread_ = true;
    Play(3600, Keys(code) + Keys(keys) + "at " + std::to_string(ready + 380) + " key j down\n" +
                   Keys({{ready + 1210, "left"}}, 40));
    EXPECT_GT(ExpectInOrder({"cheat word 10 on", "race set-up: hover rides for 1 bikes",
                             "race set-up: track 10, game mode 1", "lap: rider 0 reaches lap 1 of",
                             "lap window: rider 0 put back at section 774",
                             "hover: rider 0 put back at section 774"}),
              0);
    EXPECT_EQ(Count("hover: rider 0 put back"), 1) << Screens();
}

// A progress code that opens every course of tracks 2, 6 and 8, then a time
// trial on one of them: the keys, with `tracks` and `courses` as for
// TimeTrialChosen, and the picture taken a while after the set-up.
constexpr long kShowcaseShot = 3150;
std::string ShowcaseTrial(std::vector<const char*> tracks, int courses)
{
    int typed = 0;
    const std::vector<std::pair<int, const char*>> code =
        PlayThrough::ProgressCodeTyped("N7ZK1HH1G3QZ", &typed);
    const int shift = typed - kNightCodeEnd;
    return PlayThrough::Keys(code) +
           PlayThrough::Keys(TimeTrialChosen(shift, std::move(tracks), courses), 4) + ThrottleFrom(shift);
}
// The log of a showcase track's race: its jumpers and flock are placed with
// the race (they move unseen).
std::vector<std::string> ShowcaseSteps(int track)
{
    return {"options: progress code entry",
            "message box 198",
            "game mode 1",
            "bikes chosen: 1 players",
            "scenery: jumpers placed",
            "scenery: flock ",
            "race set-up: track " + std::to_string(track) + ", game mode 1"};
}

// The sixth track, one step left of the first, on its first mirrored course,
// three steps on: the course is laid out mirrored.
TEST_F(playthrough, mirrored_course_scenery)
{
    Play(static_cast<int>(kShowcaseShot), ShowcaseTrial({"left"}, 3), {kShowcaseShot});
    const long set = ExpectInOrder(ShowcaseSteps(6));
    ASSERT_GT(set, 0);
    ASSERT_LT(set + 300, kShowcaseShot) << Screens();
    // The mirrored course: the start line's rails and stripes on the other
    // hand from the first course's.
    const auto setUp = std::find_if(log_.begin(), log_.end(), [](const LogLine& line) {
        return line.text.find("race set-up: track 6,") != std::string::npos;
    });
    ASSERT_NE(setUp, log_.end());
    EXPECT_NE(setUp->text.find(", mirrored course"), std::string::npos) << setUp->text;
    ExpectShotMatches(kShowcaseShot, "playthrough_mirrored_course");
}

// The second track, two steps right of the first, on its first course.
TEST_F(playthrough, second_track_scenery)
{
    Play(static_cast<int>(kShowcaseShot), ShowcaseTrial({"right", "right"}, 0), {kShowcaseShot});
    const long set = ExpectInOrder(ShowcaseSteps(2));
    ASSERT_GT(set, 0);
    ASSERT_LT(set + 300, kShowcaseShot) << Screens();
    ExpectShotMatches(kShowcaseShot, "playthrough_second_track");
}

// The same code, then a time trial on the eighth track, one step right of
// the first: the track's animations are set up with the race and play
// through while the player rides. The looping object flies over the grid
// while the camera comes round the bike before the start; after the start
// the chase view rides on above the road (the track keeps its file's
// clearances, the animated objects being there).
TEST_F(playthrough, track_animation)
{
    int typed = 0;
    const std::vector<std::pair<int, const char*>> code = ProgressCodeTyped("N7ZK1HH1G3QZ", &typed);
    const int shift = typed - kNightCodeEnd;
    const long flight = 2980;
    const long riding = 3300;
    Play(static_cast<int>(riding),
         Keys(code) + Keys(TimeTrialChosen(shift, {"right"}, 0), 4) + ThrottleFrom(shift), {flight, riding});
    const long played =
        ExpectInOrder({"options: progress code entry", "message box 198", "bikes chosen: 1 players",
                       "track animation a0007 set up on track 8", "race set-up: track 8, game mode 1",
                       "track animation a0007 played through"});
    ASSERT_GT(played, 0);
    ASSERT_LT(FrameOf("race set-up: track 8"), flight) << Screens();
    ASSERT_LT(flight, played) << Screens();
    ASSERT_LT(played, riding) << Screens();
    ExpectShotMatches(flight, "playthrough_track_animation_flight");
    ExpectShotMatches(riding, "playthrough_track_animation");
}

}  // namespace

// Quick taps in real time: the game runs on the real clock, as fast as the
// machine lets it, and a person taps Right in pairs, each tap held 80 ms and
// the second coming 130 to 240 ms after the first, on the main menu and on
// the options. Every pair moves the ring two items whatever the frame rate;
// a pair that comes before its page is up (a slow machine) is not counted.
TEST_F(playthrough, quick_taps_in_real_time)
{
    struct Page {
        const char* what;
        const char* shown;                              // the log line of its page
        std::vector<std::pair<int, const char*>> keys;  // the keys to it, by the millisecond
        int firstPair;                                  // ms
    };
    // Space leaves the title once it has come (again later for a slow
    // machine; the main menu does nothing on it).
    const std::vector<std::pair<int, const char*>> title = {
        {4500, "space"}, {6000, "space"}, {7500, "space"}};
    auto then = [&](std::vector<std::pair<int, const char*>> keys) {
        keys.insert(keys.begin(), title.begin(), title.end());
        return keys;
    };
    const Page pages[] = {
        {"the main menu", "menu page 118", title, 9000},
        {"the options", "menu page 122", then({{10000, "right"}, {10700, "right"}, {11400, "return"}}),
         15000},
    };
    const int gaps[] = {130, 145, 160, 175, 190, 205, 220, 240};
    constexpr int kTapMs = 80, kPairEvery = 800, kLate = 200;
    realClock_ = true;
    pixelsUnread_ = true;
    for (const Page& page : pages) {
        std::string script;
        auto tap = [&](int at, const char* key) {
            script += "at " + std::to_string(at) + "ms key " + key + " down\nat " +
                      std::to_string(at + kTapMs) + "ms key " + key + " up\n";
        };
        for (const auto& [at, key] : page.keys)
            tap(at, key);
        std::vector<int> pairs;
        for (const int gap : gaps) {
            const int at = page.firstPair + static_cast<int>(pairs.size()) * kPairEvery;
            pairs.push_back(at);
            tap(at, "right");
            tap(at + gap, "right");
        }
        const int end = pairs.back() + kPairEvery;
        Play(end / 25, script);  // a frame takes 30 ms or more
        ASSERT_FALSE(clock_.empty());
        ASSERT_GE(clock_.rbegin()->second, static_cast<unsigned long>(end))
            << page.what << ": the run ended early";
        // The page's arrival and the ring's moves, each at the clock of the
        // frame shown before it.
        long shownAt = -1;
        std::vector<long> moves;
        for (const LogLine& line : log_) {
            const auto frame = clock_.find(line.frame);
            const long ms = frame == clock_.end() ? 0 : static_cast<long>(frame->second);
            int item = 0;
            if (shownAt < 0 && line.text.find(page.shown) != std::string::npos)
                shownAt = ms;
            else if (shownAt >= 0 && std::sscanf(line.text.c_str(), "menu cursor %d", &item) == 1)
                moves.push_back(ms);
        }
        ASSERT_GE(shownAt, 0) << page.what << " never came\n" << Screens();
        int counted = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const long from = pairs[i] - kLate;
            if (from < shownAt)
                continue;
            const auto n = std::count_if(moves.begin(), moves.end(),
                                         [&](long ms) { return ms >= from && ms < from + kPairEvery; });
            EXPECT_EQ(n, 2) << page.what << ": the taps at " << pairs[i] << " ms, " << gaps[i] << " ms apart";
            ++counted;
        }
        EXPECT_GE(counted, 4) << page.what << " came at " << shownAt << " ms, too late for the taps";
    }
}

// A person taps Right on the main menu, each tap held for one to four passes
// (15 to 60 ms) and begun at any pass against the frames; then taps twice in
// quick succession, the second tap (150 to 255 ms) coming after the stick is
// back at centre but while the first push's stick lock still runs; then holds
// it for three seconds. Every tap moves the ring exactly one item; the held
// key moves it once, again 25 reads later and then every 10 reads (a read a
// retrace, two passes a frame).
TEST_F(playthrough, menu_taps_and_hold)
{
    std::string script = "at 600 key space down\nat 602 key space up\n";
    int pass = 1000;
    int taps = 0;
    auto tap = [&](int at, int length) {
        script += "at " + std::to_string(at) + " key right down\nat " + std::to_string(at + length) +
                  " key right up\n";
        ++taps;
    };
    for (int length = 1; length <= 4; ++length)
        for (int phase = 0; phase < 4; ++phase) {
            tap(pass + phase, length);
            pass += 60;
        }
    struct Pair {
        int first, gap, second;  // passes: the first tap, from its start to the second's, the second
    };
    const Pair pairs[] = {{1, 6, 10}, {2, 8, 12}, {4, 10, 10}, {3, 12, 17}};
    for (int i = 0; i < 4; ++i) {
        tap(pass + i, pairs[i].first);
        tap(pass + i + pairs[i].gap, pairs[i].second);
        pass += 60;
    }
    const int hold = pass + 100;
    script += "at " + std::to_string(hold) + " key right down\nat " + std::to_string(hold + 200) +
              " key right up\n";
    pixelsUnread_ = true;
    Play((hold + 300) / 2, script);
    std::vector<std::pair<long, int>> tapped, held;  // the cursor's moves: frame, item
    for (const LogLine& line : log_) {
        int item = 0;
        if (std::sscanf(line.text.c_str(), "menu cursor %d", &item) == 1)
            (line.frame < hold / 2 - 20 ? tapped : held).push_back({line.frame, item});
    }
    ASSERT_EQ(tapped.size(), static_cast<size_t>(taps)) << Screens();
    for (size_t i = 0; i < tapped.size(); ++i)
        EXPECT_EQ(tapped[i].second, static_cast<int>((i + 1) % 4)) << "tap " << i;
    ASSERT_GE(held.size(), 4u);
    EXPECT_GE(held[1].first - held[0].first, 12) << "the first repeat";
    EXPECT_LE(held[1].first - held[0].first, 14) << "the first repeat";
    for (size_t i = 2; i < held.size(); ++i) {
        EXPECT_GE(held[i].first - held[i - 1].first, 5) << "repeat " << i;
        EXPECT_LE(held[i].first - held[i - 1].first, 6) << "repeat " << i;
    }
}
