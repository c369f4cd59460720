// Play-through of a race with weapons: the test race (the computer steering
// the player's bike) with the fire key tapped all the way round, as a player
// holding on to the trigger would, and the camera keys the player's own.
#include "tests/pc/playthrough.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The fire key tapped every 20 passes.
std::string TapFire(int from, int to)
{
    std::string script;
    for (int pass = from; pass < to; pass += 20)
        script +=
            "at " + std::to_string(pass) + " key f down\nat " + std::to_string(pass + 2) + " key f up\n";
    return script;
}

// The player picks a weapon up, fires it, and goes on picking weapons up:
// the weapons stay in play after the first firing and its blast. Camera
// nearer, held past the nearest chase and pressed again, brings the close
// camera, whose HUD shows the held weapon's icon; on the third lap the
// player's laser fires and its cut-away opens in the inset.
TEST_F(playthrough, weapons_fire_after_stun)
{
    const long closeShot = 1150;
    const long insetShot = 2830;
    const std::string closeCamera =
        "at 1400 key i down\nat 1700 key i up\nat 1800 key i down\nat 1804 key i up\n";
    extraEnv_ = " QUARNEL_TEST_RACE=3";
    Play(static_cast<int>(insetShot), TapFire(600, 2 * insetShot) + closeCamera, {closeShot, insetShot});
    EXPECT_GT(ExpectInOrder({"test race: 3 laps", "weapon: rider 0 takes type", "weapon: rider 0 fires type",
                             "weapon: rider 0 takes type"}),
              0)
        << errors_;

    // The icon shows only in the close camera, which the keys bring after
    // the start.
    const long icon = FrameOf("hud: rider 0's held weapon icon of type ");
    ASSERT_GT(icon, FrameOf("race set-up: ")) << Screens();
    ASSERT_LT(icon, closeShot) << Screens();
    ExpectShotMatches(closeShot, "playthrough_held_weapon_icon");

    // The laser's cut-away: posted as it fires, the inset grown by the shot.
    const long laser = ExpectInOrder({"weapon: rider 0 fires type 25", "camera: inset event 7 posted"});
    ASSERT_GT(laser, 0) << Screens();
    ASSERT_LT(laser + 20, insetShot) << Screens();
    ExpectShotMatches(insetShot, "playthrough_laser_inset");
}

// The salvo course (the eighth track): its pickups deal the flamethrower
// and the two-missile salvo in turn. A computer rider that has burnt the
// riders behind it and then holds the salvo narrows its band onto the rider
// ahead and closes on it.
TEST_F(playthrough, salvo_rider_closes_on_the_rider_ahead)
{
    extraEnv_ = " QUARNEL_TEST_RACE=5 QUARNEL_TEST_TRACK=8";
    pixelsUnread_ = true;
    Play(3000);
    const long closes = ExpectInOrder({"race set-up: track 7,", "weapon: rider 1 fires type 20",
                                       "weapon: rider 1 takes type 4", "cpu: rider 1 closes on rider"});
    EXPECT_GT(closes, 0) << Screens();
}

// The spread of brightness (0..255) over the picture's rectangle x0..x1,
// y0..y1: the largest less the smallest.
int LumaSpread(const golden::Picture& p, int x0, int y0, int x1, int y1)
{
    int least = 255, most = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = &p.rgb[3 * static_cast<size_t>(y * p.width + x)];
            const int luma = (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000;
            least = std::min(least, luma);
            most = std::max(most, luma);
        }
    return most - least;
}

