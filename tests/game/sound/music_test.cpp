// The music state machine, step by step, through the CD layer's request words.
#include <gtest/gtest.h>

#include <vector>

#include "sound/cd_audio.h"
#include "sound/music.h"
#include "sound/music_internal.h"

namespace {

// One step's snapshot: the machine's state and fade level, plus the track and volume requests that
// the CD layer would take after that step. The defaulted == lets EXPECT_EQ compare whole traces at
// once.
struct Trace {
    int32_t state, level, track, volume;
    bool operator==(const Trace&) const = default;
};

// Lets gtest print a mismatched Trace field by field, not as raw bytes.
std::ostream& operator<<(std::ostream& out, const Trace& t)
{
    return out << "{state " << t.state << ", level " << t.level << ", track " << t.track << ", volume "
               << t.volume << "}";
}

// Steps the machine n times; after each step the CD layer's frame takes the
// requests, as the frame render does.
std::vector<Trace> Steps(int n)
{
    // Before each step, the requests are reset to 0 and -1, which are the values for "nothing
    // asked". A recorded track or volume is then only what that one step requested.
    std::vector<Trace> trace;
    for (int i = 0; i < n; ++i) {
        CdTrackRequest = 0;
        g_CdVolumeRequest = -1;
        UpdateMusic();
        trace.push_back({g_Music.state, g_Music.level, CdTrackRequest, g_CdVolumeRequest});
    }
    // Clears the last step's requests so that the next Steps call, or the next test, starts with
    // none pending.
    CdTrackRequest = 0;
    g_CdVolumeRequest = -1;
    return trace;
}

constexpr int32_t kFull = 0x10000;
// 32767 * 3 / 4 = 24575.25, truncated to 24575.
constexpr int32_t kFullCd = 24575;  // three quarters of 32767

// With fade rates of 0, the first step asks for track 6 (tune 5 plus one) at level 0, and the next
// step jumps straight to full. Halving the music volume gives 24575 / 2 = 12287; after that
// request, the following step is quiet again.
TEST(Music, ATuneFromIdleStartsThenReachesFullVolume)
{
    SetMusicFadeRates(0, 0);
    RequestMusic(5);
    std::vector<Trace> want = {
        {kMusicFadingIn, 0, 6, 0},
        {kMusicPlaying, kFull, 0, kFullCd},
        {kMusicPlaying, kFull, 0, -1},  // nothing more while nothing changes
    };
    EXPECT_EQ(Steps(3), want);
    SetMusicVolume(0x8000);
    EXPECT_EQ(Steps(2),
              (std::vector<Trace>{{kMusicPlaying, kFull, 0, 12287}, {kMusicPlaying, kFull, 0, -1}}));
}

TEST(Music, ReRequestingThePlayingTuneFadesItOutAndStartsItAgain)
{
    SetMusicFadeRates(0, 0);
    RequestMusic(5);
    Steps(2);
    // A rate of 2 makes each step 0x8000. The first step halves the level, the second reaches 0,
    // stops the CD (track -1) and passes through Idle. Only then does the pending tune start
    // again.
    SetMusicFadeRates(2, 0);
    RequestMusic(5);
    std::vector<Trace> want = {
        {kMusicFadingOut, kFull / 2, 0, kFullCd / 2},
        {kMusicStopped, 0, -1, 0},
        {kMusicIdle, 0, 0, -1},
        {kMusicFadingIn, 0, 6, 0},
        {kMusicPlaying, kFull, 0, kFullCd},
    };
    EXPECT_EQ(Steps(5), want);
}

TEST(Music, StopWhileFadingInFadesOutFromWhereItWas)
{
    // A rate of 4 gives steps of 0x4000, so three steps rise 0, 0x4000, 0x8000. The stop then
    // fades from 0x8000: 0x4000 gives 24575 / 4 = 6143, and 0 gives Stopped.
    SetMusicFadeRates(4, 4);
    RequestMusic(21);
    std::vector<Trace> in = Steps(3);
    EXPECT_EQ(in[0].track, 22);
    EXPECT_EQ(in[2], (Trace{kMusicFadingIn, kFull / 2, 0, 12287}));
    StopMusic();
    std::vector<Trace> want = {
        {kMusicFadingOut, kFull / 4, 0, 6143},
        {kMusicStopped, 0, -1, 0},
        {kMusicIdle, 0, 0, -1},
        {kMusicIdle, 0, 0, -1},  // silence was asked for: nothing starts
    };
    EXPECT_EQ(Steps(4), want);
}

TEST(Music, StopWhileIdleAndTheDuckFactor)
{
    StopMusic();
    EXPECT_EQ(Steps(2), (std::vector<Trace>{{kMusicIdle, 0, 0, -1}, {kMusicIdle, 0, 0, -1}}));
    SetMusicFadeRates(0, 0);
    RequestMusic(0);
    Steps(2);
    // A scale of 0 mutes the CD at full level, and 128 halves it. Each change of scale brings one
    // new volume request on the next step.
    g_MusicVolumeScale = 0;
    EXPECT_EQ(Steps(2), (std::vector<Trace>{{kMusicPlaying, kFull, 0, 0}, {kMusicPlaying, kFull, 0, -1}}));
    g_MusicVolumeScale = 128;
    EXPECT_EQ(Steps(1)[0].volume, kFullCd / 2);
}

TEST(Music, FadeRatesAreHeldToTheirRange)
{
    struct Case {
        int32_t steps, want;
    };
    // Any count of 1 or less gives a whole 0x10000 step, so the change happens at once. A count of
    // n gives 0x10000 / n truncated; for 3 that is 21845. A count of 0x20000 would give 0, and is
    // held at 1 so that a fade still ends.
    for (Case c : {Case{-5, kFull}, Case{0, kFull}, Case{1, kFull}, Case{3, 21845}, Case{0x20000, 1}}) {
        SetMusicFadeRates(c.steps, c.steps);
        EXPECT_EQ(g_Music.fadeOutStep, c.want) << c.steps;
        EXPECT_EQ(g_Music.fadeInStep, c.want) << c.steps;
    }
}

}  // namespace
