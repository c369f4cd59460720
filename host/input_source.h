// Where keyboard and joystick states come from.
//
// The DirectInput stand-in reads every device through one InputSource, chosen
// on first use: the input script named by QUARNEL_INPUT when that is set, the
// SDL2 keyboard and joysticks when SDL's video is running (the video
// presenter pumps SDL's events; this side only reads the states after the
// pump), and otherwise a source with no keys down and no joysticks.
//
// A source reports keys as DirectInput keyboard codes (set-1 scan codes) and
// joystick positions in a device-neutral form; the joystick device of the
// stand-in applies range and dead zone to them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

inline constexpr int kSourceKeys = 256;
inline constexpr int kSourceAxes = 8;  // X, Y, Z, RX, RY, RZ, slider 0, slider 1
inline constexpr int kSourceHats = 4;
inline constexpr int kSourceButtons = 128;
inline constexpr int32_t kHatCentred = -1;

struct JoystickDesc {
    std::string name;
    uint32_t axisMask = 0;  // bit i: axis i of the order above exists
    int buttons = 0;
    int hats = 0;
};

struct JoystickSample {
    float axes[kSourceAxes] = {};          // -1.0 (left, up) .. 1.0 (right, down)
    int32_t hats[kSourceHats] = {};        // hundredths of a degree clockwise from up, or kHatCentred
    uint8_t buttons[kSourceButtons] = {};  // non-zero while pressed
};

// Keys as the passes should see them. A source reads states, so a key
// pressed and let go within one main-loop pass (a quick tap on a slow frame)
// would never be seen down, and one let go and pressed again within one pass
// (a quick second tap) never up. The changes are kept with their times and
// given at most one a pass, each state shown for as long as it lasted up to
// 60 ms (so a released stick has its time to come back, and the keys catch
// up after a burst), and every press and every release is read; a burst
// gives at most four taps and ends in the key's state. Times are
// milliseconds of any one clock.
class KeyChanges {
public:
    void Changed(int code, bool down, uint32_t time);
    // `keys` holds the keys' states; a key with changes still to give shows
    // the one due instead, the same on every read of a pass.
    void Read(uint8_t keys[kSourceKeys], uint32_t now);
    // The pass is over.
    void Advance();

private:
    static constexpr int kMostChanges = 8;
    static constexpr uint32_t kLongEnough = 60;  // ms: a stick comes back from the side in 38
    struct Change {
        uint32_t time;
        bool down;
    };
    struct Key {
        uint8_t shown = 0;
        bool changedThisPass = false;
        uint32_t shownSince = 0;  // when the reads began to show it
        uint32_t shownTime = 0;   // when it came
        int count = 0;
        Change changes[kMostChanges];
    };
    Key keys_[kSourceKeys];
};

class InputSource {
public:
    virtual ~InputSource() = default;

    // Fills 256 bytes, one per keyboard code: 0x80 while the key is down.
    virtual void ReadKeyboard(uint8_t keys[kSourceKeys]) = 0;

    // The joysticks attached when the source was made, numbered from 0.
    virtual int JoystickCount() const = 0;
    virtual JoystickDesc DescribeJoystick(int joystick) const = 0;

    // False when the joystick is gone; the sample is then left as it was.
    virtual bool ReadJoystick(int joystick, JoystickSample& sample) = 0;

    // Called once per main-loop pass, after the pads were read.
    virtual void NextPass() {}

    // True when someone can answer a modal dialog with the keys: the
    // desktop's keyboard in a window, or a script with events still to come.
    virtual bool AnswersDialogs() const { return false; }
};

// The current source, chosen as described above on first use.
InputSource& CurrentInputSource();

// Replaces the current source (tests; a presenter with its own devices).
// Null makes the next use choose again.
void SetInputSource(std::unique_ptr<InputSource> source);

// Advances the input source by one main-loop pass. The main loop calls it
// once per pass, after the pads were read.
void AdvanceInputPass();

// The source with no keys down and no joysticks.
std::unique_ptr<InputSource> MakeNullInputSource();

// The SDL2 keyboard and joysticks; null when SDL2 is not built in or its
// joystick subsystem cannot start.
std::unique_ptr<InputSource> MakeSdlInputSource();

}  // namespace host