// On the second track the player sets return gates that send it back a lap
// later, and takes the static pulse from the first pickup, whose script deals it on its seventh take (on the
// fifth lap, near frame 3,830), and fires it some 70 frames later: the inset films the pulse running down the
// road, not one flat colour. The pickups that deal it first on the odd-numbered courses stand at a bend's
// exit, off the riders' lines.
TEST_F(playthrough, static_pulse_inset)
{
    const long shot = 3950;
    // Only the last picture is read: drawn from a little before it.
    extraEnv_ =
        " QUARNEL_TEST_RACE=7 QUARNEL_TEST_TRACK=2 QUARNEL_TEST_PIXELS_FROM=" + std::to_string(shot - 60);
    Play(static_cast<int>(shot), TapFire(600, 2 * static_cast<int>(shot)), {shot});
    const long fired = ExpectInOrder({"weapon: rider 0 takes type 17", "weapon: rider 0 fires type 17"});
    ASSERT_GT(fired, 0) << Screens();
    // On the way the player sets return gates, and a lap later rides through
    // them and is sent back: its view flashes as the bike jumps back.
    const long warp = ExpectInOrder({"weapon: rider 0 fires type 15", "weapon: rider 0 sets return gates",
                                     "weapon: rider 0 sent back through the gates"});
    ASSERT_GE(warp - 6, shot - 60) << Screens();
    EXPECT_GT(Luma(warp + 2), LumaOver(warp - 6, warp).most + 30) << "no flash as the rider is sent back";
    ASSERT_LT(fired + 40, shot) << Screens();
    golden::Picture picture;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(ShotPath(shot), &picture, &error)) << error;
    ASSERT_EQ(picture.width, 320);
    // The inset sits at the bottom of the screen between the gauges.
    EXPECT_GT(LumaSpread(picture, 134, 196, 192, 222), 60) << "the inset shows one flat colour";
}

// The weapons course (the fourth track) with the fire key tapped all the way
// round: its pickups deal, each alone, what the other courses seldom hand a
// player, and within three laps the player takes and fires the four-missile
// salvo (its four missiles launched), the three and four homing missiles
// (each fire launching one) and the cloak, and throws bombs
// under the roof that rocks over its second straight, where they hang. The
// taps between weapons charge and fire the bike's own gun. Fired a second
// time, the cloak's shimmer wraps the player's bike as it fades, and once
// it has faded out the bike is see-through, frame after frame.
TEST_F(playthrough, weapons_course)
{
    const long cloaked = 3090, hidden = 3215, end = 3230;
    extraEnv_ = " QUARNEL_TEST_RACE=5 QUARNEL_TEST_TRACK=4 QUARNEL_TEST_PIXELS_FROM=3030";
    std::vector<long> shots = {cloaked};
    for (long f = hidden; f <= end; ++f)
        shots.push_back(f);
    Play(static_cast<int>(end), TapFire(600, 2 * static_cast<int>(end)), shots);
    ASSERT_GT(FrameOf("race set-up: track 3,"), 0) << Screens();
    for (const std::vector<std::string>& steps : std::vector<std::vector<std::string>>{
             {"weapon: rider 0 takes type 5", "weapon: rider 0 fires type 5 ",
              "weapon: rider 0 launches a missile of type 5 ",
              "weapon: rider 0 launches a missile of type 5 ",
              "weapon: rider 0 launches a missile of type 5 ",
              "weapon: rider 0 launches a missile of type 5 "},
             {"weapon: rider 0 takes type 9", "weapon: rider 0 fires type 9 ",
              "weapon: rider 0 launches a missile of type 9 "},
             {"weapon: rider 0 takes type 10", "weapon: rider 0 fires type 10 ",
              "weapon: rider 0 launches a missile of type 10 "},
             {"weapon: rider 0 takes type 24", "weapon: rider 0 sets a bomb at tick ",
              "hanging under a roof that moves"},
             {"race set-up: ", "weapon: rider 0's gun fires a level "}})
        EXPECT_GT(ExpectInOrder(steps), 0) << steps.back();
    const long cloak = ExpectInOrder({"weapon: rider 0 takes type 28", "weapon: rider 0 fires type 28 ",
                                      "weapon: rider 0 takes type 28", "weapon: rider 0 fires type 28 "});
    ASSERT_GT(cloak, 3030) << Screens();
    ASSERT_LT(cloak + 20, cloaked) << Screens();
    EXPECT_GE(Count("hanging under a roof that moves"), 2);
    // The rocking roof carries the first bomb hanging under it: where it is
    // said to be, tick after tick until the next bomb, rises and falls with
    // the roof.
    float least = 1e9f, most = -1e9f;
    int said = 0, bombs = 0;
    for (const LogLine& line : log_) {
        if (line.text.find("sets a bomb") != std::string::npos)
            bombs += bombs > 0 || line.text.find("a roof that moves") != std::string::npos ? 1 : 0;
        float x = 0, y = 0, z = 0;
        if (bombs != 1 || std::sscanf(line.text.c_str(), "weapon: bomb carried to %f %f %f", &x, &y, &z) != 3)
            continue;
        ++said;
        least = std::min(least, y);
        most = std::max(most, y);
    }
    EXPECT_GE(said, 10);
    EXPECT_GT(most - least, 3.0f) << "the bombs stay put under a roof that rocks";
    ExpectShotMatches(cloaked, "playthrough_cloaked_bike");
    // Faded out in full, the player's bike draws at a quarter over the road:
    // frame after frame hardly a pixel of its red paint shows.
    auto red = [](int r, int g, int b) { return r >= 150 && g < 80 && b < 80; };
    for (long f = hidden; f <= end; ++f) {
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(f), &picture, &error)) << f << ": " << error;
        EXPECT_LT(PixelsIn(picture, 120, 100, 200, 180, red), 40)
            << "frame " << f << ": the cloaked bike is drawn solid";
    }
}

