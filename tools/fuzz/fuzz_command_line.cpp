// The command line: any line sets a display size the display can have.
//
// Input: the line.
#include "pc/command_line.h"
#include "pc/main_globals.h"
#include "tools/fuzz/fuzz_files.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietStderr();
    fuzz::Input in(data, size);
    std::string line = fuzz::Text(in);
    auto exact = fuzz::ExactCopy(reinterpret_cast<const uint8_t*>(line.c_str()), line.size() + 1);
    ParseCommandLine(reinterpret_cast<const char*>(exact.get()));
    if (g_DisplayWidth < kMinDisplayWidth || g_DisplayWidth > kMaxDisplayWidth ||
        g_DisplayHeight < kMinDisplayHeight || g_DisplayHeight > kMaxDisplayHeight)
        fuzz::Finding();
    return 0;
}
