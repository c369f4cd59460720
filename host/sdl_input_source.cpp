// The SDL2 back end of the input layer: keyboard state and joysticks (game
// controllers in their standard layout) as SDL sees them after the video
// presenter's event pump.
#include "host/input_source.h"
#include "host/presenter.h"

#ifdef QUARNEL_HAVE_SDL2

#include "host/sdl_keymap.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace host {
namespace {

// One SDL physical scancode with the set-1 code it stands for; codes of 0x80 and above are the
// DirectInput numbers of the keys that set 1 sends with an E0 prefix.
struct SdlKey {
    SDL_Scancode sdl;
    int code;
};

// Every code must stay below kSourceKeys, because ReadKeyboard uses it as an index. Two SDL keys
// may share a code (BACKSLASH and NONUSHASH are both 0x2B): either one held sets that code.
const SdlKey kSdlKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Dividing by 32767 maps 16384 to about 0.5; -32768 would come out just under -1, so the clamp
// holds every result within -1 to 1.
float Normalise(Sint16 value)
{
    return std::clamp(value / 32767.0f, -1.0f, 1.0f);
}

// Gives the hat direction in hundredths of a degree clockwise from up. Diagonals are tested first
// so that up+right gives 4500 and not 0; with no direction bit set the result is kHatCentred.
int32_t HatAngle(Uint8 hat)
{
    bool up = hat & SDL_HAT_UP, right = hat & SDL_HAT_RIGHT, down = hat & SDL_HAT_DOWN,
         left = hat & SDL_HAT_LEFT;
    if (up && right)
        return 4500;
    if (down && right)
        return 13500;
    if (down && left)
        return 22500;
    if (up && left)
        return 31500;
    if (up)
        return 0;
    if (right)
        return 9000;
    if (down)
        return 18000;
    if (left)
        return 27000;
    return kHatCentred;
}

// One opened device: a game controller in the standard layout when SDL
// knows it, else a plain joystick.
struct Device {
    // Set when the device opened as a game controller; joystick then stays null, and the
    // destructor closes whichever of the two is set.
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    // Filled once by Open and never changed afterwards.
    JoystickDesc desc;
};

// Game controllers appear as a common gamepad does to the platform: left
// stick X/Y, triggers together on Z, right stick on RX/RY, eleven buttons and
// the direction pad as hat 0.
const SDL_GameControllerButton kControllerButtons[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
};

// Key state is SDL's state array after the pump, combined with the presses and releases the event
// watch records. Devices are opened only in the constructor, so devices_ indices are positions in
// that list, not SDL device indices.
class SdlInputSource final : public InputSource {
public:
    // The watch is added before the joystick subsystem starts, so keys work even when that start
    // fails. Returning early leaves devices_ empty and joysticksStarted_ false, so the destructor
    // does not quit a subsystem it never started.
    SdlInputSource()
    {
        // mended: the keyboard's state after the pump was all that was read,
        // so a key pressed and let go within one frame (a quick tap while a
        // large window draws slowly) was never seen, nor one let go and
        // pressed again (a quick second tap); both changes are now read.
        SDL_AddEventWatch(WatchKeys, this);
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
            return;
        joysticksStarted_ = true;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            Open(i);
    }

    ~SdlInputSource() override
    {
        // The watch goes first so that no event reaches this object while it is being torn down.
        SDL_DelEventWatch(WatchKeys, this);
        for (Device& d : devices_) {
            if (d.controller)
                SDL_GameControllerClose(d.controller);
            else if (d.joystick)
                SDL_JoystickClose(d.joystick);
        }
        if (joysticksStarted_)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }

    void ReadKeyboard(uint8_t keys[kSourceKeys]) override
    {
        // Every key starts released; each held key is then set to 0x80.
        std::memset(keys, 0, kSourceKeys);
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (const SdlKey& key : kSdlKeys)
            if (key.sdl < count && state[key.sdl])
                keys[key.code] = 0x80;
        // The held keys and the current tick go to keyChanges_, so that the presses and releases
        // the watch recorded can be taken into account.
        keyChanges_.Read(keys, SDL_GetTicks());
    }

    void NextPass() override { keyChanges_.Advance(); }

    int JoystickCount() const override { return static_cast<int>(devices_.size()); }

    JoystickDesc DescribeJoystick(int joystick) const override
    {
        // Out-of-range indices give a default description instead of failing.
        if (joystick < 0 || joystick >= JoystickCount())
            return {};
        return devices_[joystick].desc;
    }

    // Dialogs are answered here only while the presenter runs the SDL video back end.
    bool AnswersDialogs() const override { return ThePresenter().Backend() == VideoBackendKind::Sdl; }