// On the weapons course, the fire key tapped and the cameras the player's
// keys reach, the chase camera passes a pickup flashing as it changes its
// icon (near frame 1,519), then the player takes the next one: frame after
// frame the flash is a glint at the pickup, not a square that whites out the
// view (the HUD and the sky's stars hold about 2% of a frame in near-white).
TEST_F(playthrough, pickup_flash_is_a_glint_not_a_white_square)
{
    const long from = 1490, to = 1540;
    extraEnv_ = " QUARNEL_TEST_RACE=2 QUARNEL_TEST_TRACK=4 QUARNEL_TEST_PIXELS_FROM=1480";
    Play(static_cast<int>(to), TapFire(600, 3000) + CameraKeysOfAWeaponsRace(), FramesFrom(from, to));
    const long taken = FrameOf("weapon: rider 0 takes type", from);
    ASSERT_GT(taken, 0) << Screens();
    ASSERT_LT(taken, to) << Screens();
    auto nearWhite = [](int r, int g, int b) { return std::min({r, g, b}) >= 230; };
    for (long frame = from; frame <= to; ++frame) {
        const golden::Picture p = PictureOf(frame);
        ASSERT_FALSE(p.rgb.empty());
        EXPECT_LE(PixelsIn(p, 0, 0, p.width, p.height, nearWhite), p.width * p.height * 8 / 100)
            << "frame " << frame << ": a pickup's flash whites out the view";
    }
}

// Between two neighbouring pixels, a step in the green or cyan light alone
// (red unchanged, blue unchanged or changing with green): the ring of a
// pickup resting on a surface added to the view and cut off along a line.
bool TintStep(const golden::Picture& p, int x, int y, int dx, int dy)
{
    const uint8_t* a = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
    const uint8_t* b = &p.rgb[(static_cast<size_t>(y + dy) * p.width + x + dx) * 3];
    const int r = b[0] - a[0], g = b[1] - a[1], bl = b[2] - a[2];
    return std::abs(g) >= 32 && std::abs(r) <= 6 && (std::abs(bl) <= 6 || std::abs(bl - g) <= 6);
}

