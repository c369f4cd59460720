// Transform scripts: any words, at any length and clock, must be checked or
// evaluated without reading past the script, and mirroring must stay inside it.
//
// Input: two bytes of clock, then the script's words (little-endian).
#include <cstring>
#include <memory>

#include "tools/fuzz/fuzz_input.h"
#include "world/objects/transform_scripts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const auto time = static_cast<int16_t>(in.U16());
    const uint32_t count = static_cast<uint32_t>(in.RestSize() / 4);
    std::unique_ptr<int32_t[]> words(new int32_t[count ? count : 1]);
    if (count)
        std::memcpy(words.get(), in.Rest(), count * 4);
    const TransformScript script{count ? words.get() : nullptr, count};
    CheckTransformScript(script);
    Mtx inverse{}, transform{}, rotation{}, view{};
    EvalTransformScript(script, &inverse, &transform, &rotation, time);
    const int32_t position[3] = {1, 2, 3};
    const float eye[3] = {0, 0, 0};
    EvalTransformScriptView(&view, position, eye, script, time);
    MirrorTransformScript(count ? words.get() : nullptr, count);
    return 0;
}
