// A stand-in for DirectInput 5: the system keyboard and up to sixteen
// attached joysticks, with the calls, records and codes the input layer uses.
//
// The objects are plain classes with reference counts; Release frees them.
// Devices read their states from the current host::InputSource. A keyboard
// device returns 256 key bytes (bit 7 = down); a joystick device returns a
// DIJOYSTATE2 whose axes it scales into the range set by DIPROP_RANGE
// (default 0..65535) after taking off the dead zone set by DIPROP_DEADZONE
// (in ten-thousandths of the half range; a position inside it reads as the
// centre and the rest of the travel is spread over the whole range).
//
// When the application goes to the background (host::DirectInputLoseFocus)
// every acquired device loses its acquisition: its next read reports
// DIERR_INPUTLOST, and after that DIERR_NOTACQUIRED until Acquire succeeds. A
// device with the foreground cooperative level cannot be acquired while the
// application is in the background (DIERR_OTHERAPPHASPRIO) until
// host::DirectInputGainFocus.
#pragma once

#include "host/win32_types.h"

#include <cstddef>
#include <cstdint>

// Codes. The failures are the platform's numeric values because callers
// compare against them.
inline constexpr HRESULT DI_OK = S_OK;
inline constexpr HRESULT DI_NOEFFECT = S_FALSE;
inline constexpr HRESULT DIERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x80070002);
inline constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005);
inline constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000C);
inline constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015);
inline constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001E);
inline constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AA);
inline constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
inline constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;

inline constexpr DWORD DIRECTINPUT_VERSION = 0x0500;

// Device types (low byte of dwDevType) and enumeration.
inline constexpr DWORD DIDEVTYPE_KEYBOARD = 3;
inline constexpr DWORD DIDEVTYPE_JOYSTICK = 4;
inline constexpr DWORD DIEDFL_ATTACHEDONLY = 0x00000001;
inline constexpr BOOL DIENUM_STOP = 0;
inline constexpr BOOL DIENUM_CONTINUE = 1;

// Cooperative levels.
inline constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
inline constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
inline constexpr DWORD DISCL_FOREGROUND = 0x00000004;
inline constexpr DWORD DISCL_BACKGROUND = 0x00000008;

// Object types for EnumObjects.
inline constexpr DWORD DIDFT_ALL = 0x00000000;
inline constexpr DWORD DIDFT_RELAXIS = 0x00000001;
inline constexpr DWORD DIDFT_ABSAXIS = 0x00000002;
inline constexpr DWORD DIDFT_AXIS = 0x00000003;
inline constexpr DWORD DIDFT_PSHBUTTON = 0x00000004;
inline constexpr DWORD DIDFT_BUTTON = 0x0000000C;
inline constexpr DWORD DIDFT_POV = 0x00000010;
inline constexpr DWORD DIDFT_MAKEINSTANCE(DWORD n)
{
    return (n & 0xFFFF) << 8;
}

// Properties and how they name their object.
using DIPROPID = DWORD;
inline constexpr DIPROPID DIPROP_RANGE = 4;
inline constexpr DIPROPID DIPROP_DEADZONE = 5;
inline constexpr DWORD DIPH_DEVICE = 0;
inline constexpr DWORD DIPH_BYOFFSET = 1;

struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
static_assert(sizeof(DIPROPHEADER) == 16);

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};
static_assert(sizeof(DIPROPDWORD) == 20);

struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};
static_assert(sizeof(DIPROPRANGE) == 24);

// The extended joystick state and the offsets of its objects.
struct DIJOYSTATE2 {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];  // hundredths of a degree; low word 0xFFFF when centred
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};
static_assert(sizeof(DIJOYSTATE2) == 272);

inline constexpr DWORD DIJOFS_X = offsetof(DIJOYSTATE2, lX);
inline constexpr DWORD DIJOFS_Y = offsetof(DIJOYSTATE2, lY);
inline constexpr DWORD DIJOFS_Z = offsetof(DIJOYSTATE2, lZ);
inline constexpr DWORD DIJOFS_POV(int n)
{
    return offsetof(DIJOYSTATE2, rgdwPOV) + 4 * n;
}
inline constexpr DWORD DIJOFS_BUTTON(int n)
{
    return offsetof(DIJOYSTATE2, rgbButtons) + n;
}

// Standard data formats; only their identity and state size matter here.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIJoystick2;

struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};
inline constexpr DWORD DIDC_ATTACHED = 0x00000001;

struct DIDEVICEINSTANCE {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    char tszInstanceName[MAX_PATH];
    char tszProductName[MAX_PATH];
};

struct DIDEVICEOBJECTINSTANCE {
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
    char tszName[MAX_PATH];
};

using LPDIENUMDEVICESCALLBACK = BOOL (*)(const DIDEVICEINSTANCE* instance, void* context);
using LPDIENUMDEVICEOBJECTSCALLBACK = BOOL (*)(const DIDEVICEOBJECTINSTANCE* object, void* context);

extern const GUID GUID_SysKeyboard;
extern const GUID IID_IDirectInputDevice2;

// Keyboard codes (set-1 scan codes) the game's tables and tests name.
inline constexpr BYTE DIK_ESCAPE = 0x01;
inline constexpr BYTE DIK_1 = 0x02;
inline constexpr BYTE DIK_BACK = 0x0E;
inline constexpr BYTE DIK_I = 0x17;
inline constexpr BYTE DIK_O = 0x18;
inline constexpr BYTE DIK_RETURN = 0x1C;
inline constexpr BYTE DIK_D = 0x20;
inline constexpr BYTE DIK_F = 0x21;
inline constexpr BYTE DIK_G = 0x22;
inline constexpr BYTE DIK_H = 0x23;
inline constexpr BYTE DIK_J = 0x24;
inline constexpr BYTE DIK_K = 0x25;
inline constexpr BYTE DIK_N = 0x31;
inline constexpr BYTE DIK_M = 0x32;
inline constexpr BYTE DIK_SPACE = 0x39;
inline constexpr BYTE DIK_UP = 0xC8;
inline constexpr BYTE DIK_PRIOR = 0xC9;
inline constexpr BYTE DIK_LEFT = 0xCB;
inline constexpr BYTE DIK_RIGHT = 0xCD;
inline constexpr BYTE DIK_DOWN = 0xD0;
inline constexpr BYTE DIK_NEXT = 0xD1;

class IDirectInputDevice {
public:
    ULONG AddRef();
    ULONG Release();
    HRESULT QueryInterface(const GUID& iid, void** out);
    HRESULT SetDataFormat(const DIDATAFORMAT* format);
    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    HRESULT GetCapabilities(DIDEVCAPS* caps);
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACK callback, void* context, DWORD types);
    HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header);
    HRESULT Acquire();
    HRESULT Unacquire();
    HRESULT GetDeviceState(DWORD size, void* data);

protected:
    IDirectInputDevice(bool keyboard, int joystick);
    ~IDirectInputDevice() = default;
    bool LostFocus();
    HRESULT ReadJoystickState(DIJOYSTATE2& state);

    bool keyboard_;
    int joystick_;  // source joystick number; -1 for the keyboard
    ULONG refs_ = 1;
    const DIDATAFORMAT* format_ = nullptr;
    DWORD cooperation_ = 0;
    bool acquired_ = false;
    uint64_t focusEpoch_ = 0;  // focus losses counted when it was acquired
    LONG rangeMin_[8];
    LONG rangeMax_[8];
    DWORD deadZone_[8];

    friend class IDirectInput;
};

class IDirectInputDevice2 : public IDirectInputDevice {
public:
    HRESULT Poll();

private:
    IDirectInputDevice2(bool keyboard, int joystick) : IDirectInputDevice(keyboard, joystick) {}
    friend class IDirectInput;
    friend class IDirectInputDevice;
};

class IDirectInput {
public:
    ULONG AddRef();
    ULONG Release();
    HRESULT CreateDevice(const GUID& instance, IDirectInputDevice** device, void* outer);
    HRESULT EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACK callback, void* context, DWORD flags);

private:
    IDirectInput() = default;
    ULONG refs_ = 1;
    friend HRESULT DirectInputCreate(HINSTANCE, DWORD, IDirectInput**, void*);
};

HRESULT DirectInputCreate(HINSTANCE instance, DWORD version, IDirectInput** out, void* outer);

namespace host {

// The application went to the background or came back to the foreground
// (the window stand-in calls these on deactivation and activation). The
// application starts in the foreground.
void DirectInputLoseFocus();
void DirectInputGainFocus();

// Number of DirectInput objects and devices not yet released (tests).
int DirectInputLiveObjects();

}  // namespace host
