// Play-through of the time trial through its test hook (the computer rides
// the player's bike): the first lap kept as the ghost of the second, the
// record named and the ghost saved, and the next start of the program
// replaying the saved ghost, which rides inside the rider's own bike when
// the lap is ridden the same way; the ghost of a rider character's bike
// drawn as that character, see-through beside the bike; and a cheat word
// typed at that name entry, after which the next time trial's faster lap
// stores no record; and the start's fly-in, with the road reaching the
// bottom of the view.
#include "tests/pc/playthrough.h"

#include <cmath>
#include <map>

#include "tests/pc/screen_texts.h"

namespace {

// The start's fly-in sets out a few units above the road, and the road
// under and ahead of the camera must reach the bottom of the view. Cut at
// the projection's near plane, 40 ahead, the road ended short of it, and the
// grass field under the road showed through as a green band over the lower
// sixth for the fly-in's first second: some 10,000 green pixels where the
// road leaves under 50.
void ExpectRoadDownToTheBottom(const std::string& shot, long frame)
{
    golden::Picture picture;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(shot, &picture, &error)) << frame << ": " << error;
    auto green = [](int r, int g, int b) { return g >= 40 && g >= r + 20 && g >= b + 20; };
    const int w = static_cast<int>(picture.width), h = static_cast<int>(picture.height);
    EXPECT_LE(PixelsIn(picture, 0, h / 2, w, h, green), w * h / 200)
        << "frame " << frame << ": grass shows below the road";
}

TEST_F(playthrough, time_trial_ghost)
{
    // Paused just after the first lap. On the record's name entry Return
    // takes the name as it stands, on the results right and Return choose
    // "continue", and Return answers yes to saving the ghost.
    const std::string script =
        QuitFromPause(3350) + Keys({{3610, "return"}, {3810, "right"}, {3870, "return"}, {4010, "return"}});
    extraEnv_ = " QUARNEL_TEST_TRIAL=1";
    // Just into the second lap, where the ghost still rides near the player.
    Play(2045, script, {1670});
    const long kept = ExpectInOrder({"test time trial: 1 laps", "Requesting tcache flush", "ghost: lap 1 of ",
                                     "ghost: replay from lap 2"});
    ASSERT_GT(kept, 0);
    ExpectCaptionDarkAndSteady(FrameOf("Requesting tcache flush"));
    // The first lap beats the record to beat: the announcer says so. Only
    // the kept lap is replayed: no ghost rode the first lap.
    EXPECT_GT(FrameOf(", announcer line 114"), 0) << Screens();
    EXPECT_EQ(FrameOf("ghost: replay from lap 1"), -1) << Screens();
    ASSERT_LT(kept, 1670) << Screens();
    ExpectShotMatches(1670, "time_trial_ghost");
    // Quit, the record's name entry, the results, the save question, saved.
    ExpectInOrder(
        {"ghost: replay from lap 2", "name entry 206", "menu page 123", "menu page 111", "saved data.."});
    EXPECT_EQ(Count("name entry"), 1) << Screens();

    // The first run's timed lap, ridden with no ghost.
    const long alone = FrameOf("reaches lap 1");
    ASSERT_GT(alone, 0) << Screens();
    const std::map<long, double> aloneLuma = luma_;

    // The next start: the same course races the saved ghost from the line,
    // with the first timed lap (not off the line while the player waits on
    // the grid), with no lap of its own kept yet.
    keepUser_ = true;
    const long inStep = 820;
    Play(960, "", {540, inStep});
    ExpectInOrder(
        {"loaded data from cpak..", "test time trial: 1 laps", "reaches lap 1", "ghost: replay from lap 1"});
    EXPECT_EQ(FrameOf("ghost: replay from lap 0"), -1) << Screens();
    EXPECT_EQ(FrameOf("ghost: lap "), -1) << Screens();
    ExpectCaptionDarkAndSteady(FrameOf("Requesting tcache flush"));
    ExpectShotMatches(540, "time_trial_saved_ghost");

    // The timed lap again, now with the saved ghost: the same rider rides it
    // the same way, so the ghost rides inside the rider's own bike and the
    // picture stays as it was without it. A ghost drawn late trails the rider
    // by the chase camera's distance and covers the view (the picture went
    // darker by up to 15 over the lap's first seconds).
    ASSERT_EQ(FrameOf("reaches lap 1"), alone) << "the second run must ride as the first\n" << Screens();
    const long replay = FrameOf("ghost: replay from lap 1");
    ASSERT_GE(replay, alone) << Screens();
    ASSERT_LT(replay + 200, 960) << Screens();
    double off = 0;
    for (long frame = replay; frame <= replay + 200; ++frame)
        off += std::abs(Luma(frame) - aloneLuma.at(frame));
    EXPECT_LT(off / 201, 1.0) << "mean brightness change over the ghost's first 200 frames";
    ASSERT_GT(inStep, replay + 60);
    ASSERT_LT(inStep, replay + 200);
    ExpectShotMatches(inStep, "time_trial_ghost_in_step");
}

