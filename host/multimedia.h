// Multimedia-services stand-in: the command interface of the "cdaudio"
// device and the auxiliary audio devices whose volume it sets.
//
// The disc is the folder of track files of host/cd_tracks.h. Without a
// track there, opening "cdaudio" fails with kMciErrorNoCd ("there is no CD
// in the drive or it is not ready") and there are no auxiliary audio
// devices. With tracks, the device opens in the tracks-minutes-seconds-frames
// time format (the only one it takes), reports the number of tracks and
// their lengths, plays from a track's position up to the start of another
// track (an offset inside that last track is not kept) or to the end of the
// disc (also asked for as the start of the track after the last), and stops; auxiliary device 0 is then the
// CD's, and its volume is the music's level in the mix (0xFFFF full in each channel's 16 bits). Every command
// sent to a device that is not open fails with kMciErrorInvalidDevice. (timeGetTime lives in
// host/millisecond_clock.h.)
#pragma once

#include "host/win32_types.h"

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;
using MMRESULT = UINT;

// Commands.
inline constexpr UINT MCI_OPEN = 0x0803;
inline constexpr UINT MCI_CLOSE = 0x0804;
inline constexpr UINT MCI_PLAY = 0x0806;
inline constexpr UINT MCI_STOP = 0x0808;
inline constexpr UINT MCI_SET = 0x080D;
inline constexpr UINT MCI_STATUS = 0x0814;

// Command flags.
inline constexpr DWORD MCI_WAIT = 0x00000002;
inline constexpr DWORD MCI_FROM = 0x00000004;
inline constexpr DWORD MCI_TO = 0x00000008;
inline constexpr DWORD MCI_TRACK = 0x00000010;
inline constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
inline constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
inline constexpr DWORD MCI_SET_TIME_FORMAT = 0x00000400;

// Status items and time formats.
inline constexpr DWORD MCI_STATUS_LENGTH = 1;
inline constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 3;
inline constexpr DWORD MCI_STATUS_MODE = 4;
inline constexpr DWORD MCI_MODE_STOP = 525;
inline constexpr DWORD MCI_MODE_PLAY = 526;
inline constexpr DWORD MCI_FORMAT_TMSF = 10;

// Track, minutes, seconds, frames packed in one word, track lowest.
constexpr DWORD MciMakeTmsf(DWORD track, DWORD minutes, DWORD seconds, DWORD frames)
{
    return (track & 0xFF) | (minutes & 0xFF) << 8 | (seconds & 0xFF) << 16 | (frames & 0xFF) << 24;
}

inline constexpr MCIERROR kMciErrorInvalidDevice = 257;
inline constexpr MCIERROR kMciErrorUnreadableTrack = 262;
inline constexpr MCIERROR kMciErrorDeviceOpen = 265;
inline constexpr MCIERROR kMciErrorUnsupported = 274;
inline constexpr MCIERROR kMciErrorNoCd = 276;
inline constexpr MCIERROR kMciErrorOutOfRange = 282;
inline constexpr MCIERROR kMciErrorBadTimeFormat = 293;

struct MCI_OPEN_PARMSA {
    uintptr_t callback;
    MCIDEVICEID deviceId;
    const char* deviceType;
    const char* elementName;
    const char* alias;
};

struct MCI_SET_PARMS {
    uintptr_t callback;
    DWORD timeFormat;
    DWORD audio;
};

struct MCI_STATUS_PARMS {
    uintptr_t callback;
    uintptr_t result;
    DWORD item;
    DWORD track;
};

struct MCI_PLAY_PARMS {
    uintptr_t callback;
    DWORD from;
    DWORD to;
};

struct MCI_GENERIC_PARMS {
    uintptr_t callback;
};

// params points at the record the command takes.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, uintptr_t flags, uintptr_t params);
// Writes the error's text, cut to size; false for an unknown error.
BOOL mciGetErrorStringA(MCIERROR error, char* text, UINT size);

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr WORD AUXCAPS_CDAUDIO = 1;

// The capabilities record, 48 bytes.
struct AUXCAPSA {
    WORD manufacturerId;
    WORD productId;
    UINT driverVersion;
    char productName[32];
    WORD technology;
    WORD reserved;
    DWORD support;
};
static_assert(sizeof(AUXCAPSA) == 48);

UINT auxGetNumDevs();
MMRESULT auxGetDevCapsA(uintptr_t device, AUXCAPSA* caps, UINT size);
// Left channel in the low 16 bits, right in the high.
MMRESULT auxGetVolume(UINT device, DWORD* volume);
MMRESULT auxSetVolume(UINT device, DWORD volume);