// On the third course the player drives through a pickup (near frame 767):
// its glow ring, a green light round the disc, reads as a soft glow frame
// after frame as the chase camera closes in and passes it, not as patches
// cut off by straight edges over the sky and the barriers (the sky's clouds
// and the views' own edges make a few such steps a frame; the cut-off ring
// made some 30, and more than 200 in the frame the player drives through).
TEST_F(playthrough, pickup_ring_is_a_soft_glow_round_its_disc)
{
    const long from = 745, to = 775;
    extraEnv_ = " QUARNEL_TEST_RACE=2 QUARNEL_TEST_TRACK=3 QUARNEL_TEST_PIXELS_FROM=740";
    Play(static_cast<int>(to), TapFire(600, 3000), FramesFrom(from, to));
    const long taken = FrameOf("weapon: rider 0 takes type", from);
    ASSERT_GT(taken, from) << Screens();
    ASSERT_LT(taken, to) << Screens();
    long steps = 0;
    for (long frame = from; frame <= to; ++frame) {
        const golden::Picture p = PictureOf(frame);
        ASSERT_FALSE(p.rgb.empty());
        // The upper part of the view, where the ring stands over the sky.
        for (int y = 0; y < p.height * 5 / 12; ++y)
            for (int x = 0; x + 1 < p.width; ++x)
                steps += (TintStep(p, x, y, 1, 0) ? 1 : 0) + (TintStep(p, x, y, 0, 1) ? 1 : 0);
    }
    EXPECT_LE(steps, 8 * (to - from + 1)) << steps << " steps: straight-edged patches of the pickup's ring";
}

// On the third course, with the fire key tapped all the way round, the
// player takes the auto gun on the sixth lap: its turret rises out of the
// back of the bike and, fired, puts a shot into the pool every few ticks,
// leading the rider beside it, whom they hit again and again.
TEST_F(playthrough, auto_gun_on_the_players_bike)
{
    const long firing = 4740;
    // Only the last picture is read: drawn from a little before it.
    extraEnv_ =
        " QUARNEL_TEST_RACE=7 QUARNEL_TEST_TRACK=3 QUARNEL_TEST_PIXELS_FROM=" + std::to_string(firing - 50);
    Play(static_cast<int>(firing), TapFire(600, 2 * static_cast<int>(firing)), {firing});
    const long fired = ExpectInOrder({"race set-up: track 2,", "weapon: rider 0 takes type 30",
                                      "weapon: rider 0 fires type 30 ", "hit by a shot of rider 0"});
    ASSERT_GT(fired, 0) << Screens();
    ASSERT_LT(fired + 10, firing) << Screens();
    EXPECT_GE(Count("hit by a shot of rider 0"), 5);
    ExpectShotMatches(firing, "playthrough_auto_gun");
    golden::Picture picture;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(ShotPath(firing), &picture, &error)) << error;
    // The turret's blue-green body over the back of the bike, in the middle
    // of the view above the gauges.
    EXPECT_GT(
        PixelsIn(picture, 130, 140, 195, 200, [](int r, int g, int b) { return r < 40 && g > 80 && b > 90; }),
        500)
        << "no turret on the bike";
    // The green of its muzzle flash and of its shots on their way across
    // the road.
    EXPECT_GT(PixelsIn(picture, 0, 0, 320, 190, [](int r, int g, int b) { return g > r + 60 && g > b + 60; }),
              300)
        << "no shots in flight";
}