// The player's bike a rider character's (choice 13 and up, set by an earlier
// game's save; the hook's computer rides it): each lap that beats the ghost
// becomes the ghost of the next, drawn as that character (the log names the
// ghost's rider). The second lap, quicker than the first, is replayed from
// the third; the computer crosses the line for the third nearer the middle
// of the road than it did for the second, so the ghost starts beside the
// bike, on its left, and draws ahead. There, where only the road lies, the
// ghost shows as pale red, the character's red mixed with the grey road
// through it, never the solid red of the player's own rider.
TEST_F(playthrough, ghost_rider_character)
{
    WriteSaveWithFirstPlayersBike(UserFolder(), 13);
    keepUser_ = true;
    constexpr long kFirst = 2584, kLast = 2704, kShot = 2620;
    extraEnv_ = " QUARNEL_TEST_TRIAL=2 QUARNEL_TEST_PIXELS_FROM=2550";
    std::vector<long> shots;
    for (long frame = kFirst; frame <= kLast; frame += 4)
        shots.push_back(frame);
    Play(static_cast<int>(kLast), "", shots);
    const long replay = ExpectInOrder(
        {"loaded data from cpak..", "test time trial: 2 laps", "1 rider characters", "ghost: lap 1 of ",
         "ghost: replay from lap 2, rider 13", "ghost: lap 2 of ", "ghost: replay from lap 3, rider 13"});
    ASSERT_GT(replay, 0) << Screens();
    ASSERT_LT(replay, kFirst) << Screens();

    // Left of the bike, below the barriers' red band (the road, and the
    // energy bar's bottom edge): without the ghost under 70 pale red pixels
    // and some 50 solid red ones (the energy bar's red end); the ghost gives
    // 750 to 2,300 pale ones, drawn opaque 600 to 2,000 solid ones.
    auto pale = [](int r, int g, int b) {
        return r >= 160 && g >= 64 && g <= 200 && r - g >= 40 && b >= g - 24;
    };
    auto solid = [](int r, int g, int b) { return r >= 120 && g < 60 && b < 60; };
    for (long frame : shots) {
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << frame << ": " << error;
        EXPECT_GE(PixelsIn(picture, 0, 100, 140, 200, pale), 300)
            << "frame " << frame << ": no see-through character beside the bike";
        EXPECT_LE(PixelsIn(picture, 0, 100, 140, 200, solid), 150)
            << "frame " << frame << ": the ghost beside the bike is not see-through";
    }
    ExpectShotMatches(kShot, "playthrough_ghost_rider_character");
}

