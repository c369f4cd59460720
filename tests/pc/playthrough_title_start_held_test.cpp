// Play-through of the title with START held while the game starts (Return
// and Escape down from the first pass): the start-up message shows first,
// fades out at 8 a run, and only then does the title line fade in.
#include <string>

#include "tests/pc/playthrough.h"

namespace {

// The brightest grey among the pixels of rows [y0, y1) of a 320 x 240 shot.
int BrightestInRows(const golden::Picture& p, int y0, int y1)
{
    int most = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = &p.rgb[3 * (static_cast<size_t>(y) * p.width + x)];
            most = std::max(most, (c[0] + c[1] + c[2]) / 3);
        }
    return most;
}

TEST_F(playthrough, title_start_held_message)
{
    // The message is shown at full grey while the fade from black runs
    // (to about frame 38), fades out by frame 57 and the title line fades in
    // after it.
    constexpr long kFull = 36, kFading = 50, kTitle = 110;
    Play(120, "at 0 key return down\nat 0 key escape down\n", {kFull, kFading, kTitle});
    auto shot = [this](long frame) {
        golden::Picture picture;
        std::string error;
        EXPECT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << frame << ": " << error;
        return picture;
    };
    // The message's line lies in rows 90 to 112; the title line is drawn
    // higher, from row 34.
    const golden::Picture full = shot(kFull), fading = shot(kFading), title = shot(kTitle);
    const int fullInk = BrightestInRows(full, 90, 113), fadingInk = BrightestInRows(fading, 90, 113);
    EXPECT_GT(fullInk, 60) << "the message is not shown";
    EXPECT_GT(fadingInk, 10) << "the message is gone before its fade";
    EXPECT_LT(fadingInk * 3, fullInk * 2) << "the message does not fade";
    EXPECT_LT(BrightestInRows(full, 0, 80), 10) << "the title line shows with the message";
    EXPECT_LT(BrightestInRows(title, 90, 113), 10) << "the message outlasts its fade";
    EXPECT_GT(BrightestInRows(title, 0, 80), 30) << "the title line never came";

    // Over the frames: lit while the message holds, darker frame after frame
    // while it fades, black between, then the title line's own fade-in,
    // which shows from its first frames at its own alpha.
    EXPECT_GT(LumaOver(30, 40).least, 0.4);
    // The black between: the darkest frame after the message's fade.
    long black = 50;
    for (long f = 50; f <= 62; ++f)
        black = Luma(f) < Luma(black) ? f : black;
    EXPECT_LT(Luma(black), 0.02) << "no black between the message and the title line";
    for (long f = 41; f < black; ++f)
        EXPECT_LE(Luma(f + 1), Luma(f)) << "frame " << f + 1 << " is brighter during the fade";
    for (long f = black; f < black + 8; ++f)
        EXPECT_GE(Luma(f + 1), Luma(f)) << "frame " << f + 1 << " is darker during the title line's fade-in";
    EXPECT_GT(Luma(black + 8), Luma(black) + 0.05) << "the title line does not fade in";
    EXPECT_GT(Luma(100), Luma(70));
}

}  // namespace
