#include "host/direct_input.h"

#include "host/input_source.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

// SetDataFormat compares addresses with these two objects, so callers must pass them themselves,
// and GetDeviceState accepts only their dwDataSize as a buffer size.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 16, 0x2, 256, 256};
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), 16, 0x1, sizeof(DIJOYSTATE2), 164};

// CreateDevice and EnumDevices name the keyboard by this value; any other GUID is taken as a
// joystick instance.
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID IID_IDirectInputDevice2 = {
    0x5944E682, 0xC92E, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// Joystick instances are told apart by Data2; the rest is a fixed pattern.
const GUID kJoystickInstance = {0x51A7C0DE, 0, 0x11D0, {0x8A, 0x4C, 0x00, 0x51, 0x55, 0x41, 0x52, 0x4E}};

// Advanced by each focus loss; a device copies it at Acquire and counts as lost once the two
// differ.
uint64_t g_focusEpoch = 0;
// False between DirectInputLoseFocus and DirectInputGainFocus; only Acquire on a foreground-level
// device looks at it.
bool g_foreground = true;
int g_liveObjects = 0;

// Joystick n's instance GUID is the pattern with Data2 = n, so joystick 0's equals the pattern
// itself.
GUID JoystickInstance(int joystick)
{
    GUID guid = kJoystickInstance;
    guid.Data2 = static_cast<uint16_t>(joystick);
    return guid;
}

// Inverse of JoystickInstance: -1 when any field but Data2 differs from the pattern, else Data2 (0
// to 65535); CreateDevice still checks it against the source's joystick count.
int JoystickFromInstance(const GUID& guid)
{
    GUID pattern = guid;
    pattern.Data2 = 0;
    if (!(pattern == kJoystickInstance))
        return -1;
    return guid.Data2;
}

// Copies at most MAX_PATH - 1 bytes and always terminates, so a long joystick name is cut to fit
// the fixed name fields.
void CopyName(char* to, const std::string& from)
{
    size_t n = std::min(from.size(), static_cast<size_t>(MAX_PATH - 1));
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

// Places a source position in [min, max] after taking off the dead zone.
LONG ScaleAxis(float position, LONG min, LONG max, DWORD deadZone)
{
    double n = std::isnan(position) ? 0.0 : std::clamp(static_cast<double>(position), -1.0, 1.0);
    double zone = deadZone / 10000.0;
    double magnitude = std::fabs(n);
    // Example: position 0.5 with dead zone 2000 gives zone 0.2 and magnitude (0.5 - 0.2) / 0.8 =
    // 0.375; in the default 0..65535 range the centre and half are both 32767.5, giving
    // lround(45055.3125) = 45055. A dead zone of 10000 makes every position read as the centre.
    magnitude = (magnitude <= zone || zone >= 1.0) ? 0.0 : (magnitude - zone) / (1.0 - zone);
    double centre = (static_cast<double>(min) + max) / 2.0;
    double half = (static_cast<double>(max) - min) / 2.0;
    // lround takes halves away from zero, so a centred or NaN axis in the default range reads
    // 32768, while -1 and 1 reach min and max exactly.
    return static_cast<LONG>(std::lround(centre + std::copysign(magnitude, n) * half));
}

// Indexed by axis bit in axisMask, in the order of the LONG fields ReadJoystickState fills.
const char* const kAxisNames[8] = {"X Axis",     "Y Axis",     "Z Axis", "X Rotation",
                                   "Y Rotation", "Z Rotation", "Slider", "Slider"};

}  // namespace

// --- IDirectInputDevice ---------------------------------------------------

IDirectInputDevice::IDirectInputDevice(bool keyboard, int joystick) : keyboard_(keyboard), joystick_(joystick)
{
    // Every axis slot starts at 0..65535 with no dead zone, whether or not the joystick has that
    // axis.
    for (int i = 0; i < 8; ++i) {
        rangeMin_[i] = 0;
        rangeMax_[i] = 65535;
        deadZone_[i] = 0;
    }
    ++g_liveObjects;
}

ULONG IDirectInputDevice::AddRef()
{
    return ++refs_;
}

ULONG IDirectInputDevice::Release()
{
    // The count starts at 1 for the creator; the call that brings it to 0 frees the object, and
    // the pointer must not be used afterwards.
    ULONG left = --refs_;
    if (left == 0) {
        --g_liveObjects;
        // Every device is made as the newer interface.
        delete static_cast<IDirectInputDevice2*>(this);
    }
    return left;
}

HRESULT IDirectInputDevice::QueryInterface(const GUID& iid, void** out)
{
    // *out is cleared before the interface test, so a refused call leaves it null; a granted one
    // holds a new reference the caller must Release.
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IDirectInputDevice2))
        return DIERR_NOINTERFACE;
    AddRef();
    *out = static_cast<IDirectInputDevice2*>(this);
    return DI_OK;
}

