/*
 * Drives the joystick and keyboard devices of the DirectInput layer against a fake input source
 * that each test fills in. SetUp hands the fake to the host layer and keeps a raw pointer to it.
 * Tests can then change axes, buttons, hats, keys and attachment after a device is open, and read
 * the result back through GetDeviceState. OpenJoystick runs the calls in the order the layer
 * needs: enumerate, create, query the second interface, set the data format, set the range,
 * acquire. TearDown releases what was made and checks that no DirectInput object is left alive.
 */
#include "host/direct_input.h"

#include "tests/host/fake_input_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class DirectInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto source = std::make_unique<FakeInputSource>();
        fake_ = source.get();
        // Ownership moves to the host layer. fake_ stays usable until TearDown installs nullptr in
        // its place.
        host::SetInputSource(std::move(source));
        // Every test starts focused, so Acquire succeeds. The focus-loss test depends on this
        // starting state.
        host::DirectInputGainFocus();
    }

    void TearDown() override
    {
        if (device_)
            device_->Release();
        if (input_)
            input_->Release();
        // The live count only reaches zero if every Release in the tests and above balances a
        // creation. It therefore catches a leaked or doubly released interface.
        EXPECT_EQ(host::DirectInputLiveObjects(), 0);
        host::SetInputSource(nullptr);
    }

    // Creates and acquires joystick `n` with a range of -7000..7000.
    IDirectInputDevice2* OpenJoystick(int n)
    {
        EXPECT_EQ(DirectInputCreate(nullptr, DIRECTINPUT_VERSION, &input_, nullptr), DI_OK);
        std::vector<GUID> found;
        input_->EnumDevices(
            DIDEVTYPE_JOYSTICK,
            [](const DIDEVICEINSTANCE* instance, void* context) {
                static_cast<std::vector<GUID>*>(context)->push_back(instance->guidInstance);
                return DIENUM_CONTINUE;
            },
            &found, DIEDFL_ATTACHEDONLY);
        // Only attached joysticks are listed, one GUID per fake joystick. found.at(n) throws on a
        // missing index rather than reading past the end.
        EXPECT_EQ(found.size(), fake_->joysticks.size());
        IDirectInputDevice* device = nullptr;
        EXPECT_EQ(input_->CreateDevice(found.at(n), &device, nullptr), DI_OK);
        EXPECT_EQ(device->QueryInterface(IID_IDirectInputDevice2, reinterpret_cast<void**>(&device_)), DI_OK);
        // device_ holds its own reference from QueryInterface. Dropping this first interface
        // leaves exactly the reference that TearDown releases.
        device->Release();
        EXPECT_EQ(device_->SetDataFormat(&c_dfDIJoystick2), DI_OK);
        DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -7000, 7000};
        EXPECT_EQ(device_->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
        EXPECT_EQ(device_->Acquire(), DI_OK);
        return device_;
    }

    FakeInputSource* fake_ = nullptr;
    IDirectInput* input_ = nullptr;
    IDirectInputDevice2* device_ = nullptr;
};

TEST_F(DirectInputTest, AxesFollowRangeAndDeadZone)
{
    // The arguments are four buttons, one hat and axis mask 0x3. That mask means X and Y only (0x5
    // in a later test gives X and Z), so Z reads 0.
    fake_->AddJoystick(4, 1, 0x3);
    IDirectInputDevice2* joystick = OpenJoystick(0);
    // The dead zone is counted in ten-thousandths, so 2000 is 20 %. It is set on X alone,
    // addressed by its offset.
    DIPROPDWORD zone{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIJOFS_X, DIPH_BYOFFSET}, 2000};
    ASSERT_EQ(joystick->SetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);

    struct Case {
        float position;
        LONG x;  // dead zone of 20 %
        LONG y;  // no dead zone
    };
    // Y scales straight to the range: 0.15 gives 0.15 * 7000 = 1050. X is 0 inside the dead zone;
    // beyond it, the rest is stretched to the full range. For example, 0.6 gives (0.6 - 0.2) / 0.8
    // = 0.5, and 0.5 * 7000 = 3500.
    const Case cases[] = {
        {0.0f, 0, 0}, {0.15f, 0, 1050}, {0.6f, 3500, 4200}, {-1.0f, -7000, -7000}, {1.0f, 7000, 7000}};
    for (const Case& c : cases) {
        fake_->samples[0].axes[0] = c.position;
        fake_->samples[0].axes[1] = c.position;
        DIJOYSTATE2 state;
        ASSERT_EQ(joystick->GetDeviceState(sizeof(state), &state), DI_OK);
        EXPECT_EQ(state.lX, c.x) << c.position;
        EXPECT_EQ(state.lY, c.y) << c.position;
        EXPECT_EQ(state.lZ, 0);  // the joystick has no Z axis
    }
}

