#include "host/multimedia.h"

#include <cstdio>
#include <cstring>

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, uintptr_t flags, uintptr_t params)
{
    if (command == MCI_OPEN) {
        const auto* open = reinterpret_cast<const MCI_OPEN_PARMSA*>(params);
        if (!open || !(flags & MCI_OPEN_TYPE) || !open->deviceType ||
            std::strcmp(open->deviceType, "cdaudio") != 0)
            return kMciErrorInvalidDevice;
        return kMciErrorNoCd;
    }
    // No device ever opens, so every other command names a device that is not there.
    (void)device;
    return kMciErrorInvalidDevice;
}

BOOL mciGetErrorStringA(MCIERROR error, char* text, UINT size)
{
    const char* message = nullptr;
    if (error == kMciErrorNoCd)
        message = "There is no CD in the drive, or the drive is not ready.";
    else if (error == kMciErrorInvalidDevice)
        message = "Invalid device id.";
    if (!text || size == 0)
        return message != nullptr;
    std::snprintf(text, size, "%s", message ? message : "Unknown error.");
    return message != nullptr;
}

UINT auxGetNumDevs()
{
    return 0;
}

MMRESULT auxGetDevCapsA(uintptr_t, AUXCAPSA*, UINT)
{
    return MMSYSERR_BADDEVICEID;
}

MMRESULT auxGetVolume(UINT, DWORD*)
{
    return MMSYSERR_BADDEVICEID;
}

MMRESULT auxSetVolume(UINT, DWORD)
{
    return MMSYSERR_BADDEVICEID;
}
