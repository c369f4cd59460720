// The CD step of the frame render: each request is carried out once.
#include <gtest/gtest.h>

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

}  // namespace
