// The CD step of the frame render: each request is carried out once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/millisecond_clock.h"
#include "sound/cd_audio.h"

namespace {

TEST(CdAudio, RequestsCountOnceAndTheLastVolumeWins)
{
    struct Case {
        int32_t track, volume;
        uint16_t wantVolume;
    };
    const Case cases[] = {
        {3, 0x1234, 0x1234},
        {-1, -1, 0x1234},      // stop; no volume request keeps the volume
        {99, 0x7FFF, 0x7FFF},  // a request past the track table plays nothing
        {0, 0x10000 + 5, 5},   // the low 16 bits
    };
    for (const Case& c : cases) {
        CdTrackRequest = c.track;
        g_CdVolumeRequest = c.volume;
        UpdateCDAudio();
        EXPECT_EQ(CdTrackRequest, 0) << c.track;
        EXPECT_EQ(g_CdVolumeRequest, -1) << c.track;
        EXPECT_EQ(g_CdVolume, c.wantVolume) << c.track;
    }
}

TEST(CdAudio, WithoutADiscTheGameRunsSilent)
{
    host::SetClockMode(host::ClockMode::Fixed);
    setenv("QUARNEL_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    FindCDAuxDevice();
    OpenCDAudio();
    CdTrackRequest = 2;  // tune 1: track 8
    UpdateCDAudio();
    for (int i = 0; i < 100; ++i) {
        host::ClockPass();
        UpdateCDAudio();
    }
    CdTrackRequest = -1;
    UpdateCDAudio();
    StopCDAudio();
    std::string log = testing::internal::GetCapturedStderr();
    unsetenv("QUARNEL_DEBUG");
    EXPECT_NE(log.find("couldnt find no CD devices!"), std::string::npos) << log;
    EXPECT_NE(log.find("Actual volume is 0"), std::string::npos) << log;
    EXPECT_NE(log.find("PlayAudioTrack() - unable to open CD - error: "), std::string::npos) << log;
    // One play error for the request and none from a replay: nothing started.
    const std::string play = "PlayAudioTrack() - unable to play track 8 - error: ";
    size_t at = log.find(play);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(play, at + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("CD started"), std::string::npos) << log;
}

TEST(CdAudio, ANormalRunSaysOnceThatThereIsNoMusic)
{
    unsetenv("QUARNEL_DEBUG");
    testing::internal::CaptureStderr();
    OpenCDAudio();
    OpenCDAudio();
    std::string log = testing::internal::GetCapturedStderr();
    size_t at = log.find("unable to open CD");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("unable to open CD", at + 1), std::string::npos) << log;
}

}  // namespace