// The fire key held with no weapon in hand charges the bike's own gun, whose
// glow grows at the bike until the key is let go and it fires. The same race
// run again without the hold draws the same pictures before the charge, and
// while it charges differs only by the glow: pixels gathered at the player's
// bike, each brighter, the glow's light added to what lies behind it, in
// every frame of the charge no more than its alpha of 64 lets through.
TEST_F(playthrough, charge_glow_shows_at_the_bike)
{
    const long before = 630, charging = 720;
    const std::vector<long> span = {700, 705, 710, 715, 720, 725, 730};
    extraEnv_ = " QUARNEL_TEST_RACE=3 QUARNEL_TEST_PIXELS_FROM=610";
    auto pictures = [&]() {
        std::vector<golden::Picture> taken(2);
        std::string error;
        for (size_t i = 0; i < taken.size(); ++i)
            EXPECT_TRUE(golden::ReadPngFile(ShotPath(i == 0 ? before : charging), &taken[i], &error))
                << error;
        return taken;
    };
    std::vector<long> shots = {before};
    shots.insert(shots.end(), span.begin(), span.end());
    // The light the glow adds to each channel in every frame of the span.
    std::vector<golden::Picture> heldSpan, plainSpan;
    auto spanPictures = [&](std::vector<golden::Picture>& taken) {
        std::string error;
        taken.resize(span.size());
        for (size_t i = 0; i < span.size(); ++i)
            EXPECT_TRUE(golden::ReadPngFile(ShotPath(span[i]), &taken[i], &error)) << error;
    };
    Play(750, Keys({{1300, "f"}}, 180), shots);
    spanPictures(heldSpan);
    EXPECT_EQ(FrameOf("weapon: rider 0 takes type"), -1) << "a weapon in hand takes the key from the gun";
    const long fired = FrameOf("weapon: rider 0's gun fires a level ");
    ASSERT_GT(fired, charging) << Screens();
    const std::vector<golden::Picture> held = pictures();
    Play(750, "", shots);
    EXPECT_EQ(FrameOf("weapon: rider 0's gun fires"), -1);
    const std::vector<golden::Picture> plain = pictures();
    spanPictures(plainSpan);
    for (size_t i = 0; i < span.size(); ++i) {
        ASSERT_EQ(heldSpan[i].rgb.size(), plainSpan[i].rgb.size());
        int added = 0;
        for (size_t k = 0; k < heldSpan[i].rgb.size(); ++k)
            added = std::max(added, heldSpan[i].rgb[k] - plainSpan[i].rgb[k]);
        // A texel of full white at alpha 64 adds 64.
        EXPECT_LE(added, 66) << "frame " << span[i] << ": the glow is brighter than its alpha gives";
    }
    ASSERT_EQ(held[0].rgb.size(), plain[0].rgb.size());
    EXPECT_TRUE(held[0].rgb == plain[0].rgb) << "the runs differ before the charge";
    const golden::Picture &glow = held[1], &none = plain[1];
    ASSERT_EQ(glow.rgb.size(), none.rgb.size());
    int changed = 0, darker = 0, x0 = glow.width, y0 = glow.height, x1 = 0, y1 = 0;
    for (int y = 0; y < glow.height; ++y)
        for (int x = 0; x < glow.width; ++x) {
            const size_t at = 3 * static_cast<size_t>(y * glow.width + x);
            if (std::equal(&glow.rgb[at], &glow.rgb[at + 3], &none.rgb[at]))
                continue;
            ++changed;
            for (int c = 0; c < 3; ++c)
                darker += glow.rgb[at + c] < none.rgb[at + c] ? 1 : 0;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    EXPECT_GT(changed, 100) << "no glow drawn";
    EXPECT_EQ(darker, 0) << "the glow darkens what lies behind it";
    // The player's bike stands in the middle of the view, its rider's back
    // about 120 pixels down.
    EXPECT_GE(x0, 130);
    EXPECT_LE(x1, 190);
    EXPECT_GE(y0, 95);
    EXPECT_LE(y1, 150);
}

// On the sixth course the player takes the flamethrower and fires it: while
// its trail burns, the tail lamp's beam glows red from under the bike's tail;
// once the trail has gone out the lamps go out with it, and frame after
// frame, long after, the road below the horizon keeps its own colours, with
// no red wash where no flame is.
TEST_F(playthrough, no_red_wash_after_the_flame)
{
    const long from = 2500, to = 2540;
    extraEnv_ = " QUARNEL_TEST_RACE=3 QUARNEL_TEST_TRACK=6 QUARNEL_TEST_PIXELS_FROM=2450";
    std::vector<long> span;
    for (long f = from; f <= to; ++f)
        span.push_back(f);
    Play(static_cast<int>(to), TapFire(600, 2 * static_cast<int>(to)), span);
    const long fired = ExpectInOrder({"weapon: rider 0 takes type 20", "weapon: rider 0 fires type 20 "});
    ASSERT_GT(fired, 0);
    // The trail burns 600 ticks, two a frame.
    ASSERT_LT(fired + 320, from) << Screens();
    for (long frame : span) {
        golden::Picture p;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &p, &error)) << frame << ": " << error;
        const int red = PixelsIn(p, 0, p.height / 2, p.width, p.height,
                                 [](int r, int g, int b) { return r - std::max(g, b) > 50; });
        EXPECT_LT(red, p.width * p.height / 20) << "a red wash over the road at frame " << frame;
    }
}

