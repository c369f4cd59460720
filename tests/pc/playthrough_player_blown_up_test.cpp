// Play-through of a single race in which the player's own bike is blown up:
// a progress code opens the sixth track, whose first straight carries a steel
// plate that wears down the shield of a rider on it. The player sets off from
// the grid, brakes to a stop on the plate and stays there: the shield runs
// out, the bike is knocked out, blown up 255 ticks later, the HUD gives way
// to the finish caption and the results follow. Stopped on the road short of
// the plate, the player is never knocked out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/pc/playthrough.h"
#include "tests/pc/screen_texts.h"

namespace {

// Opens the first course of the sixth track (track 5 in the log), one step
// left of the first on the track page.
constexpr const char* kSixthTrackCode = "5G55NN11HGRW";
// The pass of the code's Return that the passes below are timed from.
constexpr int kCodeEnd = 3070;

// The code typed on the options page; out of its answer and the options to
// the solo page; the single race (left of the time trial), the skill, the
// track, its first course and the bike. The throttle is held from the grid
// until `brakeAt`, then the brake (K) to the end.
std::string RideAndBrake(int brakeAt)
{
    int end = 0;
    const std::vector<std::pair<int, const char*>> code =
        PlayThrough::ProgressCodeTyped(kSixthTrackCode, &end);
    const int shift = end - kCodeEnd;
    std::vector<std::pair<int, const char*>> keys = {{3200, "escape"}, {3500, "escape"}, {3700, "left"},
                                                     {3800, "return"}, {3900, "left"},   {4000, "return"},
                                                     {4200, "return"}, {4300, "left"},   {4500, "return"},
                                                     {4700, "return"}, {4900, "return"}};
    for (auto& key : keys)
        key.first += shift;
    const std::string brake = std::to_string(brakeAt + shift);
    return PlayThrough::Keys(code) + PlayThrough::Keys(keys, 4) + "at " + std::to_string(5000 + shift) +
           " key j down\nat " + brake + " key j up\nat " + brake + " key k down\n";
}

// The tint of the first place's badge, (255, 210, 100), over its
// environment map: red strong, green well below it, blue far below both.
bool Gold(const uint8_t* c)
{
    return c[0] > 140 && c[1] > c[0] * 55 / 100 && c[1] < c[0] * 92 / 100 && c[2] < c[1] * 70 / 100;
}

// The gold pixels around the middle of the view (the one-view HUD's
// rectangle, 22 to 298 across and 16 to 224 down, has its centre at 160,
// 120): how many, their mean position and their width.
struct GoldPatch {
    int count = 0;
    float x = 0, y = 0;
    int width = 0;
};

// The gold pixels where the badge's stem stands over the middle of the view
// whichever way it swings; the course's yellow lines lie on the road below
// and beside it.
int GoldInTheMiddle(const golden::Picture& p)
{
    return PixelsIn(p, 140, 90, 180, 150, [](uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t c[3] = {r, g, b};
        return Gold(c);
    });
}

// The finish caption, the only text of the screenshot frame `frame`,
// centred across the view.
void ExpectCaptionAlone(const std::string& errors, long frame)
{
    float x0 = 1e9f, x1 = -1e9f;
    for (const screen_texts::Box& b : screen_texts::BoxesOf(errors, frame))
        x0 = std::min(x0, b.x0), x1 = std::max(x1, b.x1);
    EXPECT_NEAR((x0 + x1) / 2, 160.0f, 3.0f) << "frame " << frame << ": the caption is not centred";
    EXPECT_LT(x1 - x0, 120.0f) << "frame " << frame << ": more text than the caption";
}

GoldPatch GoldAround(const golden::Picture& picture)
{
    GoldPatch patch;
    int x0 = picture.width, x1 = -1;
    for (int y = 70; y < 170; ++y)
        for (int x = 110; x < 210; ++x) {
            const uint8_t* c = &picture.rgb[3 * (static_cast<size_t>(y) * picture.width + x)];
            if (!Gold(c))
                continue;
            ++patch.count;
            patch.x += static_cast<float>(x);
            patch.y += static_cast<float>(y);
            x0 = std::min(x0, x), x1 = std::max(x1, x);
        }
    if (patch.count > 0) {
        patch.x /= static_cast<float>(patch.count);
        patch.y /= static_cast<float>(patch.count);
        patch.width = x1 - x0 + 1;
    }
    return patch;
}

// The results' rows as the finish order they are made from is logged, first
// place first: the rider and its time (-1 none: "Out" for a rider out of the
// race, else "---").
struct ResultsRow {
    int rider;
    long time;
};
std::vector<ResultsRow> ResultsRows(const std::string& errors)
{
    std::vector<ResultsRow> rows;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);) {
        ResultsRow row{};
        if (std::sscanf(line.c_str(), "finish order: rider %d, time %ld", &row.rider, &row.time) == 2)
            rows.push_back(row);
    }
    return rows;
}

