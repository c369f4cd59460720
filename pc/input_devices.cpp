// Opening, reading and closing the keyboard and joysticks.
#include "console/debug_print.h"
#include "host/registry.h"
#include "pc/pc_input.h"
#include "pc/pc_input_internal.h"

#include <algorithm>
#include <cstring>

// The single input state shared by every function here; the key-redefinition screen also reads its
// key and joystick buffers.
PcInputState g_PcInput;

namespace {

// SetUpAxis gives every axis the range -7000..7000, so JoystickAxisValue yields -70..70 before
// scaling.
constexpr LONG kAxisRange = 7000;

// Kept by OpenDevices because SetUpJoystick runs inside the enumeration callback, which has no
// window argument, yet needs one for the exclusive cooperative level.
HWND g_inputWindow;

// Axes and buttons read zero, and every hat reads 0xFFFFFFFF, whose low 16 bits being all ones is
// what HatDirections takes as no direction.
void CentreState(DIJOYSTATE2& state)
{
    std::memset(&state, 0, sizeof(state));
    for (DWORD& pov : state.rgdwPOV)
        pov = 0xFFFFFFFFu;
}

// EnumObjects callback for each axis. A failed range only marks the joystick unusable, and
// enumeration goes on. The axis bit is its byte offset divided by four, so lY at offset 4 sets bit
// 1. SetGlobalSensitivity later walks these bits to set dead zones.
BOOL SetUpAxis(const DIDEVICEOBJECTINSTANCE* object, void* context)
{
    auto* joystick = static_cast<JoystickRecord*>(context);
    DIPROPRANGE range{};
    range.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), object->dwOfs, DIPH_BYOFFSET};
    range.lMin = -kAxisRange;
    range.lMax = kAxisRange;
    if (FAILED(joystick->device->SetProperty(DIPROP_RANGE, &range.diph))) {
        DebugPrintf("failed to set axis range for joystick");
        joystick->usable = 0;
    }
    // mended: only the eight axes of the joystick state have a bit; a larger offset would shift past the
    // mask.
    if (object->dwOfs / 4 < 8)
        joystick->axisMask |= 1u << (object->dwOfs / 4);
    return DIENUM_CONTINUE;
}