// The longest run of rows down one column of the box over which the
// brightness steps the same way by `step` or more into the next column: a
// straight upright edge.
int LongestUprightEdge(const golden::Picture& p, int x0, int y0, int x1, int y1, int step)
{
    auto luma = [&p](int x, int y) {
        const uint8_t* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
        return (3 * c[0] + 6 * c[1] + c[2]) / 10;
    };
    int longest = 0;
    for (int x = x0; x < x1; ++x) {
        int run = 0, sign = 0;
        for (int y = y0; y < y1; ++y) {
            const int d = luma(x, y) - luma(x - 1, y);
            const int s = d >= step ? 1 : d <= -step ? -1 : 0;
            run = s == 0 ? 0 : s == sign ? run + 1 : 1;
            sign = s;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// On the second course the player takes the shockwave and fires it. Frame
// after frame of its release flash, which swells from the pod to many times
// its size, the light fades out towards the flash's edges: left of the bike,
// between the horizon and the HUD, no straight upright edge longer than the
// scene's own (up to 25 rows there) shows where the flash's square ends.
TEST_F(playthrough, shockwave_flash_has_no_square_edge)
{
    const long from = 1299, to = 1306;
    extraEnv_ = " QUARNEL_TEST_RACE=3 QUARNEL_TEST_TRACK=2 QUARNEL_TEST_PIXELS_FROM=1250";
    const std::vector<long> span = FramesFrom(from, to);
    Play(static_cast<int>(to), TapFire(600, 2 * static_cast<int>(to)), span);
    const long fired = ExpectInOrder({"weapon: rider 0 takes type 27", "weapon: rider 0 fires type 27 "});
    ASSERT_GT(fired, 0) << Screens();
    ASSERT_LT(fired + 20, from) << Screens();
    // The flash is up: the view far brighter than before the release.
    EXPECT_GT(LumaOver(from, to).least, Luma(fired) + 40) << Screens();
    for (long frame : span) {
        const golden::Picture p = PictureOf(frame);
        ASSERT_FALSE(p.rgb.empty());
        EXPECT_LE(LongestUprightEdge(p, 5, 60, 125, 178, 5), 28)
            << "frame " << frame << ": the flash ends in a straight edge";
    }
}

// On the sixth course the player takes the smoke screen and fires it: once
// its arms have swung out, the smoke streams from the bike's lamps, seen
// from its own camera at half strength. Frame after frame the view behind
// the smoke still shows, and the HUD drawn over it keeps its lap count.
TEST_F(playthrough, smoke_screen_leaves_the_view_and_the_hud)
{
    const long from = 2464, to = 2492;
    extraEnv_ = " QUARNEL_TEST_RACE=3 QUARNEL_TEST_TRACK=6 QUARNEL_TEST_PIXELS_FROM=2440";
    std::vector<long> span;
    for (long f = from; f <= to; ++f)
        span.push_back(f);
    Play(static_cast<int>(to), TapFire(600, 2 * static_cast<int>(to)), span);
    const long fired = ExpectInOrder({"weapon: rider 0 takes type 22", "weapon: rider 0 fires type 22 "});
    ASSERT_GT(fired, 0) << Screens();
    // The arms swing out over 30 ticks before the smoke starts.
    ASSERT_LT(fired + 5, from) << Screens();
    for (long frame : span) {
        golden::Picture p;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &p, &error)) << frame << ": " << error;
        auto white = [](int r, int g, int b) { return std::min({r, g, b}) > 240; };
        EXPECT_LT(PixelsIn(p, 0, 0, p.width, p.height, white), p.width * p.height * 3 / 4)
            << "frame " << frame << ": the smoke washes the whole view white";
        // The lap count at the top left: its digits, not one white.
        const int box = 80 * 35;
        EXPECT_GT(box - PixelsIn(p, 15, 20, 95, 55, white), 100)
            << "frame " << frame << ": the smoke covers the HUD";
    }
}

}  // namespace
