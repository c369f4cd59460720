/*
 * Answers the multimedia command and auxiliary-device calls from the track folder of
 * host/cd_tracks.h, with device id 1 for the disc. Open loads the disc and sets g_open, and
 * mciSendCommandA refuses every other command until then and again after MCI_CLOSE. Lengths go out
 * as minutes-seconds-frames words, and play positions come in as TMSF words, both at 75 frames a
 * second. g_auxPresent is refreshed by auxGetNumDevs and by each open attempt, and the three aux
 * functions read it.
 */
#include "host/multimedia.h"

#include <cstdio>
#include <cstring>

#include "host/cd_tracks.h"

namespace {

constexpr MCIDEVICEID kCdDevice = 1;
constexpr int kFramesPerSecond = 75;  // a disc position's frames

bool g_open = false;
// Whether auxiliary device 0, the CD's, is there: the folder was seen to
// hold tracks when the devices were counted or the disc last opened.
bool g_auxPresent = false;
DWORD g_cdVolume = 0xFFFFFFFF;  // both channels full

// A length or position as minutes, seconds and frames, minutes lowest.
DWORD MsfOf(int64_t ms)
{
    // Minutes cap at 255 to fit their byte, and frames round down. Example: 125,500 ms gives
    // minutes 2, seconds 5 and frames 500 * 75 / 1000 = 37, so 0x00250502.
    int64_t minutes = ms / 60000;
    return static_cast<DWORD>(minutes > 255 ? 255 : minutes) | static_cast<DWORD>(ms / 1000 % 60) << 8 |
           static_cast<DWORD>(ms % 1000 * kFramesPerSecond / 1000) << 16;
}

// The offset into its track of a tracks-minutes-seconds-frames position.
int64_t OffsetOf(DWORD tmsf)
{
    // The track byte is skipped here, because Play reads it on its own. Example: MciMakeTmsf(3, 1,
    // 2, 30) gives (60 + 2) * 1000 + 30 * 1000 / 75 = 62,400 ms.
    DWORD minutes = tmsf >> 8 & 0xFF, seconds = tmsf >> 16 & 0xFF, frames = tmsf >> 24 & 0xFF;
    return (static_cast<int64_t>(minutes) * 60 + seconds) * 1000 + frames * 1000 / kFramesPerSecond;
}

MCIERROR Open(uintptr_t flags, MCI_OPEN_PARMSA* open)
{
    // Only an open whose type is "cdaudio" is taken; open->deviceId is written, never read.
    if (!open || !(flags & MCI_OPEN_TYPE) || !open->deviceType ||
        std::strcmp(open->deviceType, "cdaudio") != 0)
        return kMciErrorInvalidDevice;
    if (g_open)
        return kMciErrorDeviceOpen;
    // A failed load also clears g_auxPresent, so auxiliary device 0 goes with the disc.
    g_auxPresent = host::LoadDisc();
    if (!g_auxPresent)
        return kMciErrorNoCd;
    g_open = true;
    open->deviceId = kCdDevice;
    return 0;
}

MCIERROR Status(uintptr_t flags, MCI_STATUS_PARMS* status)
{
    if (!status || !(flags & MCI_STATUS_ITEM))
        return kMciErrorUnsupported;
    const int count = host::DiscTrackCount();
    switch (status->item) {
    case MCI_STATUS_NUMBER_OF_TRACKS:
        status->result = static_cast<uintptr_t>(count);
        return 0;
    case MCI_STATUS_MODE:
        status->result = host::DiscTracksPlaying() ? MCI_MODE_PLAY : MCI_MODE_STOP;
        return 0;
    case MCI_STATUS_LENGTH: {
        // Without MCI_TRACK the length is the whole disc: the sum of the track lengths, with a
        // negative length counted as 0.
        if (!(flags & MCI_TRACK)) {
            int64_t total = 0;
            for (int track = 1; track <= count; ++track)
                total += host::DiscTrackMilliseconds(track) > 0 ? host::DiscTrackMilliseconds(track) : 0;
            status->result = MsfOf(total);
            return 0;
        }
        int64_t ms = host::DiscTrackMilliseconds(static_cast<int>(status->track));
        // A negative length for the asked track is answered as out of range.
        if (ms < 0)
            return kMciErrorOutOfRange;
        status->result = MsfOf(ms);
        return 0;
    }
    default:
        return kMciErrorUnsupported;
    }
}

MCIERROR Play(uintptr_t flags, const MCI_PLAY_PARMS* play)
{
    const int count = host::DiscTrackCount();
    // Without MCI_FROM play starts at track 1, offset 0, and `to` 0 means the end of the disc.
    // Example: from MciMakeTmsf(2, 0, 10, 0) to track 4 plays from 10 s into track 2 up to the
    // start of track 4.
    int from = 1, to = 0;
    int64_t offset = 0;
    if (play && (flags & MCI_FROM)) {
        from = static_cast<int>(play->from & 0xFF);
        offset = OffsetOf(play->from);
    }
    if (play && (flags & MCI_TO))
        to = static_cast<int>(play->to & 0xFF);
    if (to == count + 1)
        to = 0;  // the end of the disc
    // A stop track must come after the start track, so from 3 to 3 is out of range.
    if (from < 1 || from > count || (to != 0 && to <= from))
        return kMciErrorOutOfRange;
    // A start track with a negative length is reported as unreadable before any play is tried.
    if (host::DiscTrackMilliseconds(from) < 0)
        return kMciErrorUnreadableTrack;
    return host::PlayDiscTracks(from, offset, to) ? 0 : kMciErrorUnreadableTrack;
}

}  // namespace

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, uintptr_t flags, uintptr_t params)
{
    // Open is the one command taken with no device open, and its params are read as
    // MCI_OPEN_PARMSA.
    if (command == MCI_OPEN)
        return Open(flags, reinterpret_cast<MCI_OPEN_PARMSA*>(params));
    if (!g_open || device != kCdDevice)
        return kMciErrorInvalidDevice;
    switch (command) {
    case MCI_CLOSE:
        host::StopDiscTracks();
        g_open = false;
        return 0;
    case MCI_SET: {
        const auto* set = reinterpret_cast<const MCI_SET_PARMS*>(params);
        if (!(flags & MCI_SET_TIME_FORMAT) || !set)
            return kMciErrorUnsupported;
        // TMSF is the one format accepted, so setting it changes nothing.
        return set->timeFormat == MCI_FORMAT_TMSF ? 0 : kMciErrorBadTimeFormat;
    }
    case MCI_STATUS:
        return Status(flags, reinterpret_cast<MCI_STATUS_PARMS*>(params));
    case MCI_PLAY:
        return Play(flags, reinterpret_cast<const MCI_PLAY_PARMS*>(params));
    case MCI_STOP:
        host::StopDiscTracks();
        return 0;
    default:
        return kMciErrorUnsupported;
    }
}