// The tick a log line holding `text` says ("... at tick T"), or -1.
long TickSaid(const std::string& errors, const std::string& text)
{
    const size_t at = errors.find(text);
    const size_t tick = errors.find(" at tick ", at);
    return at == std::string::npos || tick == std::string::npos ? -1 : std::atol(errors.c_str() + tick + 9);
}

// The glyphs the results table's time column shows in each row of a shot,
// top row first, their drop shadows left out: a time ("2:44.31") is seven,
// "Out" and "---" three. The column lies between 135 and 185 across the
// 320-wide screen, the gap to the winner right of it, and below 50 down;
// a row's glyphs are about 15 high, the heading's under 6 and the page's
// title, sliding in over the top, larger.
std::vector<int> TimeColumnGlyphs(const std::string& errors, long frame, float scale)
{
    std::vector<screen_texts::Box> glyphs;
    for (const screen_texts::Box& b : screen_texts::BoxesOf(errors, frame, scale, "glyph"))
        if (b.x0 >= 135 && b.x0 < 185 && b.y0 > 50 && b.y1 - b.y0 > 10 && b.y1 - b.y0 < 20)
            glyphs.push_back(b);
    // A shadow is a glyph drawn as far right of another as below it.
    auto shadow = [&](const screen_texts::Box& s) {
        return std::any_of(glyphs.begin(), glyphs.end(), [&](const screen_texts::Box& a) {
            const float down = s.y0 - a.y0;
            return down > 0 && down <= (a.y1 - a.y0) / 4 && std::abs(s.x0 - a.x0 - down) < 0.2f;
        });
    };
    std::vector<float> tops;
    for (const screen_texts::Box& b : glyphs)
        if (!shadow(b))
            tops.push_back(b.y0);
    std::sort(tops.begin(), tops.end());
    std::vector<int> rows;
    for (size_t i = 0; i < tops.size(); ++i) {
        if (i == 0 || tops[i] - tops[i - 1] > 4)
            rows.push_back(0);
        ++rows.back();
    }
    return rows;
}

