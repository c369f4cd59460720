// The input script: any script parses, reporting its bad lines, and its
// events play out over the passes without reaching outside the keyboard or
// the joysticks it declares.
//
// Input: the script.
#include "host/input_script.h"
#include "tools/fuzz/fuzz_input.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    auto script = host::ParseInputScript(text, "fuzz", &errors);
    if (!script)
        return 0;
    int joysticks = script->JoystickCount();
    if (joysticks < 0 || joysticks > host::kScriptMaxJoysticks)
        fuzz::Finding();
    uint8_t keys[host::kSourceKeys];
    for (int pass = 0; pass < 64; ++pass) {
        script->ReadKeyboard(keys);
        for (int j = 0; j < joysticks; ++j) {
            host::JoystickSample sample;
            script->ReadJoystick(j, sample);
            for (float axis : sample.axes) {
                if (!(axis >= -1.0f && axis <= 1.0f))
                    fuzz::Finding();
            }
        }
        script->NextPass();
    }
    return 0;
}
