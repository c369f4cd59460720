// Keyframe animations: any bytes must be refused or played (bound, advanced,
// sought and evaluated) without reading outside them.
//
// Input: one byte of advance steps (quarter keys), then the animation.
#include <cstring>
#include <memory>

#include "tools/fuzz/fuzz_input.h"
#include "world/scenes/animated_scenes.h"
#include "world/scenes/keyframe_player.h"

namespace {

void NoCreate(int32_t, AnimChannel*, uint32_t)
{
}

void NoEvent(int32_t, AnimChannel*, uint32_t, uint32_t)
{
}

// Reads every visible channel's evaluated fields, as a renderer would.
float g_sink = 0;
void ReadChannels(AnimInstance*, AnimChannel** list, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        g_sink +=
            list[i]->position[0] + list[i]->direction[1] + list[i]->up[2] + list[i]->roll + list[i]->value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t steps = in.U8();
    const auto length = static_cast<uint32_t>(in.RestSize());
    // A copy of exactly the animation's size, so that any read past it is
    // caught.
    std::unique_ptr<uint8_t[]> anim(new uint8_t[length ? length : 1]);
    if (length)
        std::memcpy(anim.get(), in.Rest(), length);
    g_AnimHooks = {NoCreate, SceneChannelRelease, NoEvent, ReadChannels};
    auto instance = std::make_unique<AnimInstance>();
    AnimInit(instance.get());
    AnimBind(anim.get(), length, instance.get());
    for (uint32_t i = 0; i < steps; ++i) {
        AnimAdvance(instance.get(), 0.25f * static_cast<float>(1 + (i & 7)));
        AnimEvaluate(instance.get());
    }
    AnimSeek(instance.get(), steps, 0);
    AnimSeek(instance.get(), 0, 0);
    AnimEvaluate(instance.get());
    AnimRelease(instance.get());
    return 0;
}
