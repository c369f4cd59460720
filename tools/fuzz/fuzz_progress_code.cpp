// The progress code: any text typed in is taken or refused without reading
// past its end; after a code is taken, the code of the progress it gave is
// taken again.
//
// Input: the text.
#include "frontend/game_data.h"
#include "frontend/progress_code.h"
#include "tools/fuzz/fuzz_input.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    std::string text = fuzz::Text(in);
    auto exact = fuzz::ExactCopy(reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1);
    InitDefaultSaveData();
    if (!DecodeProgressCode(reinterpret_cast<const char*>(exact.get())))
        return 0;
    ProgressCode code;
    EncodeProgressCode(code);
    if (!DecodeProgressCode(code))
        fuzz::Finding();
    return 0;
}
