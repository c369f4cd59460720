// Play-through of the attract cycle's music: every tune the game asks for
// is heard in the captured sound as the tune of its track's file, and a
// track shorter than the stretch it plays under starts again at its end.
#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "sound/cd_audio.h"
#include "tests/host/captured_sound.h"
#include "tests/pc/playthrough.h"
#include "tools/testdata/music_tracks.h"

namespace {

struct Start {
    int tune;  // the tune asked for; the track is CdTrackTable[tune + 1]
    long ms;   // the clock when the track (or its replay) began
};

// The tune requests and the track starts of the game's log, in order: each
// start belongs to the request before it.
std::vector<Start> Starts(const std::string& log)
{
    std::vector<Start> starts;
    const std::regex said(" Requested to start CD music #(\\d+)|CD started at (\\d+)");
    int tune = -1;
    for (std::sregex_iterator it(log.begin(), log.end(), said), end; it != end; ++it) {
        if ((*it)[1].matched)
            tune = std::stoi((*it)[1]);
        else if (tune >= 0)
            starts.push_back({tune, std::stol((*it)[2])});
    }
    return starts;
}

TEST_F(playthrough, music)
{
    const std::string capture = WorkFolder() + "/music.wav";
    extraEnv_ = " QUARNEL_AUDIO=" + capture;
    pixelsUnread_ = true;
    Play(1000);
    ExpectInOrder({" Requested to start CD music #", "demo race on track 4"});
    CapturedSound a = ReadCapture(capture);
    ASSERT_GT(a.rate, 0u);
    const std::vector<Start> starts = Starts(errors_);
    ASSERT_GE(starts.size(), 2u) << errors_;
    int replays = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const Start& s = starts[i];
        const long next =
            i + 1 < starts.size() ? starts[i + 1].ms : static_cast<long>(a.s.size() * 1000 / a.rate);
        if (next - s.ms < 600)
            continue;  // too short a stretch to hear
        const int track = CdTrackTable[s.tune + 1];
        // The tune's first note is its track's own.
        EXPECT_EQ(StrongestTrack(a.Window(s.ms + 60, s.ms + 480), a.rate), track)
            << "tune " << s.tune << " at " << s.ms << " ms";
        replays += i > 0 && starts[i - 1].tune == s.tune &&
                   s.ms - starts[i - 1].ms >= testdata::kMusicTrackSeconds * 1000;
    }
    EXPECT_GT(replays, 0) << errors_.substr(0, 4000);
}

// The music volume page, from the options: Left steps the level down to 0 %,
// where the menus' tune is not heard at all, and Right raises it a step at a
// time, the tune growing louder with each step. Each level is held three
// seconds and heard at the tune's own note, apart from the page's sounds.
TEST_F(playthrough, music_volume_steps)
{
    const std::string capture = WorkFolder() + "/volume.wav";
    extraEnv_ = " QUARNEL_AUDIO=" + capture;
    pixelsUnread_ = true;
    std::vector<std::pair<int, const char*>> keys = {{600, "space"},   {900, "right"},  {1000, "right"},
                                                     {1100, "return"}, {1400, "right"}, {1500, "right"},
                                                     {1600, "return"}};
    int pass = 1900;
    for (int step = 0; step < 23; ++step, pass += 20)  // from the default 74 % down to 0 %
        keys.push_back({pass, "left"});
    pass += 200;
    for (int step = 0; step < 4; ++step, pass += 200)
        keys.push_back({pass, "right"});
    Play(pass / 2 + 100, Keys(keys, 3));
    ASSERT_GT(ExpectInOrder({"menu page 121"}), 0);
    CapturedSound a = ReadCapture(capture);
    ASSERT_GT(a.rate, 0u);
    // The frames at which the page's cursor reached 0 % and each step up.
    std::vector<long> at;
    for (const LogLine& line : log_) {
        int item = -1;
        if (std::sscanf(line.text.c_str(), "menu cursor %d", &item) != 1)
            continue;
        if (item == 0)
            at = {line.frame};
        else if (!at.empty())
            at.push_back(line.frame);
    }
    ASSERT_EQ(at.size(), 5u) << Screens();
    at.push_back(at.back() + 100);  // the last level is held as long
    // A frame is two passes of 15 ms on the fixed clock.
    const double hz = testdata::MusicTrackHz(CdTrackTable[22]);  // the menus' tune, 21
    std::vector<double> heard;
    for (size_t k = 0; k + 1 < at.size(); ++k)
        heard.push_back(Power(a.Window(at[k] * 30.0 + 400, at[k + 1] * 30.0 - 100), hz, a.rate));
    EXPECT_LT(heard[0], heard[1] * 1e-4) << "0 % against one step up";
    for (size_t k = 1; k + 1 < heard.size(); ++k)
        EXPECT_GT(heard[k + 1], heard[k] * 1.5) << "step " << k + 1;
}

}  // namespace