HRESULT IDirectInputDevice::SetDataFormat(const DIDATAFORMAT* format)
{
    if (acquired_)
        return DIERR_ACQUIRED;
    // Identity, not contents, is compared: the keyboard needs c_dfDIKeyboard and a joystick
    // c_dfDIJoystick2.
    if (format != (keyboard_ ? &c_dfDIKeyboard : &c_dfDIJoystick2))
        return DIERR_INVALIDPARAM;
    format_ = format;
    return DI_OK;
}

HRESULT IDirectInputDevice::SetCooperativeLevel(HWND window, DWORD flags)
{
    // Exactly one flag of each pair must be set: EXCLUSIVE | FOREGROUND is taken, while EXCLUSIVE
    // | NONEXCLUSIVE or a value with no ground flag is refused. The window is not used.
    bool oneExclusivity = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
    bool oneGround = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
    if (!oneExclusivity || !oneGround)
        return DIERR_INVALIDPARAM;
    cooperation_ = flags;
    return DI_OK;
}

HRESULT IDirectInputDevice::GetCapabilities(DIDEVCAPS* caps)
{
    // dwSize must match exactly; everything after it is zeroed, so fields not set below read 0.
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS))
        return DIERR_INVALIDPARAM;
    DWORD size = caps->dwSize;
    std::memset(caps, 0, sizeof(*caps));
    caps->dwSize = size;
    caps->dwFlags = DIDC_ATTACHED;
    if (keyboard_) {
        caps->dwDevType = DIDEVTYPE_KEYBOARD;
        caps->dwButtons = 256;
        return DI_OK;
    }
    host::InputSource& source = host::CurrentInputSource();
    // A joystick the source no longer lists reports input lost rather than a bad parameter.
    if (joystick_ >= source.JoystickCount())
        return DIERR_INPUTLOST;
    host::JoystickDesc desc = source.DescribeJoystick(joystick_);
    caps->dwDevType = DIDEVTYPE_JOYSTICK;
    // Only the low eight mask bits name axes: a mask of 0x13 counts three.
    caps->dwAxes = static_cast<DWORD>(std::popcount(desc.axisMask & 0xFFu));
    // Clamped to host::kSourceButtons and host::kSourceHats, the same limits EnumObjects uses.
    caps->dwButtons = static_cast<DWORD>(std::clamp(desc.buttons, 0, host::kSourceButtons));
    caps->dwPOVs = static_cast<DWORD>(std::clamp(desc.hats, 0, host::kSourceHats));
    return DI_OK;
}

