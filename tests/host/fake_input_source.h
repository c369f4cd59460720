// An input source whose keys and joysticks a test sets directly.
#pragma once

#include "host/input_source.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The fields are public so a test sets them directly. The three vectors run in parallel by
// joystick number, and only AddJoystick keeps them the same length.
class FakeInputSource final : public host::InputSource {
public:
    // One byte per key code, with 0x80 meaning down as Key writes it. ReadKeyboard copies the
    // whole array.
    uint8_t keys[host::kSourceKeys] = {};
    std::vector<host::JoystickDesc> joysticks;
    std::vector<host::JoystickSample> samples;
    std::vector<bool> attached;

    // Appends to all three vectors together, so the returned index (0 on the first call) is valid
    // in each. The new joystick starts attached with its hats centred.
    int AddJoystick(int buttons = 12, int hats = 1, uint32_t axisMask = 0x7)
    {
        host::JoystickDesc desc;
        desc.name = "Fake joystick " + std::to_string(joysticks.size());
        desc.buttons = buttons;
        desc.hats = hats;
        desc.axisMask = axisMask;
        joysticks.push_back(desc);
        host::JoystickSample sample;
        std::fill(std::begin(sample.hats), std::end(sample.hats), host::kHatCentred);
        samples.push_back(sample);
        attached.push_back(true);
        return static_cast<int>(joysticks.size()) - 1;
    }

    // The code is not range-checked and must be below kSourceKeys.
    void Key(int code, bool down) { keys[code] = down ? 0x80 : 0; }

    void ReadKeyboard(uint8_t out[host::kSourceKeys]) override { std::memcpy(out, keys, sizeof(keys)); }
    int JoystickCount() const override { return static_cast<int>(joysticks.size()); }
    host::JoystickDesc DescribeJoystick(int j) const override { return joysticks.at(j); }
    bool ReadJoystick(int j, host::JoystickSample& sample) override
    {
        // at() throws for an index never added. A joystick whose attached flag is cleared reads as
        // false and leaves the caller's sample untouched.
        if (!attached.at(j))
            return false;
        sample = samples.at(j);
        return true;
    }
};
