#include "sound/cd_audio.h"

#include "host/millisecond_clock.h"
#include "platform/debug_print.h"

int32_t CdTrackRequest;
int32_t g_CdVolumeRequest = -1;
uint16_t g_CdVolume;
const int32_t CdTrackTable[kCdTrackTableSize] = {0, 3,  8, 1,  1,  1, 1, 1, 1,  4,  5,  14, 11,
                                                 7, 13, 2, 16, 10, 9, 1, 6, 15, 12, 17, 1,  1};

namespace {

// The CD as far as this host has one: never open, so nothing plays.
struct CdState {
    bool open = false;
    uint32_t currentTrack = 0;
    bool playing = false;
    uint32_t endTime = 0;
    int32_t loopTrack = 0;
};
CdState g_cd;

}  // namespace

void FindCDAuxDevice()
{
    DebugPrintf("couldnt find no CD devices!\n");
}

void OpenCDAudio()
{
}

void PlayAudioTrack()
{
    g_cd.playing = false;
    // mended: a request beyond the table read past its end.
    if (CdTrackRequest <= 0 || CdTrackRequest >= kCdTrackTableSize) {
        DebugPrintf("PlayAudioTrack() - no track for request %d\n", static_cast<int>(CdTrackRequest));
        return;
    }
    g_cd.currentTrack = static_cast<uint32_t>(CdTrackTable[CdTrackRequest]);
    if (!g_cd.open) {
        DebugPrintf("PlayAudioTrack() - unable to play track %d - error: %s\n",
                    static_cast<int>(g_cd.currentTrack), "no CD device");
        return;
    }
}

void SetCDVolume()
{
    // No auxiliary CD device on this host: the volume is only kept.
}

void UpdateCDAudio()
{
    if (CdTrackRequest > 0) {
        g_cd.loopTrack = CdTrackRequest;
        PlayAudioTrack();
    }
    if (CdTrackRequest == -1)
        StopCDAudio();
    if (g_CdVolumeRequest != -1) {
        g_CdVolume = static_cast<uint16_t>(g_CdVolumeRequest & 0xFFFF);
        SetCDVolume();
    }
    g_CdVolumeRequest = -1;
    CdTrackRequest = 0;
    if (g_cd.playing && static_cast<int32_t>(timeGetTime() - g_cd.endTime) > 0) {
        CdTrackRequest = g_cd.loopTrack;
        PlayAudioTrack();
        CdTrackRequest = 0;
    }
}

void StopCDAudio()
{
    g_cd.playing = false;
}