TEST_F(playthrough, player_blown_up)
{
    // Braked from pass 6420, at full speed about 200 ticks after the start,
    // the bike stops on the plate. It is knocked out at frame 3457, blown up
    // about 128 frames later, and the results open after that; the shot lies between.
    constexpr long kShot = 3650;
    // Only the picture at kShot is read: drawn from a little before it.
    extraEnv_ = " QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_TEST_PIXELS_FROM=" + std::to_string(kShot - 60);
    Play(3710, RideAndBrake(6420), {kShot});
    extraEnv_.clear();
    const std::string setUp = "race set-up: track 5, game mode 0, 1 players of 8 bikes";
    const long results = ExpectInOrder({"message box 198", setUp, "race: rider 0 knocked out at tick ",
                                        "race: rider 0 blown up at tick ", "menu page 123"});
    ASSERT_GT(results, 0);
    // The tick of the first line holding `text` ("... at tick T"), and its
    // frame.
    auto tickAndFrame = [this](const std::string& text) {
        for (const LogLine& line : log_) {
            const size_t at = line.text.find(text);
            long tick = 0;
            if (at != std::string::npos &&
                std::sscanf(line.text.c_str() + at + text.size(), "%ld", &tick) == 1)
                return std::pair<long, long>{tick, line.frame};
        }
        return std::pair<long, long>{-1, -1};
    };
    const long knockedOut = tickAndFrame("race: rider 0 knocked out at tick ").first;
    const auto [blownUp, blownUpFrame] = tickAndFrame("race: rider 0 blown up at tick ");
    EXPECT_EQ(blownUp - knockedOut, 255);
    // The race is over for the player once the blast has settled: the
    // results open while the others are still on their first lap of four.
    EXPECT_LT(results - blownUpFrame, 150) << Screens();
    EXPECT_EQ(FrameOf("reaches lap 2 of 4"), -1) << Screens();
    // Where the bike stood, the finish caption over the road, with no HUD.
    ASSERT_LT(blownUpFrame + 30, kShot) << Screens();
    ASSERT_LT(kShot, results) << Screens();
    ExpectShotMatches(kShot, "playthrough_player_blown_up");
    // The caption stands centred in the view, the only text on the screen,
    // its letters light over the road and sky.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const screen_texts::Box& b : screen_texts::BoxesOf(errors_, kShot)) {
        x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
    }
    EXPECT_NEAR((x0 + x1) / 2, 160.0f, 3.0f) << "the caption is not centred";
    EXPECT_NEAR((y0 + y1) / 2, 113.0f, 6.0f) << "the caption is not in the middle";
    golden::Picture picture;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(ShotPath(kShot), &picture, &error)) << error;
    int lit = 0;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
            const uint8_t* c = &picture.rgb[3 * (static_cast<size_t>(y) * picture.width + x)];
            lit += std::min({c[0], c[1], c[2]}) > 200;
        }
    EXPECT_GT(lit, 80) << "the caption's letters do not show";
    // Out before its line, the player has no place: no badge over the
    // caption, and the results row it below every rider with a time.
    EXPECT_LT(GoldInTheMiddle(picture), 10) << "a badge for a rider out of the race";
    const std::vector<ResultsRow> rows = ResultsRows(errors_);
    ASSERT_EQ(rows.size(), 8u) << Screens();
    const auto player =
        std::find_if(rows.begin(), rows.end(), [](const ResultsRow& r) { return r.rider == 0; });
    ASSERT_NE(player, rows.end());
    EXPECT_EQ(player->time, -1);
    for (auto row = player; row != rows.end(); ++row)
        EXPECT_EQ(row->time, -1) << "a rider with a time below the player, row " << row - rows.begin();

    // Braked 120 passes earlier, the bike stops on the road short of the
    // plate and stays in the race.
    pixelsUnread_ = true;
    Play(static_cast<int>(blownUpFrame) + 20, RideAndBrake(6320));
    ASSERT_GT(ExpectInOrder({"message box 198", setUp}), 0);
    EXPECT_EQ(Count("race: rider 0 knocked out"), 0) << Screens();
    EXPECT_EQ(Count("menu page 123"), 0) << Screens();
}