// Sets up one joystick in `joystick`; false (logged) when a step fails.
bool SetUpJoystick(const DIDEVICEINSTANCE* instance, JoystickRecord& joystick)
{
    // The first interface is released once the second is obtained, because device2 holds its own
    // reference. From the moment joystick.device is set, any failure leaves RecordJoystick to
    // release it.
    IDirectInputDevice* device = nullptr;
    if (FAILED(g_PcInput.directInput->CreateDevice(instance->guidInstance, &device, nullptr))) {
        DebugPrintf("unable to create joystick device\n");
        return false;
    }
    IDirectInputDevice2* device2 = nullptr;
    HRESULT hr = device->QueryInterface(IID_IDirectInputDevice2, reinterpret_cast<void**>(&device2));
    device->Release();
    if (FAILED(hr)) {
        DebugPrintf("unable to create DirectInputDevice2 interface\n");
        return false;
    }
    joystick.device = device2;
    if (FAILED(device2->SetDataFormat(&c_dfDIJoystick2))) {
        DebugPrintf("unable to set joystick data format\n");
        return false;
    }
    if (FAILED(device2->SetCooperativeLevel(g_inputWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) {
        DebugPrintf("unable to set co op level for joystick\n");
        return false;
    }
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    if (FAILED(device2->GetCapabilities(&caps))) {
        DebugPrintf("unable to get capabilities for joystick\n");
        return false;
    }
    joystick.buttonCount = std::min<DWORD>(caps.dwButtons, kMaxJoyButtons);
    // mended: the joystick state holds four hats; a device reporting more would be read past them.
    joystick.hatCount = std::min<DWORD>(caps.dwPOVs, kMaxJoyHats);
    // Set before the axis enumeration so that SetUpAxis can clear it if an axis range is refused.
    joystick.usable = 1;
    if (FAILED(device2->EnumObjects(SetUpAxis, &joystick, DIDFT_AXIS))) {
        DebugPrintf("unable to enumerate joystick axis\n");
        return false;
    }
    if (FAILED(device2->Acquire())) {
        DebugPrintf("Unable to aquire joystick\n");
        return false;
    }
    return true;
}

// EnumDevices callback; the context argument is unused. Setup is built directly in the next free
// slot. On failure the slot is wiped and the count is not advanced, so the next device reuses the
// slot.
BOOL RecordJoystick(const DIDEVICEINSTANCE* instance, void* context)
{
    PcInputState& s = g_PcInput;
    if (s.joystickCount >= kMaxJoysticks)
        return DIENUM_STOP;
    DebugPrintf("found joystick: %s\n", instance->tszProductName);
    JoystickRecord& joystick = s.joysticks[s.joystickCount];
    joystick = JoystickRecord{};
    // Both halves of the double buffer start centred, so the first edge test in BindJoystick sees
    // no prior hat push.
    CentreState(joystick.state[0]);
    CentreState(joystick.state[1]);
    // Neutral scale until SetGlobalSensitivity replaces it.
    joystick.scale = 1.0f;
    if (!SetUpJoystick(instance, joystick)) {
        if (joystick.device)
            joystick.device->Release();
        joystick = JoystickRecord{};
        return DIENUM_CONTINUE;
    }
    ++s.joystickCount;
    // Stops enumeration once every slot is filled.
    return s.joystickCount < kMaxJoysticks ? DIENUM_CONTINUE : DIENUM_STOP;
}

// The DirectInput object, the keyboard and the joysticks; false (logged) at
// the first step that fails.
bool OpenDevices(HWND window, HINSTANCE instance)
{
    // Objects created before a failing step stay in g_PcInput; TermInput checks each for null and
    // releases whatever exists.
    PcInputState& s = g_PcInput;
    g_inputWindow = window;
    if (FAILED(DirectInputCreate(instance, DIRECTINPUT_VERSION, &s.directInput, nullptr))) {
        DebugPrintf("DirectInputCreate failed\n");
        return false;
    }
    if (FAILED(s.directInput->CreateDevice(GUID_SysKeyboard, &s.keyboard, nullptr))) {
        DebugPrintf("CreateDevice:Keyboard fail\n");
        return false;
    }
    if (FAILED(s.keyboard->SetDataFormat(&c_dfDIKeyboard))) {
        DebugPrintf("keyboard:SetDataFormat fail\n");
        return false;
    }
    if (FAILED(s.keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
        DebugPrintf("keyboard:SetCooperativeLevel fail");
        return false;
    }
    if (FAILED(s.keyboard->Acquire())) {
        DebugPrintf("Unable to aquire keyboard\n");
        return false;
    }
    // RecordJoystick fills slots from this count, so it must be zero before enumeration.
    s.joystickCount = 0;
    if (FAILED(
            s.directInput->EnumDevices(DIDEVTYPE_JOYSTICK, RecordJoystick, nullptr, DIEDFL_ATTACHEDONLY))) {
        DebugPrintf("Unable to enumerate joysticks\n");
        return false;
    }
    return true;
}

// The two results after which reacquiring the device and retrying once may succeed.
bool Lost(HRESULT hr)
{
    return hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED;
}

// Polls, then reads the state, retrying each step once after a reacquire. Returns false when
// either step still fails, and the caller then centres the state.
bool ReadJoystickState(JoystickRecord& joystick, DIJOYSTATE2& state)
{
    HRESULT hr = joystick.device->Poll();
    if (Lost(hr)) {
        if (FAILED(joystick.device->Acquire()))
            DebugPrintf("unable to re-acquire joystick\n");
        hr = joystick.device->Poll();
    }
    if (FAILED(hr)) {
        DebugPrintf("unable to poll joystick\n");
        return false;
    }
    hr = joystick.device->GetDeviceState(sizeof(state), &state);
    if (Lost(hr)) {
        if (FAILED(joystick.device->Acquire()))
            DebugPrintf("unable to re-acquire joystick\n");
        else
            hr = joystick.device->GetDeviceState(sizeof(state), &state);
    }
    return SUCCEEDED(hr);
}

}  // namespace

// Returns 1 only when every device opened. The key mappings and sensitivities are set up either
// way: defaults first, then stored values over them, then the result written back.
int InitPCInput(HWND window, HINSTANCE instance)
{
    bool opened = OpenDevices(window, instance);
    // mended: the mapping set-up runs even when a device failed, so the keyboard still drives races and a
    // later save from the key-redefinition screen does not overwrite the stored mappings with empty tables.
    SetDefaultGameKeys();
    {
        // The settings file is written once at most: when the mappings in force differ from it.
        host::RegistryWriteBatch batch;
        LoadControllerRegInfo();
        LoadSensitivityRegInfo();
        StoreControllerRegInfo();  // the settings then always hold the mappings in force
    }
    // Applied after the stored sensitivities are loaded so that their values take effect on the
    // joysticks just opened.
    SetGlobalSensitivity(1);
    if (!opened)
        return 0;
    DebugPrintf("InitPCInput() completed OK.\n");
    return 1;
}

// Releases joysticks, then the keyboard, then DirectInput, and clears each record so that a later
// InitPCInput starts empty.
void TermInput()
{
    PcInputState& s = g_PcInput;
    // mended: devices that were never created (a failed start-up) are skipped.
    for (int i = 0; i < s.joystickCount; ++i) {
        JoystickRecord& joystick = s.joysticks[i];
        if (joystick.device) {
            joystick.device->Unacquire();
            joystick.device->Release();
        }
        joystick = JoystickRecord{};
    }
    s.joystickCount = 0;
    s.joyDataRead = 0;
    if (s.keyboard) {
        s.keyboard->Unacquire();
        s.keyboard->Release();
        s.keyboard = nullptr;
    }
    if (s.directInput) {
        s.directInput->Release();
        s.directInput = nullptr;
    }
    CloseSettingsKey();
    DebugPrintf("TermInput...completed\n");
}

// Scale is 100/sensitivity, or 10 when sensitivity is below 10; e.g. 50 gives 2.0. The dead zone
// percentage becomes device units of 10000, so 15 gives 1500. The offset axis*4 matches the bits
// SetUpAxis recorded. Any refused axis marks the joystick unusable.
void SetGlobalSensitivity(int level)
{
    // mended: a negative level is refused like one of 3 or more instead of indexing before the table.
    if (level < 0 || level >= kNumSensitivityLevels) {
        DebugPrintf("SetGlobalSensitivity(): invalid param\n");
        return;
    }
    const SensitivityLevel& chosen = g_SensitivityLevels[level];
    float scale = chosen.sensitivity >= 10 ? 100.0f / static_cast<float>(chosen.sensitivity) : 10.0f;
    PcInputState& s = g_PcInput;
    for (int j = 0; j < s.joystickCount; ++j) {
        JoystickRecord& joystick = s.joysticks[j];
        joystick.scale = scale;
        for (DWORD axis = 0; axis < 8; ++axis) {
            if (!((joystick.axisMask >> axis) & 1))
                continue;
            DIPROPDWORD zone{};
            zone.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), axis * 4, DIPH_BYOFFSET};
            zone.dwData = static_cast<DWORD>(chosen.deadZone * 10000 / 100);
            HRESULT hr = joystick.device->SetProperty(DIPROP_DEADZONE, &zone.diph);
            if (SUCCEEDED(hr))
                continue;
            if (hr == DIERR_UNSUPPORTED)
                DebugPrintf("DIERR_UNSUPPORTED\n");
            else if (hr == DIERR_OBJECTNOTFOUND)
                DebugPrintf("DIERR_OBJECTNOTFOUND\n");
            else if (hr == DIERR_NOTINITIALIZED)
                DebugPrintf("DIERR_NOTINITIALIZED\n");
            else if (hr == DIERR_INVALIDPARAM)
                DebugPrintf("DIERR_INVALIDPARAM\n");
            DebugPrintf("unable to set deadzone ( joystick %d, axis %d )\n", j, static_cast<int>(axis));
            joystick.usable = 0;
        }
    }
}