HRESULT IDirectInputDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACK callback, void* context, DWORD types)
{
    if (!callback)
        return DIERR_INVALIDPARAM;
    if (keyboard_)
        return DI_OK;
    host::InputSource& source = host::CurrentInputSource();
    if (joystick_ >= source.JoystickCount())
        return DIERR_INPUTLOST;
    host::JoystickDesc desc = source.DescribeJoystick(joystick_);

    // One record is reused for every object; guidType and dwFlags stay zero.
    DIDEVICEOBJECTINSTANCE object{};
    object.dwSize = sizeof(object);
    auto offer = [&](DWORD offset, DWORD type, const char* name) {
        object.dwOfs = offset;
        object.dwType = type;
        std::snprintf(object.tszName, sizeof(object.tszName), "%s", name);
        // False when the callback asks to stop, which ends the whole enumeration with DI_OK.
        return callback(&object, context) != DIENUM_STOP;
    };
    // DIDFT_ALL is zero and needs its own test; DIDFT_AXIS covers both axis bits, so asking for
    // relative axes also yields these absolute ones.
    if (types == DIDFT_ALL || (types & DIDFT_AXIS)) {
        // Axis i is offered at byte offset 4 * i, its LONG's place in DIJOYSTATE2; absent axes are
        // skipped, so instance numbers may have gaps.
        for (DWORD i = 0; i < 8; ++i)
            if ((desc.axisMask >> i) & 1)
                if (!offer(4 * i, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(i), kAxisNames[i]))
                    return DI_OK;
    }
    if (types == DIDFT_ALL || (types & DIDFT_POV)) {
        for (int i = 0; i < std::min(desc.hats, host::kSourceHats); ++i)
            if (!offer(DIJOFS_POV(i), DIDFT_POV | DIDFT_MAKEINSTANCE(i), "Hat Switch"))
                return DI_OK;
    }
    if (types == DIDFT_ALL || (types & DIDFT_BUTTON)) {
        for (int i = 0; i < std::min(desc.buttons, host::kSourceButtons); ++i)
            if (!offer(DIJOFS_BUTTON(i), DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(i), "Button"))
                return DI_OK;
    }
    return DI_OK;
}

HRESULT IDirectInputDevice::SetProperty(DIPROPID property, const DIPROPHEADER* header)
{
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER))
        return DIERR_INVALIDPARAM;
    if (property != DIPROP_RANGE && property != DIPROP_DEADZONE)
        return DIERR_UNSUPPORTED;
    if (keyboard_)
        return DIERR_UNSUPPORTED;

    uint32_t axes = 0;
    // DIPH_DEVICE requires dwObj 0 and sets all eight slots, present or not.
    if (header->dwHow == DIPH_DEVICE) {
        if (header->dwObj != 0)
            return DIERR_INVALIDPARAM;
        axes = 0xFF;
    } else if (header->dwHow == DIPH_BYOFFSET) {
        host::InputSource& source = host::CurrentInputSource();
        if (joystick_ >= source.JoystickCount())
            return DIERR_INPUTLOST;
        uint32_t present = source.DescribeJoystick(joystick_).axisMask & 0xFF;
        DWORD offset = header->dwObj;
        // dwObj must be the offset of a present axis: 8 names axis 2 (the Z axis), while 6, 32 or
        // an absent axis's offset is not found.
        if (offset % 4 != 0 || offset / 4 >= 8 || !((present >> (offset / 4)) & 1))
            return DIERR_OBJECTNOTFOUND;
        axes = 1u << (offset / 4);
    } else {
        return DIERR_INVALIDPARAM;
    }

    if (property == DIPROP_RANGE) {
        if (header->dwSize != sizeof(DIPROPRANGE))
            return DIERR_INVALIDPARAM;
        const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
        if (range->lMin >= range->lMax)
            return DIERR_INVALIDPARAM;
        for (int i = 0; i < 8; ++i)
            if ((axes >> i) & 1) {
                rangeMin_[i] = range->lMin;
                rangeMax_[i] = range->lMax;
            }
        return DI_OK;
    }
    if (header->dwSize != sizeof(DIPROPDWORD))
        return DIERR_INVALIDPARAM;
    const auto* value = reinterpret_cast<const DIPROPDWORD*>(header);
    // Dead zones run from 0 to 10000, the divisor ScaleAxis uses; equal range bounds were refused
    // above.
    if (value->dwData > 10000)
        return DIERR_INVALIDPARAM;
    for (int i = 0; i < 8; ++i)
        if ((axes >> i) & 1)
            deadZone_[i] = value->dwData;
    return DI_OK;
}

