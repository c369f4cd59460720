/*
 * Holds the process's one input source and the KeyChanges queue that spreads quick key changes
 * over passes. CurrentInputSource makes the source on first use through ChooseSource, and
 * SetInputSource replaces it. Changed queues each key's changes, keeping their times in order.
 * Read gives each key at most one queued change per pass, once the state shown has been shown for
 * as long as it lasted (capped at kLongEnough), and Advance ends the pass so the next Read may
 * give another.
 */
#include "host/input_source.h"

#include "host/input_script.h"
#include "host/presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

class NullInputSource final : public InputSource {
public:
    void ReadKeyboard(uint8_t keys[kSourceKeys]) override { std::memset(keys, 0, kSourceKeys); }
    int JoystickCount() const override { return 0; }
    JoystickDesc DescribeJoystick(int) const override { return {}; }
    // Returning false leaves the caller's sample as it was.
    bool ReadJoystick(int, JoystickSample&) override { return false; }
};

std::unique_ptr<InputSource> g_source;

std::unique_ptr<InputSource> ChooseSource()
{
    // A set, non-empty QUARNEL_INPUT never falls back to SDL: a script that cannot be loaded gives
    // the null source.
    if (const char* script = std::getenv("QUARNEL_INPUT"); script && *script) {
        if (auto source = LoadInputScript(script))
            return source;
        return MakeNullInputSource();
    }
    // Keys reach SDL only through the presenter's window, so bring the
    // presenter up first (it opens the window when the video is SDL).
    ThePresenter();
    if (auto source = MakeSdlInputSource())
        return source;
    return MakeNullInputSource();
}

}  // namespace

void KeyChanges::Changed(int code, bool down, uint32_t time)
{
    // Code 0 and codes past the table are dropped, and a change to the state the key already ends
    // in is ignored.
    if (code <= 0 || code >= kSourceKeys)
        return;
    Key& key = keys_[code];
    const bool last = key.count ? key.changes[key.count - 1].down : key.shown != 0;
    if (last == down)
        return;
    const uint32_t before = key.count ? key.changes[key.count - 1].time : key.shownTime;
    time = std::max(time, before);  // in their order, whatever their clocks said
    // With eight queued, the newest queued change and this one cancel, and the queue still ends in
    // `down`, since the dropped change was its opposite.
    if (key.count == kMostChanges) {
        --key.count;  // the burst's last change is undone by this one
        return;
    }
    key.changes[key.count++] = {time, down};
}

void KeyChanges::Read(uint8_t keys[kSourceKeys], uint32_t now)
{
    for (int i = 0; i < kSourceKeys; ++i) {
        Key& key = keys_[i];
        const uint32_t lasted = key.count ? key.changes[0].time - key.shownTime : 0;
        // Example: up is shown with shownTime 0, a down is queued at 1000 and an up at 1005. One
        // pass shows down once min(1000, 60) = 60 ms have passed since up began showing; a later
        // pass shows up after 5 ms more.
        if (key.count && !key.changedThisPass && now - key.shownSince >= std::min(lasted, kLongEnough)) {
            key.shown = key.changes[0].down ? 0x80 : 0;
            key.shownTime = key.changes[0].time;
            key.shownSince = now;
            key.changedThisPass = true;
            std::copy(key.changes + 1, key.changes + key.count, key.changes);
            --key.count;
        } else if (!key.count && !key.changedThisPass) {
            // Once a change was given this pass, the key keeps it for the rest of the pass, even
            // when the caller's raw state differs.
            key.shown = keys[i] & 0x80;
        }
        keys[i] = key.shown;
    }
}

void KeyChanges::Advance()
{
    for (Key& key : keys_)
        key.changedThisPass = false;
}

InputSource& CurrentInputSource()
{
    // After SetInputSource(nullptr) this chooses again.
    if (!g_source)
        g_source = ChooseSource();
    return *g_source;
}

void SetInputSource(std::unique_ptr<InputSource> source)
{
    g_source = std::move(source);
}

void AdvanceInputPass()
{
    CurrentInputSource().NextPass();
}

std::unique_ptr<InputSource> MakeNullInputSource()
{
    return std::make_unique<NullInputSource>();
}

}  // namespace host
