#include "host/input_source.h"

#include "host/input_script.h"
#include "host/presenter.h"

#include <cstdlib>
#include <cstring>

namespace host {
namespace {

class NullInputSource final : public InputSource {
public:
    void ReadKeyboard(uint8_t keys[kSourceKeys]) override { std::memset(keys, 0, kSourceKeys); }
    int JoystickCount() const override { return 0; }
    JoystickDesc DescribeJoystick(int) const override { return {}; }
    bool ReadJoystick(int, JoystickSample&) override { return false; }
};

std::unique_ptr<InputSource> g_source;

std::unique_ptr<InputSource> ChooseSource()
{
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

InputSource& CurrentInputSource()
{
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