    bool ReadJoystick(int joystick, JoystickSample& sample) override
    {
        if (joystick < 0 || joystick >= JoystickCount())
            return false;
        Device& d = devices_[joystick];
        // A joystick that is gone leaves the sample as it was.
        bool attached =
            d.controller ? SDL_GameControllerGetAttached(d.controller) : SDL_JoystickGetAttached(d.joystick);
        // Both a bad index and a detached device return false before the sample is touched.
        if (!attached)
            return false;
        sample = JoystickSample();
        // Hats start at kHatCentred, not 0, because an angle of 0 means up.
        std::fill(std::begin(sample.hats), std::end(sample.hats), kHatCentred);
        if (d.controller) {
            ReadController(d.controller, sample);
            return true;
        }
        // Axis indices are bounded both by kSourceAxes and by the device's own count; the hat and
        // button loops use desc counts already clamped in Open, so they stay inside the sample's
        // arrays.
        for (int i = 0; i < kSourceAxes && i < SDL_JoystickNumAxes(d.joystick); ++i)
            sample.axes[i] = Normalise(SDL_JoystickGetAxis(d.joystick, i));
        for (int i = 0; i < d.desc.hats; ++i)
            sample.hats[i] = HatAngle(SDL_JoystickGetHat(d.joystick, i));
        for (int i = 0; i < d.desc.buttons; ++i)
            sample.buttons[i] = SDL_JoystickGetButton(d.joystick, i);
        return true;
    }

private:
    // Only real changes are recorded; auto-repeat key-downs are skipped, and an SDL key missing
    // from kSdlKeys is recorded as code 0. SDL does not use the return value of an event watch.
    static int SDLCALL WatchKeys(void* self, SDL_Event* event)
    {
        if ((event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) && !event->key.repeat)
            static_cast<SdlInputSource*>(self)->keyChanges_.Changed(
                ScanCodeForSdlScancode(event->key.keysym.scancode), event->type == SDL_KEYDOWN,
                event->key.timestamp);
        return 0;
    }

    void Open(int index)
    {
        Device d;
        // A device SDL calls a controller but that fails to open as one still gets a chance as a
        // plain joystick below.
        if (SDL_IsGameController(index) && (d.controller = SDL_GameControllerOpen(index))) {
            const char* name = SDL_GameControllerName(d.controller);
            d.desc.name = name ? name : "Game controller";
            // Bits 0 to 4 match the five axes ReadController fills, in the same order.
            d.desc.axisMask = 0x1F;  // X, Y, Z, RX, RY
            d.desc.buttons = static_cast<int>(std::size(kControllerButtons));
            d.desc.hats = 1;
        } else if ((d.joystick = SDL_JoystickOpen(index))) {
            const char* name = SDL_JoystickName(d.joystick);
            d.desc.name = name ? name : "Joystick";
            int axes = std::min(SDL_JoystickNumAxes(d.joystick), kSourceAxes);
            // For example, three axes give (1 << 3) - 1 = 7, bits 0 to 2.
            d.desc.axisMask = axes > 0 ? (1u << axes) - 1 : 0;
            d.desc.buttons = std::clamp(SDL_JoystickNumButtons(d.joystick), 0, kSourceButtons);
            d.desc.hats = std::clamp(SDL_JoystickNumHats(d.joystick), 0, kSourceHats);
        } else {
            // A device that opens neither way is left out entirely, which shifts the indices of
            // later devices.
            return;
        }
        devices_.push_back(d);
    }

    // The left and right triggers share axis 2 as left minus right: a full left trigger gives +1,
    // a full right trigger -1, and both full give 0. The direction pad buttons are turned into hat
    // bits so that HatAngle turns them into an angle, as it does for joysticks.
    static void ReadController(SDL_GameController* c, JoystickSample& sample)
    {
        sample.axes[0] = Normalise(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
        sample.axes[1] = Normalise(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        float left = Normalise(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        float right = Normalise(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        sample.axes[2] = std::clamp(left - right, -1.0f, 1.0f);
        sample.axes[3] = Normalise(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
        sample.axes[4] = Normalise(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
        // Button i of the sample is kControllerButtons[i], so reordering that table renumbers the
        // buttons.
        for (size_t i = 0; i < std::size(kControllerButtons); ++i)
            sample.buttons[i] = SDL_GameControllerGetButton(c, kControllerButtons[i]);
        Uint8 hat = 0;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP))
            hat |= SDL_HAT_UP;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
            hat |= SDL_HAT_RIGHT;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN))
            hat |= SDL_HAT_DOWN;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT))
            hat |= SDL_HAT_LEFT;
        sample.hats[0] = HatAngle(hat);
    }

    std::vector<Device> devices_;
    bool joysticksStarted_ = false;
    // Shared between WatchKeys, which records changes during the pump, and ReadKeyboard and
    // NextPass, which consume them.
    KeyChanges keyChanges_;
};

}  // namespace

// A linear search; SDL scancodes missing from the table give 0, a code no key in the table uses.
int ScanCodeForSdlScancode(int sdlScancode)
{
    for (const SdlKey& key : kSdlKeys)
        if (key.sdl == sdlScancode)
            return key.code;
    return 0;
}

// Returns null when video is not yet started, so the caller must fall back to another source or
// create the presenter first.
std::unique_ptr<InputSource> MakeSdlInputSource()
{
    // Keys reach SDL only through a window, which only the presenter opens.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return nullptr;
    return std::make_unique<SdlInputSource>();
}

}  // namespace host

#else

namespace host {

// Without SDL2 there is never an SDL input source.
std::unique_ptr<InputSource> MakeSdlInputSource()
{
    return nullptr;
}

}  // namespace host

#endif