HRESULT IDirectInputDevice::Acquire()
{
    if (!format_)
        return DIERR_INVALIDPARAM;
    // A device acquired in the current focus period is left as it is; one acquired before a focus
    // loss is acquired afresh.
    if (acquired_ && focusEpoch_ == g_focusEpoch)
        return DI_NOEFFECT;
    // A device with no cooperative level set skips the foreground test.
    if ((cooperation_ & DISCL_FOREGROUND) && !g_foreground)
        return DIERR_OTHERAPPHASPRIO;
    acquired_ = true;
    focusEpoch_ = g_focusEpoch;
    return DI_OK;
}

HRESULT IDirectInputDevice::Unacquire()
{
    if (!acquired_)
        return DI_NOEFFECT;
    acquired_ = false;
    return DI_OK;
}

// True only the first time a stale acquisition is seen, since it clears acquired_; callers turn
// that into DIERR_INPUTLOST.
bool IDirectInputDevice::LostFocus()
{
    if (acquired_ && focusEpoch_ != g_focusEpoch) {
        acquired_ = false;
        return true;
    }
    return false;
}

HRESULT IDirectInputDevice::GetDeviceState(DWORD size, void* data)
{
    if (!data)
        return DIERR_INVALIDPARAM;
    // In this order a lost device reports DIERR_INPUTLOST even with a wrong size; format_ is set
    // whenever acquired_ is, because Acquire requires it.
    if (LostFocus())
        return DIERR_INPUTLOST;
    if (!acquired_)
        return DIERR_NOTACQUIRED;
    if (size != format_->dwDataSize)
        return DIERR_INVALIDPARAM;
    if (keyboard_) {
        host::CurrentInputSource().ReadKeyboard(static_cast<uint8_t*>(data));
        return DI_OK;
    }
    return ReadJoystickState(*static_cast<DIJOYSTATE2*>(data));
}

HRESULT IDirectInputDevice::ReadJoystickState(DIJOYSTATE2& state)
{
    host::InputSource& source = host::CurrentInputSource();
    host::JoystickSample sample;
    // A vanished joystick or failed read drops the acquisition, so later reads report
    // DIERR_NOTACQUIRED until Acquire.
    if (joystick_ >= source.JoystickCount() || !source.ReadJoystick(joystick_, sample)) {
        acquired_ = false;
        return DIERR_INPUTLOST;
    }
    host::JoystickDesc desc = source.DescribeJoystick(joystick_);
    // Zeroing first leaves absent axes at 0 rather than the centre, and every velocity,
    // acceleration and force field at 0.
    std::memset(&state, 0, sizeof(state));
    LONG* axes[8] = {&state.lX,  &state.lY,  &state.lZ,           &state.lRx,
                     &state.lRy, &state.lRz, &state.rglSlider[0], &state.rglSlider[1]};
    for (int i = 0; i < 8; ++i)
        if ((desc.axisMask >> i) & 1)
            *axes[i] = ScaleAxis(sample.axes[i], rangeMin_[i], rangeMax_[i], deadZone_[i]);
    for (int i = 0; i < 4; ++i) {
        bool present = i < desc.hats;
        int32_t hat = sample.hats[i];
        // Wrapped below 36000, so 45000 reads 9000; an absent hat or a negative sample reads
        // 0xFFFFFFFF, centred.
        state.rgdwPOV[i] = (present && hat >= 0) ? static_cast<DWORD>(hat % 36000) : 0xFFFFFFFFu;
    }
    int buttons = std::clamp(desc.buttons, 0, host::kSourceButtons);
    for (int i = 0; i < buttons; ++i)
        state.rgbButtons[i] = sample.buttons[i] ? 0x80 : 0x00;
    return DI_OK;
}

HRESULT IDirectInputDevice2::Poll()
{
    // Reads nothing: it only reports focus loss and acquisition, since GetDeviceState reads the
    // source directly.
    if (LostFocus())
        return DIERR_INPUTLOST;
    if (!acquired_)
        return DIERR_NOTACQUIRED;
    return DI_OK;
}

