#include "sound/cd_audio.h"

#include <cstdio>

#include "console/debug_print.h"
#include "host/millisecond_clock.h"
#include "host/multimedia.h"

int32_t CdTrackRequest;
int32_t g_CdVolumeRequest = -1;
uint16_t g_CdVolume;
const int32_t CdTrackTable[kCdTrackTableSize] = {0, 3,  8, 1,  1,  1, 1, 1, 1,  4,  5,  14, 11,
                                                 7, 13, 2, 16, 10, 9, 1, 6, 15, 12, 17, 1,  1};

namespace {

constexpr int kMaxCdTracks = 16;
constexpr uint32_t kErrorTextSize = 128;

struct CdState {
    MCIDEVICEID device = 0;
    int32_t trackCount = 0;
    uint32_t trackLength[kMaxCdTracks] = {};  // ms, tracks 1 to 16
    uint32_t currentTrack = 0;
    uint32_t playing = 0;
    uint32_t endTime = 0;
    int32_t loopTrack = 0;
    uint32_t auxDevice = 0;
};
CdState g_cd;

void CloseCDAudio()
{
    if (g_cd.device == 0)
        return;
    MCI_GENERIC_PARMS close{};
    mciSendCommandA(g_cd.device, MCI_CLOSE, 0, reinterpret_cast<uintptr_t>(&close));
    g_cd.device = 0;
}

// The device's length of one track, 0 when it cannot say.
uint32_t QueryTrackLength(uint32_t track)
{
    MCI_STATUS_PARMS status{};
    status.item = MCI_STATUS_LENGTH;
    status.track = track;
    // Errors are ignored: the length stays 0 and the track simply replays at once.
    mciSendCommandA(g_cd.device, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT,
                    reinterpret_cast<uintptr_t>(&status));
    uint32_t minutes = status.result & 0xFF;
    uint32_t seconds = (status.result >> 8) & 0xFF;
    return (minutes * 60 + seconds) * 1000;
}

void ReadTrackLengths()
{
    for (int32_t track = 1; track <= g_cd.trackCount; ++track)
        g_cd.trackLength[track - 1] = QueryTrackLength(static_cast<uint32_t>(track));
}

// mended: track 17 and beyond have no kept length; rather than read past the
// table (or replay such a track every frame) their length is asked of the
// device as they start.
uint32_t TrackLength(uint32_t track)
{
    if (track >= 1 && track <= kMaxCdTracks)
        return g_cd.trackLength[track - 1];
    return QueryTrackLength(track);
}

}  // namespace

void FindCDAuxDevice()
{
    UINT count = auxGetNumDevs();
    DebugPrintf("#devs is %d\n", static_cast<int>(count));
    bool found = false;
    for (UINT device = 0; device < count && !found; ++device) {
        AUXCAPSA caps{};
        if (auxGetDevCapsA(device, &caps, sizeof caps) == MMSYSERR_NOERROR &&
            (caps.technology & AUXCAPS_CDAUDIO)) {
            g_cd.auxDevice = device;
            found = true;
        }
    }
    if (!found)
        DebugPrintf("couldnt find no CD devices!\n");
    // mended: the volume is zeroed first, so a failed read leaves 0 rather than an unset word.
    DWORD volume = 0;
    auxGetVolume(g_cd.auxDevice, &volume);
    g_CdVolume = static_cast<uint16_t>(volume & 0xFFFF);
    DebugPrintf("Actual volume is %d\n", static_cast<int>(static_cast<int16_t>(g_CdVolume)));
}

void OpenCDAudio()
{
    if (g_cd.device != 0)
        return;
    char text[kErrorTextSize];
    MCI_OPEN_PARMSA open{};
    open.deviceType = "cdaudio";
    if (MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<uintptr_t>(&open))) {
        mciGetErrorStringA(error, text, sizeof text);
        DebugPrintf("PlayAudioTrack() - unable to open CD - error: %s\n", text);
        // A player without a disc hears no music; a normal run says why, once.
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "quarnel: unable to open CD (%s); the game runs without music\n", text);
        told = true;
        return;
    }
    g_cd.device = open.deviceId;
    MCI_SET_PARMS set{};
    set.timeFormat = MCI_FORMAT_TMSF;
    // A refused time format closes the device quietly; the track count below then fails and says so.
    if (mciSendCommandA(g_cd.device, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<uintptr_t>(&set)))
        CloseCDAudio();
    MCI_STATUS_PARMS status{};
    status.item = MCI_STATUS_NUMBER_OF_TRACKS;
    if (MCIERROR error = mciSendCommandA(g_cd.device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                                         reinterpret_cast<uintptr_t>(&status))) {
        mciGetErrorStringA(error, text, sizeof text);
        DebugPrintf("PlayAudioTrack() - unable to get num tracks - error: %s\n", text);
        CloseCDAudio();
        return;
    }
    g_cd.trackCount = status.result > kMaxCdTracks ? kMaxCdTracks : static_cast<int32_t>(status.result);
    ReadTrackLengths();
}

void SetCDVolume()
{
    auxSetVolume(g_cd.auxDevice, static_cast<DWORD>(g_CdVolume) | static_cast<DWORD>(g_CdVolume) << 16);
}

void PlayAudioTrack()
{
    g_cd.playing = 0;
    // mended: a request beyond the table read past its end.
    if (CdTrackRequest <= 0 || CdTrackRequest >= kCdTrackTableSize) {
        DebugPrintf("PlayAudioTrack() - no track for request %d\n", static_cast<int>(CdTrackRequest));
        return;
    }
    g_cd.currentTrack = static_cast<uint32_t>(CdTrackTable[CdTrackRequest]);
    MCI_PLAY_PARMS play{};
    play.from = MciMakeTmsf(g_cd.currentTrack, 0, 0, 0);
    DWORD flags = MCI_FROM;
    // The last track plays to the end of the disc; any other stops where the next begins.
    if (static_cast<int32_t>(g_cd.currentTrack) != g_cd.trackCount) {
        play.to = MciMakeTmsf((g_cd.currentTrack + 1) & 0xFF, 0, 0, 0);
        flags |= MCI_TO;
    }
    if (MCIERROR error = mciSendCommandA(g_cd.device, MCI_PLAY, flags, reinterpret_cast<uintptr_t>(&play))) {
        char text[kErrorTextSize];
        mciGetErrorStringA(error, text, sizeof text);
        DebugPrintf("PlayAudioTrack() - unable to play track %d - error: %s\n",
                    static_cast<int>(g_cd.currentTrack), text);
        return;
    }
    g_cd.playing = 1;
    DWORD now = timeGetTime();
    g_cd.endTime = now + TrackLength(g_cd.currentTrack);
    DebugPrintf("CD started at %d", static_cast<int>(now));
    DebugPrintf("due to finish at %d", static_cast<int>(g_cd.endTime));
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
    // Unsigned difference: the replay still comes when the clock wraps.
    if (g_cd.playing && static_cast<int32_t>(timeGetTime() - g_cd.endTime) > 0) {
        CdTrackRequest = g_cd.loopTrack;
        PlayAudioTrack();
        CdTrackRequest = 0;
    }
}

void StopCDAudio()
{
    g_cd.playing = 0;
    if (g_cd.device == 0)
        return;
    MCI_GENERIC_PARMS stop{};
    if (mciSendCommandA(g_cd.device, MCI_STOP, MCI_WAIT, reinterpret_cast<uintptr_t>(&stop)))
        CloseCDAudio();
}
