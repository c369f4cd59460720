// The settings file: any file is taken or refused without harm, and the
// controller mappings and sensitivities taken from it drive the pads of a
// few passes over a keyboard and two joysticks without reaching outside
// their tables.
//
// Input: flags (bits 0-1: the input mode of the passes), then the file.
#include "frontend/frontend_flags.h"
#include "host/direct_input.h"
#include "host/input_script.h"
#include "host/registry.h"
#include "pc/main_globals.h"
#include "pc/pad_tables.h"
#include "pc/pc_input.h"
#include "tools/fuzz/fuzz_files.h"

#include <cstdlib>
#include <cstring>

namespace {

// Every control of both joysticks moves during the passes.
constexpr char kScript[] = R"(joystick 0 buttons 32 hats 4 axes x,y,z,rx,ry,rz,slider0,slider1
joystick 1 buttons 12 hats 1
at 1 key a down
at 1 joy 0 axis x -1
at 1 joy 0 axis rz 0.7
at 1 joy 0 button 31 down
at 1 joy 0 hat 3 up-left
at 2 joy 1 axis y 1
at 2 joy 1 button 11 down
at 2 key up down
at 3 joy 0 axis slider1 -0.4
at 3 joy 1 hat 0 right
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietStderr();
    fuzz::Input in(data, size);
    uint32_t mode = in.U8() & 3;
    static const std::string path = (fuzz::ScratchDir() / "settings").string();
    fuzz::WriteFile(path, in.Rest(), in.RestSize());
    setenv("QUARNEL_CONFIG", path.c_str(), 1);
    host::ResetRegistry();

    host::SetInputSource(host::ParseInputScript(kScript, "fuzz", nullptr));
    host::DirectInputGainFocus();
    std::memset(g_PadButtonMaps, 0, sizeof(g_PadButtonMaps));
    std::memset(g_PadAnalogueCodes, 0, sizeof(g_PadAnalogueCodes));
    std::memcpy(g_SensitivityLevels, kDefaultSensitivityLevels, sizeof(g_SensitivityLevels));
    std::memset(g_ContPads, 0, sizeof(g_ContPads));
    g_FirstRun = 0;
    g_KeyRedefineActive = 0;
    if (InitPCInput(nullptr, nullptr) == 1) {
        for (int pass = 0; pass < 5; ++pass) {
            ReadPCInput(g_ContPads, mode);
            host::AdvanceInputPass();
        }
    }
    TermInput();
    host::SetInputSource(nullptr);
    return 0;
}