BOOL mciGetErrorStringA(MCIERROR error, char* text, UINT size)
{
    const char* message = nullptr;
    switch (error) {
    case kMciErrorNoCd:
        message = "There is no CD in the drive, or the drive is not ready.";
        break;
    case kMciErrorInvalidDevice:
        message = "Invalid device id.";
        break;
    case kMciErrorUnreadableTrack:
        message = "The track's file cannot be played.";
        break;
    case kMciErrorDeviceOpen:
        message = "The device is already open.";
        break;
    case kMciErrorUnsupported:
        message = "The device does not do that.";
        break;
    case kMciErrorOutOfRange:
        message = "The position is not on the disc.";
        break;
    case kMciErrorBadTimeFormat:
        message = "The time format is not one the device takes.";
        break;
    default:
        break;
    }
    // With no buffer, the result only tells whether the error is known.
    if (!text || size == 0)
        return message != nullptr;
    // snprintf cuts the text to size - 1 bytes and ends it; an unknown error still gets text but
    // returns false.
    std::snprintf(text, size, "%s", message ? message : "Unknown error.");
    return message != nullptr;
}

UINT auxGetNumDevs()
{
    // Counting the devices checks the disc again, so device 0 can appear or vanish without an
    // open.
    g_auxPresent = host::DiscPresent();
    return g_auxPresent ? 1 : 0;
}

MMRESULT auxGetDevCapsA(uintptr_t device, AUXCAPSA* caps, UINT size)
{
    if (device != 0 || !g_auxPresent)
        return MMSYSERR_BADDEVICEID;
    // The size must cover the whole 48-byte record.
    if (!caps || size < sizeof(AUXCAPSA))
        return MMSYSERR_INVALPARAM;
    *caps = {};
    std::snprintf(caps->productName, sizeof caps->productName, "CD Audio");
    caps->technology = AUXCAPS_CDAUDIO;
    return MMSYSERR_NOERROR;
}

MMRESULT auxGetVolume(UINT device, DWORD* volume)
{
    if (device != 0 || !g_auxPresent)
        return MMSYSERR_BADDEVICEID;
    if (!volume)
        return MMSYSERR_INVALPARAM;
    *volume = g_cdVolume;
    return MMSYSERR_NOERROR;
}

MMRESULT auxSetVolume(UINT device, DWORD volume)
{
    if (device != 0 || !g_auxPresent)
        return MMSYSERR_BADDEVICEID;
    g_cdVolume = volume;
    // Low word to the left channel, high to the right; e.g. 0x8000FFFF is left full and right at
    // half. The whole word stays in g_cdVolume for auxGetVolume.
    host::SetDiscVolume(static_cast<uint16_t>(volume & 0xFFFF), static_cast<uint16_t>(volume >> 16));
    return MMSYSERR_NOERROR;
}