// Flips between two key buffers so the previous pass stays available for comparison. With no
// keyboard, hr stays failed and the pass returns false. Joystick buffers flip only after a
// successful key read.
bool ReadInputDevices()
{
    PcInputState& s = g_PcInput;
    s.keyIndex ^= 1;
    uint8_t* keys = s.keys[s.keyIndex];
    HRESULT hr = DIERR_NOTINITIALIZED;
    if (s.keyboard) {
        hr = s.keyboard->GetDeviceState(256, keys);
        if (Lost(hr)) {
            if (FAILED(s.keyboard->Acquire()))
                DebugPrintf("unable to re-acquire keyboard\n");
            else
                hr = s.keyboard->GetDeviceState(256, keys);
        }
    }
    if (FAILED(hr)) {
        // mended: a failed read leaves no keys down rather than the state of two passes ago.
        std::memset(keys, 0, 256);
        return false;
    }

    s.joyIndex ^= 1;
    s.joyDataRead = 1;
    for (int j = 0; j < s.joystickCount; ++j) {
        JoystickRecord& joystick = s.joysticks[j];
        DIJOYSTATE2& state = joystick.state[s.joyIndex];
        // mended: a joystick that cannot be read reads centred, not as it was two passes ago.
        if (joystick.usable && !ReadJoystickState(joystick, state))
            CentreState(state);
    }
    return true;
}

// Null when the code's joystick index is at or beyond the open count, or the joystick is marked
// unusable.
const JoystickRecord* UsableJoystick(InputCode code)
{
    uint32_t j = CodeJoystick(code);
    if (static_cast<int>(j) >= g_PcInput.joystickCount || !g_PcInput.joysticks[j].usable)
        return nullptr;
    return &g_PcInput.joysticks[j];
}

// The hat value is in hundredths of a degree, clockwise from up. Boundaries are inclusive, so
// diagonals set two bits: 4500 gives Up|Right, 9000 gives Right, and 0 gives Up.
uint32_t HatDirections(uint32_t value)
{
    if ((value & 0xFFFF) == 0xFFFF)
        return 0;
    uint32_t directions = 0;
    if (value >= 31500 || value <= 4500)
        directions |= kHatUp;
    if (value >= 4500 && value <= 13500)
        directions |= kHatRight;
    if (value >= 13500 && value <= 22500)
        directions |= kHatDown;
    if (value >= 22500 && value <= 31500)
        directions |= kHatLeft;
    return directions;
}

// Reads the buffer from the latest pass; any axis other than X, Y or Z reads 0. For example, lX =
// 7000 at scale 2.0 gives 70 * 2 = 140.0.
double JoystickAxisValue(const JoystickRecord& joystick, uint32_t axis)
{
    const DIJOYSTATE2& state = joystick.state[g_PcInput.joyIndex];
    LONG position = 0;
    if (axis == kAxisX)
        position = state.lX;
    else if (axis == kAxisY)
        position = state.lY;
    else if (axis == kAxisZ)
        position = state.lZ;
    return position / 100.0 * joystick.scale;
}