// --- IDirectInput ---------------------------------------------------------

ULONG IDirectInput::AddRef()
{
    return ++refs_;
}

ULONG IDirectInput::Release()
{
    // Devices made through this object keep their own counts and can outlive it.
    ULONG left = --refs_;
    if (left == 0) {
        --g_liveObjects;
        delete this;
    }
    return left;
}

HRESULT IDirectInput::CreateDevice(const GUID& instance, IDirectInputDevice** device, void* outer)
{
    if (!device)
        return E_POINTER;
    *device = nullptr;
    // Aggregation is refused: any outer object gives DIERR_NOINTERFACE with *device null.
    if (outer)
        return DIERR_NOINTERFACE;
    // The keyboard device carries joystick -1; each new device holds one reference for the caller.
    if (instance == GUID_SysKeyboard) {
        *device = new IDirectInputDevice2(true, -1);
        return DI_OK;
    }
    int joystick = JoystickFromInstance(instance);
    // A joystick GUID whose number the source does not list gives DIERR_DEVICENOTREG.
    if (joystick < 0 || joystick >= host::CurrentInputSource().JoystickCount())
        return DIERR_DEVICENOTREG;
    *device = new IDirectInputDevice2(false, joystick);
    return DI_OK;
}

HRESULT IDirectInput::EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACK callback, void* context, DWORD flags)
{
    if (!callback)
        return DIERR_INVALIDPARAM;
    // One record is reused: the keyboard comes first, then joysticks in source order; flags is not
    // used.
    DIDEVICEINSTANCE instance{};
    instance.dwSize = sizeof(instance);
    // Type 0 lists every device; a type other than keyboard or joystick lists none.
    if (type == 0 || type == DIDEVTYPE_KEYBOARD) {
        instance.guidInstance = GUID_SysKeyboard;
        instance.guidProduct = GUID_SysKeyboard;
        instance.dwDevType = DIDEVTYPE_KEYBOARD;
        CopyName(instance.tszInstanceName, "Keyboard");
        CopyName(instance.tszProductName, "Keyboard");
        if (callback(&instance, context) == DIENUM_STOP)
            return DI_OK;
    }
    if (type == 0 || type == DIDEVTYPE_JOYSTICK) {
        host::InputSource& source = host::CurrentInputSource();
        for (int i = 0; i < source.JoystickCount(); ++i) {
            std::string name = source.DescribeJoystick(i).name;
            instance.guidInstance = JoystickInstance(i);
            instance.guidProduct = kJoystickInstance;
            instance.dwDevType = DIDEVTYPE_JOYSTICK;
            CopyName(instance.tszInstanceName, name);
            CopyName(instance.tszProductName, name);
            if (callback(&instance, context) == DIENUM_STOP)
                return DI_OK;
        }
    }
    return DI_OK;
}

HRESULT DirectInputCreate(HINSTANCE instance, DWORD version, IDirectInput** out, void* outer)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return DIERR_NOINTERFACE;
    // Versions from 0x0300 to DIRECTINPUT_VERSION inclusive are taken.
    if (version > DIRECTINPUT_VERSION || version < 0x0300)
        return DIERR_INVALIDPARAM;
    host::CurrentInputSource();  // the source is chosen now, not at the first read
    *out = new IDirectInput();
    // The IDirectInput constructor does not count itself, so the count is raised here.
    ++g_liveObjects;
    return DI_OK;
}

namespace host {

void DirectInputLoseFocus()
{
    // One increment invalidates every current acquisition; each device notices on its next
    // GetDeviceState or Poll.
    ++g_focusEpoch;
    g_foreground = false;
}

void DirectInputGainFocus()
{
    // Acquisitions are not restored: each device must call Acquire again.
    g_foreground = true;
}

int DirectInputLiveObjects()
{
    return g_liveObjects;
}

}  // namespace host