// A five-lap test race on the ninth track, whose start straight carries
// rough ground behind the grid, ridden by the model of a person. Ahead on
// the last lap, the player brakes before the rough ground and crawls onto
// it; the shield runs out there, and the knocked-out bike rides on over its
// last line, first, a few ticks before it blows up. Out of the race it
// keeps the place the lap count gave it: over its finish caption the gold
// badge of first place turns in the middle of the view until the results,
// which row it first with the time of its line.
TEST_F(playthrough, knocked_out_on_the_podium)
{
    constexpr long kBeforeBlast = 5565, kFirstBadge = 5605, kLastBadge = 5650, kBadgeStep = 5;
    // The results table at rest.
    constexpr long kFirstTable = 5696, kLastTable = 5700;
    std::vector<long> shots = {kBeforeBlast};
    for (long frame = kFirstBadge; frame <= kLastBadge; frame += kBadgeStep)
        shots.push_back(frame);
    for (long frame = kFirstTable; frame <= kLastTable; ++frame)
        shots.push_back(frame);
    extraEnv_ = " QUARNEL_TEST_RACE=5 QUARNEL_TEST_TRACK=9 QUARNEL_TEST_HUMAN=200,200,2750,8"
                " QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_TEST_PIXELS_FROM=" +
                std::to_string(kBeforeBlast - 45);
    Play(kLastTable + 5, "at 10540 key k down\n", shots);
    extraEnv_.clear();
    const long results = ExpectInOrder(
        {"race set-up: track 8, game mode 0, 1 players of 4 bikes", "race: rider 0 knocked out at tick ",
         "lap: rider 0 reaches lap 6 of 5", "race: rider 0 blown up at tick ", "menu page 123"});
    ASSERT_GT(results, 0) << Screens();
    // Knocked out, over the line and then blown up 255 ticks after the
    // knock-out, before any other rider finished.
    const long knockedOut = FrameOf("race: rider 0 knocked out at tick ");
    const long finished = FrameOf("lap: rider 0 reaches lap 6 of 5");
    const long blownUp = FrameOf("race: rider 0 blown up at tick ");
    EXPECT_LT(knockedOut, finished);
    EXPECT_LE(finished, blownUp);
    for (const char* other :
         {"lap: rider 1 reaches lap 6", "lap: rider 2 reaches lap 6", "lap: rider 3 reaches lap 6"}) {
        const long at = FrameOf(other);
        EXPECT_TRUE(at == -1 || at > finished) << other << "\n" << Screens();
    }
    ASSERT_LT(kBeforeBlast, blownUp) << Screens();
    ASSERT_LT(blownUp + 10, kFirstBadge) << Screens();
    ASSERT_LT(kLastBadge, results) << Screens();
    ASSERT_LT(results + 5, kFirstTable) << Screens();

    // Before the blast the HUD stands and no badge; after it the badge, once
    // faded in (50 ticks from the finish), in the middle of the view,
    // swinging: its width changes frame to frame, by three pixels over the
    // swing (an insect flying behind the badge once widened one frame's
    // patch by 30 more).
    auto patchAt = [&](long frame) {
        golden::Picture picture;
        std::string error;
        EXPECT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << frame << ": " << error;
        return GoldAround(picture);
    };
    EXPECT_LT(patchAt(kBeforeBlast).count, 10);
    int narrowest = 1000, widest = 0;
    for (long frame = kFirstBadge; frame <= kLastBadge; frame += kBadgeStep) {
        const GoldPatch badge = patchAt(frame);
        EXPECT_GT(badge.count, 150) << "frame " << frame << ": no badge";
        EXPECT_NEAR(badge.x, 160.0f, 12.0f) << "frame " << frame;
        EXPECT_NEAR(badge.y, 120.0f, 12.0f) << "frame " << frame;
        narrowest = std::min(narrowest, badge.width);
        widest = std::max(widest, badge.width);
    }
    EXPECT_GE(widest - narrowest, 3) << "the badge does not turn";
    ExpectShotMatches(kFirstBadge + 15, "playthrough_knocked_out_on_the_podium");

    // The results say what the badge said: the player first, with the race
    // time of its line (from the start signal, tick 660), then the two
    // riders still racing, and last the rider blown up before its line,
    // "Out". The table shows a time in each of the first three rows and
    // "Out" in the last, frame after frame.
    const std::vector<ResultsRow> rows = ResultsRows(errors_);
    ASSERT_EQ(rows.size(), 4u) << Screens();
    EXPECT_EQ(rows[0].rider, 0);
    EXPECT_EQ(rows[0].time, TickSaid(errors_, "lap: rider 0 reaches lap 6 of 5") - 660);
    EXPECT_EQ(rows[3].rider, 2);
    EXPECT_EQ(rows[3].time, -1);
    EXPECT_NE(Count("race: rider 2 blown up"), 0);
    golden::Picture table;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(ShotPath(kFirstTable), &table, &error)) << error;
    const float scale = static_cast<float>(table.width) / 320.0f;
    for (long frame = kFirstTable; frame <= kLastTable; ++frame)
        EXPECT_EQ(TimeColumnGlyphs(errors_, frame, scale), (std::vector<int>{7, 7, 7, 3}))
            << "frame " << frame;
}

