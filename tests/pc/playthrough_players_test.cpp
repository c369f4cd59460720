// Play-throughs of what a player reaches beyond a single rider: a placed
// start, a second player on his own pad, a rider character on a bike
// unlocked by a progress code, and the display mode changed in the window's
// dialog.
#include "tests/pc/playthrough.h"
#include "tests/pc/screen_texts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

std::string Press(int pass, const char* key)
{
    return "at " + std::to_string(pass) + " key " + key + " down\nat " + std::to_string(pass + 2) + " key " +
           key + " up\n";
}

// The title, then the opening left with Space (its confirm).
const std::string kPastTheOpening = Press(300, "space");

// The multi-player page (in the main menu's place through the test hook),
// its second item: a placed-start race for two or more, on a built track,
// its first course. On the bike selection the first player joins with Start
// and is ready, the second joins and is ready with A of his joystick.
TEST_F(playthrough, placed_start)
{
    extraEnv_ = " QUARNEL_TEST_MULTI=1";
    std::ofstream(WorkFolder() + "/settings") << SecondControllerSettings();
    Play(1010, ToAPlacedStart(), {1000});
    ExpectInOrder({"game mode 5", "page track (placed start)", "bikes chosen: 2 players",
                   "race set-up: track 0, game mode 5, 2 players of 2 bikes, placed start"});
    ExpectShotMatches(1000, "playthrough_placed_start");
}

// The same placed start ridden down the straight, the first player holding
// his throttle and charging and firing his gun over and over: his shots
// leave from his bike's front wherever it has ridden, and none hits him.
TEST_F(playthrough, placed_start_shots)
{
    extraEnv_ = " QUARNEL_TEST_MULTI=1";
    pixelsUnread_ = true;
    std::ofstream(WorkFolder() + "/settings") << SecondControllerSettings();
    std::string script = ToAPlacedStart() + "at 1600 key j down\n";
    for (int pass = 2000; pass < 4400; pass += 60)
        script +=
            "at " + std::to_string(pass) + " key f down\nat " + std::to_string(pass + 40) + " key f up\n";
    Play(2250, script);
    const long start = ExpectInOrder(
        {"bikes chosen: 2 players", "race set-up: track 0, game mode 5, 2 players of 2 bikes, placed start"});
    // The presses fire: a shot placed in the pool at the end of each.
    EXPECT_GE(Count("weapon: rider 0's gun fires a level "), 10) << Screens();
    EXPECT_EQ(Count(", the shot pool full"), 0);
    EXPECT_GT(FrameOf("weapon: rider 0's gun fires a level ", start), start);
    EXPECT_EQ(Count("rider 0 hit by a shot of rider 0"), 0);
}

// A cup from the series page: on its bike selection a second player joins
// with A of his own pad (a joystick), both are ready and race, the one view
// following the first player's bike. The second lets go of his throttle; the
// first rides on a moment and brakes, and once the second has been out of
// his sight long enough for a new tag, he looks back: the cup's race setting
// tags the second player with his number.
TEST_F(playthrough, two_players)
{
    std::ofstream(WorkFolder() + "/settings") << SecondControllerSettings();
    const std::string script = "joystick 0 name pad buttons 4\n" + kPastTheOpening + Press(500, "return") +
                               Press(600, "right") + Press(700, "return") + Press(860, "return") +
                               PressButton(1020, 0) + PressButton(1100, 0) + Press(1180, "return") +
                               "at 1400 joy 0 button 0 down\nat 2060 joy 0 button 0 up\n" +
                               Keys({{2120, "j"}}, 50) + "at 2170 key k down\nat 2900 key m down\n";
    std::vector<long> shots = {570, 1500};
    for (long frame = 1040; frame <= 1060; ++frame)
        shots.push_back(frame);
    Play(1510, script, shots);
    // Each panel names its player over his bike; the second is ready.
    ExpectShotMatches(570, "playthrough_two_players_bikes");
    ExpectInOrder({"game mode 6", "page bike selection", "bikes chosen: 2 players",
                   "race set-up: track 0, game mode 6, 2 players of 8 bikes, grid start"});
    ExpectShotMatches(1050, "playthrough_two_players");
    // The HUD's large lap figure keeps its red frame after frame, whatever
    // the riders' sparks, shields and the discs beside the road drew before
    // it: no pixel of its ink turns pink.
    for (long frame = 1040; frame <= 1060; ++frame) {
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << error;
        auto red = [](int r, int, int) { return r > 200; };
        auto pink = [](int r, int g, int b) { return r > 200 && (g > 100 || b > 100); };
        EXPECT_GT(PixelsIn(picture, 23, 31, 38, 49, red), 20) << "frame " << frame << ": no lap figure";
        EXPECT_EQ(PixelsIn(picture, 23, 31, 38, 49, pink), 0)
            << "frame " << frame << ": the lap figure tinted";
    }
    ExpectShotMatches(1500, "playthrough_two_players_number");
}

