// Play-through of the attract cycle's music: every tune the game asks for
// is heard in the captured sound as the tune of its track's file, and a
// track shorter than the stretch it plays under starts again at its end.
#include <regex>
#include <string>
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

}  // namespace