// A cheat word typed as a name turns its cheat on; with a cheat on, a lap
// that beats the record stores no record and opens no name entry. The
// course started again from the results flies in as the first start does,
// the road reaching the bottom of the view.
TEST_F(playthrough, cheat_then_race)
{
    // On the record's name entry of the first time trial the name is rubbed
    // out and "qzq" typed from the wheel (it opens on 9; to the right come
    // the lower digits, then Z down to A), then Return.
    std::vector<std::pair<int, const char*>> keys;
    int pass = 3610;
    auto press = [&](const char* key, int times, int step) {
        for (int i = 0; i < times; ++i, pass += step)
            keys.push_back({pass, key});
    };
    press("backspace", 8, 8);
    press("right", 19, 10);
    press("space", 1, 10);
    press("left", 9, 10);
    press("space", 1, 10);
    press("right", 9, 10);
    press("space", 1, 10);
    // The results: Return is next event, Return answers yes to saving the
    // ghost, and the same course starts again, the computer riding again
    // (the hook's rider keeps the player's bike for the whole run).
    press("return", 1, 150);
    press("return", 1, 150);
    press("return", 1, 0);
    // The cheat doubles the thrust: the computer's first full lap of the
    // second time trial ends about 1275 frames after that Return; quit just
    // after it.
    const int quit = pass + 2 * 1285;
    const int frames = quit / 2 + 160;
    extraEnv_ = " QUARNEL_TEST_TRIAL=1 QUARNEL_TEST_TEXT_BOXES=1";
    // The second start's fly-in, over the frames where the grass showed
    // below the road (its set-up comes at frame 2249).
    std::vector<long> shots = {frames};
    for (long frame = 2420; frame <= 2480; frame += 4)
        shots.push_back(frame);
    Play(frames, QuitFromPause(3350) + Keys(keys) + QuitFromPause(quit), shots);
    const long on =
        ExpectInOrder({"test time trial: 1 laps", "lap record: ", "name entry 206", "cheat word 11 on",
                       "menu page 123", "menu page 111", "saved data..", "Requesting tcache flush"});
    ASSERT_GT(on, 0) << Screens();
    // The second time trial's lap beats the record (the race says so and
    // keeps it as the ghost), yet its results open without a name entry.
    // The shots span the fly-in from 170 to 235 frames after the set-up.
    const long again = FrameOf("race set-up", on);
    ASSERT_GT(again, 0) << Screens();
    ASSERT_LE(again + 170, shots[1]) << Screens();
    ASSERT_GE(again + 235, shots.back()) << Screens();
    for (size_t i = 1; i < shots.size(); ++i)
        ExpectRoadDownToTheBottom(ShotPath(shots[i]), shots[i]);
    const long beaten = FrameOf("lap record: ", on);
    ASSERT_GT(beaten, 0) << "the lap under the cheat must beat the record\n" << Screens();
    ASSERT_LT(beaten, quit / 2) << Screens();
    EXPECT_EQ(Count("name entry"), 1) << Screens();
    const long results = FrameOf("menu page 123", beaten);
    ASSERT_GT(results, 0) << Screens();
    // The results stay on screen: no entry opens over them later.
    const Span shown = LumaOver(results + 60, frames);
    EXPECT_LT(shown.most - shown.least, 3.0) << Screens();
    ExpectShotMatches(frames, "playthrough_cheat_results");
    // The trial's results: title, rows, heading and prompt all readable.
    screen_texts::ExpectOnScreen(errors_, frames, "trial results");
    screen_texts::ExpectApart(errors_, frames, "trial results");
}

// The fly-in of the time trial's first start, over the frames where the
// band showed.
TEST_F(playthrough, start_fly_in_keeps_the_road_under_the_camera)
{
    extraEnv_ = " QUARNEL_TEST_TRIAL=1";
    constexpr long kFirst = 300, kLast = 380;
    std::vector<long> shots;
    for (long frame = kFirst; frame <= kLast; frame += 2)
        shots.push_back(frame);
    Play(static_cast<int>(kLast), "", shots);
    const long setUp = ExpectInOrder({"test time trial: 1 laps", "race set-up"});
    ASSERT_GT(setUp, 0) << Screens();
    ASSERT_LT(setUp, kFirst - 150) << Screens();
    for (long frame : shots)
        ExpectRoadDownToTheBottom(ShotPath(frame), frame);
}

}  // namespace