// The green edge that marks a player ready (the bar's colour, drawn at the
// ready fade).
bool ReadyGreen(uint8_t r, uint8_t g, uint8_t b)
{
    return g > 150 && g > r + 80 && g > b + 60;
}

// The same bike selection, both players ready: the second player's panel
// stands over the foot of the screen, where the help line runs. From the
// frame he is ready until the edge has come in and stayed, at 320 x 240 and
// at 640 x 480, his ready edge shows and no letter of the help line stands
// on it.
TEST_F(playthrough, two_players_ready_edge_clear_of_the_help_line)
{
    std::ofstream(WorkFolder() + "/settings") << SecondControllerSettings();
    const std::string script = "joystick 0 name pad buttons 4\n" + kPastTheOpening + Press(500, "return") +
                               Press(600, "right") + Press(700, "return") + Press(860, "return") +
                               PressButton(1020, 0) + PressButton(1100, 0);
    std::vector<long> shots;
    for (long frame = 556; frame <= 580; ++frame)
        shots.push_back(frame);
    for (int width : {320, 640}) {
        SCOPED_TRACE(width);
        const int scale = width / 320;
        gameArgs_ = "-w" + std::to_string(width) + " -h" + std::to_string(width * 3 / 4);
        extraEnv_ = " QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_TEST_PIXELS_FROM=520";
        Play(static_cast<int>(shots.back()) + 1, script, shots);
        ASSERT_NE(FrameOf("page bike selection"), -1) << Screens();
        for (long frame : shots) {
            golden::Picture p;
            std::string error;
            ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &p, &error)) << error;
            // The edge: rows of the second panel's foot with a long run of
            // its green.
            EXPECT_GT(PixelsIn(p, 0, 150 * scale, p.width, p.height, ReadyGreen), 60 * scale)
                << "frame " << frame << ": no ready edge";
            int letters = 0;
            for (const screen_texts::Box& b : screen_texts::BoxesOf(errors_, frame, 1.0f, "glyph")) {
                if (b.y0 < 200 * scale)
                    continue;
                ++letters;
                const int on = PixelsIn(p, static_cast<int>(b.x0), static_cast<int>(b.y0),
                                        static_cast<int>(std::ceil(b.x1)), static_cast<int>(std::ceil(b.y1)),
                                        ReadyGreen);
                EXPECT_EQ(on, 0) << screen_texts::Where("bike selection", frame, b)
                                 << " stands on the ready edge";
            }
            EXPECT_GT(letters, 10) << "frame " << frame << ": no help line";
        }
    }
}

// A progress code typed on the options page opens the alternative bikes;
// on the bike selection of a time trial one step to the left chooses the
// last of them, and its rider character rides it.
TEST_F(playthrough, character_rider)
{
    // Left twice to the options, three to the left of the race setting is
    // the progress code.
    std::string script = kPastTheOpening + Press(500, "left") + Press(530, "left") + Press(600, "return");
    for (int i = 0; i < 7; ++i)
        script += Press(700 + 20 * i, "right");
    script += Press(900, "return");
    // "9999999888BB": the wheel starts on 9, 8 is one to the right, B two
    // to the left of it.
    int pass = 1050;
    auto type = [&](int times) {
        for (int i = 0; i < times; ++i, pass += 20)
            script += Press(pass, "space");
    };
    auto turn = [&](const char* key, int times) {
        for (int i = 0; i < times; ++i, pass += 40)
            script += Press(pass, key);
    };
    type(7);
    turn("right", 1);
    type(3);
    turn("left", 2);
    type(2);
    script += Press(pass += 20, "return");
    // The box closed, back to the main menu, the solo page's time trial, its
    // first track and course; on the bikes one step to the left.
    for (const char* key : {"return", "escape", "left", "return", "return", "return", "return", "left"})
        script += Press(pass += 160, key);
    script += Press(pass += 100, "return");
    // The rider character on its bike once the start camera has come down.
    const long shot = pass / 2 + 495;
    Play(shot + 10, script, {shot});
    ExpectInOrder(
        {"options: progress code entry", "message box 198", "game mode 1", "bikes chosen: 1 players",
         "race set-up: track 0, game mode 1, 1 players of 1 bikes, grid start, 1 rider characters"});
    ExpectShotMatches(shot, "playthrough_character_rider");
}

