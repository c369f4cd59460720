// The headless input back end: keyboard and joystick changes read from a
// small text script (docs/input-script.md) and applied pass by pass.
//
// An event is timed by the main-loop pass (it starts at 0, NextPass adds one)
// or by the millisecond clock (`at 1500ms`, for runs in real time). Every
// read first applies the events whose time has come: those timed by passes,
// then those timed in milliseconds, each in the order of their times and,
// within one time, of their lines. Keys change at most once a pass, as
// KeyChanges tells, so a tap within one pass is still seen.
#pragma once

#include "host/input_source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class ScriptInputSource final : public InputSource {
public:
    enum class EventKind { Key, Button, Axis, Hat };

    struct Event {
        uint64_t pass = 0;  // or milliseconds, for the events of timedEvents_
        EventKind kind = EventKind::Key;
        int joystick = 0;
        int index = 0;      // key code, button, axis or hat number
        bool down = false;  // keys and buttons
        float axis = 0.0f;
        int32_t hat = kHatCentred;
    };

    void ReadKeyboard(uint8_t keys[kSourceKeys]) override;
    int JoystickCount() const override;
    JoystickDesc DescribeJoystick(int joystick) const override;
    bool ReadJoystick(int joystick, JoystickSample& sample) override;
    void NextPass() override;
    bool AnswersDialogs() const override
    {
        return next_ < events_.size() || nextTimed_ < timedEvents_.size();
    }

    uint64_t Pass() const { return pass_; }
    size_t EventCount() const { return events_.size() + timedEvents_.size(); }

private:
    friend std::unique_ptr<ScriptInputSource> ParseInputScript(std::string_view, std::string_view,
                                                               std::vector<std::string>*);
    void ApplyDue();
    void Apply(const Event& e, bool timed);

    std::vector<JoystickDesc> joysticks_;
    std::vector<JoystickSample> samples_;
    std::vector<Event> events_;       // sorted by pass, stable in line order
    std::vector<Event> timedEvents_;  // sorted by millisecond, stable in line order
    size_t next_ = 0;
    size_t nextTimed_ = 0;
    uint64_t pass_ = 0;
    uint8_t keys_[kSourceKeys] = {};
    KeyChanges keyChanges_;
};

inline constexpr int kScriptMaxJoysticks = 16;

// Parses a script. A bad line is reported in `errors` as
// "<name>:<line>: <reason>" and skipped; the rest of the script stands.
std::unique_ptr<ScriptInputSource> ParseInputScript(std::string_view text, std::string_view name,
                                                    std::vector<std::string>* errors);

// Reads and parses the script file; reports bad lines on stderr. Null, with a
// message on stderr, when the file cannot be read.
std::unique_ptr<ScriptInputSource> LoadInputScript(const std::string& path);

}  // namespace host
