// The timed caption text of the text bank: any sequence of 16-bit units
// (little-endian, cut at the first 0 or the input's end) must split into
// entries that all lie inside the copy, each a terminated text.
#include <cstring>
#include <vector>

#include "console/console_memory_setup.h"
#include "data/arena.h"
#include "present/hud/hud_captions.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        ConsoleMemorySetup(0x80000);
        return true;
    }();
    (void)ready;
    InitArenas();
    std::vector<uint16_t> text(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size && i / 2 < 4096; i += 2)
        text[i / 2] = static_cast<uint16_t>(data[i] | data[i + 1] << 8);
    SplitCaptionLines(text.data());
    if (g_CaptionLines == nullptr)
        return 0;
    if (g_CaptionLineCount < 1 || (g_CaptionLineCount + 1) % 2 != 0)
        fuzz::Finding();
    for (int32_t i = 0; i <= g_CaptionLineCount; ++i) {
        size_t n = 0;
        while (g_CaptionLines[i][n] != 0)
            ++n;
        if (n > text.size())
            fuzz::Finding();
    }
    return 0;
}