// The tournament through its test hook (the multi-player page in the main
// menu's place, as no menu leads there): three entrants added through the
// name entry with their given names, then the first match on the bracket.
TEST_F(playthrough, tournament)
{
    // Right twice to the tournament; Return opens its roster. Add (the name
    // entry opens on "Player<n>") and accept the name, three times; then the
    // start item, confirmed.
    std::string script = kPastTheOpening + Press(500, "right") + Press(540, "right") + Press(600, "return");
    for (int pass = 760; pass <= 1260; pass += 100)
        script += Press(pass, "return");
    script += Press(1360, "left") + Press(1420, "return");
    extraEnv_ = " QUARNEL_TEST_MULTI=1 QUARNEL_TEST_TEXT_BOXES=1";
    Play(900, script, {670, 900});
    const long bracket =
        ExpectInOrder({"page tournament roster", "name entry 93", "name entry 93", "name entry 93",
                       "tournament: 3 entrants", "page tournament bracket"});
    ASSERT_GT(bracket, 0);
    EXPECT_EQ(Count("name entry 93"), 3) << Screens();
    ExpectShotMatches(670, "tournament_roster");
    ExpectShotMatches(900, "tournament_bracket");
    // The roster's names stand clear of the ring; the bracket, laid out about
    // the ring's middle, is printed over it.
    screen_texts::ExpectHubTextsInside(errors_, 670, "tournament roster");
    screen_texts::ExpectClearOfTheRing(errors_, 670, "tournament roster");
    screen_texts::ExpectOnScreen(errors_, 900, "tournament bracket");
    // Each name entry is a brighter screen; once the last has closed, the
    // roster is as dark as before the first opened (until the cursor moves
    // at about frame 681 and turns the ring): nothing of the entries stays
    // on screen. The bracket then stays as it came in.
    const long roster = FrameOf("page tournament roster");
    const long firstEntry = FrameOf("name entry 93");
    const Span before = LumaOver(roster + 40, firstEntry);
    const Span after = LumaOver(670, 680);
    EXPECT_LT(std::abs(after.mean - before.mean), 1.5) << Screens();
    const Span shown = LumaOver(bracket + 60, 900);
    EXPECT_LT(shown.most - shown.least, 3.0) << Screens();
}

// The tournament's last setting: three entrants, the setting item confirmed
// three times (0 to 3), start; the first match races on a built track with
// the placed start's grid (the arena tracks it would pick have no files).
TEST_F(playthrough, tournament_last_setting)
{
    std::ofstream(WorkFolder() + "/settings") << SecondControllerSettings();
    std::string script = "joystick 0 name pad buttons 4\n" + kPastTheOpening + Press(500, "right") +
                         Press(540, "right") + Press(600, "return");
    for (int pass = 760; pass <= 1260; pass += 100)
        script += Press(pass, "return");
    script += Press(1360, "left") + Press(1420, "left");
    for (int pass : {1480, 1520, 1560})
        script += Press(pass, "return");
    script += Press(1620, "right") + Press(1680, "return");
    // The bracket, then the two entrants' bikes: the first on the keys, the
    // second on his joystick.
    script += Press(1900, "return") + Press(2100, "return") + Press(2200, "return") + PressButton(2300, 0) +
              PressButton(2400, 0);
    extraEnv_ = " QUARNEL_TEST_MULTI=1";
    Play(1450, script, {1440});
    const long raced = ExpectInOrder({"page tournament roster", "tournament: 3 entrants",
                                      "tournament match 0: setting 3, track ", "page tournament bracket",
                                      "race set-up: track "});
    ASSERT_GT(raced, 0);
    EXPECT_EQ(FrameOf("has no track files"), -1) << Screens();
    ASSERT_LT(raced + 200, 1440) << Screens();
    // The race is set up on the track the match picked, not put back to
    // the first track for want of files.
    const std::string picked = "tournament match 0: setting 3, track ", setUp = "race set-up: track ";
    int matchTrack = -1, raceTrack = -1;
    for (const LogLine& line : log_) {
        if (const size_t at = line.text.find(picked); at != std::string::npos)
            matchTrack = std::atoi(line.text.c_str() + at + picked.size());
        if (const size_t at = line.text.find(setUp); at != std::string::npos)
            raceTrack = std::atoi(line.text.c_str() + at + setUp.size());
    }
    EXPECT_GE(matchTrack, 0) << Screens();
    EXPECT_EQ(raceTrack, matchTrack) << Screens();
    ExpectShotMatches(1440, "playthrough_tournament_race");
}

// F4 in the window opens the display mode dialog; Down and Return take the
// next mode, and the picture changes its size.
TEST_F(playthrough, display_mode_keys)
{
    const std::string script = Press(100, "f4") + Press(110, "down") + Press(120, "return");
    Play(200, script, {190});
    golden::Picture picture;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(ShotPath(190), &picture, &error)) << error;
    EXPECT_NE(picture.width, 320) << "the mode after 320 x 240";
}

}  // namespace