// The test race of one lap, the computer riding the player's bike, which
// wins it by laps: from the line on, the HUD gives way to the finish caption
// and the gold badge of first place turns in the middle of the view until
// the results, whose first row is the player's.
TEST_F(playthrough, podium_by_laps)
{
    constexpr long kBeforeLine = 1300, kFirstBadge = 1370, kLastBadge = 1610;
    std::vector<long> shots = {kBeforeLine};
    for (long frame = kFirstBadge; frame <= kLastBadge; frame += 60)
        shots.push_back(frame);
    extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_TEST_PIXELS_FROM=1250";
    Play(1660, "", shots);
    extraEnv_.clear();
    const long results =
        ExpectInOrder({"lap: rider 0 reaches lap 2 of 1", "finish order: ", "menu page 123"});
    ASSERT_GT(results, 0) << Screens();
    const long line = FrameOf("lap: rider 0 reaches lap 2 of 1");
    ASSERT_LT(kBeforeLine, line) << Screens();
    ASSERT_LT(line + 25, kFirstBadge) << "the badge fades in over 50 ticks\n" << Screens();
    ASSERT_LT(kLastBadge, results) << Screens();
    EXPECT_EQ(Count("race: rider 0 knocked out"), 0) << "finished by laps, not out\n" << Screens();
    // The results' first row, as the badge says.
    const std::vector<ResultsRow> rows = ResultsRows(errors_);
    ASSERT_FALSE(rows.empty()) << Screens();
    EXPECT_EQ(rows[0].rider, 0);
    EXPECT_GE(rows[0].time, 0);

    golden::Picture picture;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(ShotPath(kBeforeLine), &picture, &error)) << error;
    EXPECT_LT(GoldInTheMiddle(picture), 10) << "a badge before the line";
    int least = 100000, most = 0;
    for (long frame = kFirstBadge; frame <= kLastBadge; frame += 60) {
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << frame << ": " << error;
        const int gold = GoldInTheMiddle(picture);
        EXPECT_GT(gold, 200) << "frame " << frame << ": no badge";
        least = std::min(least, gold);
        most = std::max(most, gold);
        ExpectCaptionAlone(errors_, frame);
    }
    EXPECT_GE(most - least, 200) << "the badge does not turn: " << least << " to " << most;
    ExpectShotMatches(kFirstBadge + 60, "playthrough_podium_by_laps");
}

// The first round of the test cup, eight riders, one lap, the model of a
// person riding the player's bike: it holds the brake on the grid for a
// couple of seconds after the start and sets off behind the field, and
// finishes the lap by laps off the podium. From the line on the HUD gives
// way to the finish caption with no badge, and the results row the player
// at the place the laps gave.
TEST_F(playthrough, finished_off_the_podium)
{
    constexpr long kBeforeLine = 1620, kFirstCaption = 1645, kLastCaption = 1675;
    std::vector<long> shots = {kBeforeLine};
    for (long frame = kFirstCaption; frame <= kLastCaption; frame += 15)
        shots.push_back(frame);
    extraEnv_ = " QUARNEL_TEST_CUP=1 QUARNEL_TEST_HUMAN=200,200,2750,8 QUARNEL_TEST_TEXT_BOXES=1"
                " QUARNEL_TEST_PIXELS_FROM=" +
                std::to_string(kBeforeLine - 20);
    Play(1700, "at 1 key k down\nat 1460 key k up\n", shots);
    extraEnv_.clear();
    const long results =
        ExpectInOrder({"race set-up: track 0, game mode 6, 1 players of 8 bikes",
                       "lap: rider 0 reaches lap 2 of 1", "finish order: ", "menu page 123"});
    ASSERT_GT(results, 0) << Screens();
    const long line = FrameOf("lap: rider 0 reaches lap 2 of 1");
    ASSERT_LT(kBeforeLine, line) << Screens();
    ASSERT_LT(line, kFirstCaption) << Screens();
    ASSERT_LT(kLastCaption, results) << Screens();
    EXPECT_EQ(Count("race: rider 0 knocked out"), 0) << "finished by laps, not out\n" << Screens();

    // The place the laps gave: one after every rider over its last line
    // before the player; the results' rows (the finish order) agree.
    int place = 1;
    for (const LogLine& l : log_)
        if (l.frame < line && l.text.rfind("lap: rider ", 0) == 0 &&
            l.text.find(" reaches lap 2 of 1") != std::string::npos)
            ++place;
    EXPECT_GE(place, 4) << Screens();
    const std::vector<ResultsRow> rows = ResultsRows(errors_);
    ASSERT_GE(rows.size(), static_cast<size_t>(place)) << Screens();
    EXPECT_EQ(rows[place - 1].rider, 0) << Screens();
    // and the cup's points are that place's.
    EXPECT_EQ(Count("series round 0: place " + std::to_string(place) + ", "), 1) << Screens();

    // Before the line the HUD, whose figures are pictures, not text; after
    // it the caption alone stands centred, and no gold badge turns in the
    // middle of the view.
    EXPECT_EQ(errors_.find("frame " + std::to_string(kBeforeLine) + " text boxes: "), std::string::npos)
        << "a caption before the line";
    for (long frame = kFirstCaption; frame <= kLastCaption; frame += 15) {
        ExpectCaptionAlone(errors_, frame);
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << frame << ": " << error;
        EXPECT_LT(GoldInTheMiddle(picture), 10) << "frame " << frame << ": a badge off the podium";
    }
}

}  // namespace