TEST_F(DirectInputTest, StateCarriesButtonsAndHats)
{
    fake_->AddJoystick(4, 2, 0x3);
    IDirectInputDevice2* joystick = OpenJoystick(0);
    fake_->samples[0].buttons[2] = 1;
    fake_->samples[0].buttons[5] = 1;  // beyond the joystick's four buttons
    fake_->samples[0].hats[1] = 13500;
    DIJOYSTATE2 state;
    ASSERT_EQ(joystick->Poll(), DI_OK);
    ASSERT_EQ(joystick->GetDeviceState(sizeof(state), &state), DI_OK);
    // A pressed button reads 0x80. Button 5 lies past the four buttons and reads 0 even though the
    // fake sets it.
    EXPECT_EQ(state.rgbButtons[2], 0x80);
    EXPECT_EQ(state.rgbButtons[5], 0);
    // Hat 0 was never set and reads 0xFFFFFFFF, meaning centred. Hat 2 lies past the joystick's
    // two hats and reads the same.
    EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
    EXPECT_EQ(state.rgdwPOV[1], 13500u);
    EXPECT_EQ(state.rgdwPOV[2], 0xFFFFFFFFu);
}

TEST_F(DirectInputTest, FocusLossThenReacquire)
{
    fake_->AddJoystick();
    IDirectInputDevice2* joystick = OpenJoystick(0);
    ASSERT_EQ(joystick->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    DIJOYSTATE2 state;
    host::DirectInputLoseFocus();
    // Losing focus unacquires the device. The read reports the loss, later Poll calls report it as
    // not acquired, and Acquire is refused until focus returns.
    EXPECT_EQ(joystick->GetDeviceState(sizeof(state), &state), DIERR_INPUTLOST);
    EXPECT_EQ(joystick->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(joystick->Acquire(), DIERR_OTHERAPPHASPRIO);
    host::DirectInputGainFocus();
    EXPECT_EQ(joystick->Acquire(), DI_OK);
    EXPECT_EQ(joystick->GetDeviceState(sizeof(state), &state), DI_OK);

    fake_->attached[0] = false;  // unplugged
    // Unplugging is reported as lost input even while the device is acquired and focused.
    EXPECT_EQ(joystick->GetDeviceState(sizeof(state), &state), DIERR_INPUTLOST);
}

TEST_F(DirectInputTest, PropertiesAndObjectsOfMissingAxesAreRefused)
{
    fake_->AddJoystick(3, 1, 0x5);  // X and Z
    IDirectInputDevice2* joystick = OpenJoystick(0);
    DIPROPDWORD zone{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIJOFS_Y, DIPH_BYOFFSET}, 1000};
    // Y is not in the joystick's axis mask, so it has no object to take a dead zone.
    EXPECT_EQ(joystick->SetProperty(DIPROP_DEADZONE, &zone.diph), DIERR_OBJECTNOTFOUND);
    zone.diph.dwObj = DIJOFS_Z;
    zone.dwData = 10001;
    // Z exists, but 10001 ten-thousandths is over 100 %.
    EXPECT_EQ(joystick->SetProperty(DIPROP_DEADZONE, &zone.diph), DIERR_INVALIDPARAM);

    std::vector<DWORD> offsets;
    ASSERT_EQ(joystick->EnumObjects(
                  [](const DIDEVICEOBJECTINSTANCE* object, void* context) {
                      static_cast<std::vector<DWORD>*>(context)->push_back(object->dwOfs);
                      return DIENUM_CONTINUE;
                  },
                  &offsets, DIDFT_AXIS),
              DI_OK);
    // Axis objects come in offset order, and only for the axes the mask names.
    EXPECT_EQ(offsets, (std::vector<DWORD>{DIJOFS_X, DIJOFS_Z}));

    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(joystick->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwAxes, 2u);
    EXPECT_EQ(caps.dwButtons, 3u);
    EXPECT_EQ(caps.dwPOVs, 1u);
}

TEST_F(DirectInputTest, KeyboardReadsTheSourceKeys)
{
    ASSERT_EQ(DirectInputCreate(nullptr, DIRECTINPUT_VERSION, &input_, nullptr), DI_OK);
    IDirectInputDevice* keyboard = nullptr;
    ASSERT_EQ(input_->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    uint8_t keys[256];
    // Reading before Acquire fails. Acquire itself is refused until a data format is set.
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    fake_->Key(DIK_G, true);
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[DIK_G], 0x80);
    EXPECT_EQ(keys[DIK_K], 0);
    // The keyboard format takes a 256-byte buffer, so a shorter size is rejected.
    EXPECT_EQ(keyboard->GetDeviceState(100, keys), DIERR_INVALIDPARAM);
    keyboard->Release();
}

}  // namespace
