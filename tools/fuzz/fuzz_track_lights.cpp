// Track lights: an arbitrary light entry must be read or refused without
// reading outside it, and a grid that is read must light any point without
// reading past its tables.
//
// Input: a point x, z (i32 each, y 0), then the entry.
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "present/lighting/track_lights.h"
#include "race/start_sequence.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    auto x = static_cast<int32_t>(in.U32());
    auto z = static_cast<int32_t>(in.U32());
    std::unique_ptr<uint8_t[]> entry = fuzz::ExactCopy(in.Rest(), in.RestSize());
    LightGrid grid{};
    if (!ReadTrackLightGrid(entry.get(), static_cast<uint32_t>(in.RestSize()), &grid))
        return 0;
    g_TrackLightGrid = &grid;
    g_LightFade = 1.0f;
    ObjectLights lights{};
    ResetObjectLights(&lights);
    lights.frameStamp[0] = lights.frameStamp[1] = 0xFFFFFFFF;
    for (const float y : {0.0f, 1.0e6f}) {
        lights.frameStamp[g_FrameParity & 1] ^= 1;
        ComputeObjectLights(&lights, static_cast<float>(x), y, static_cast<float>(z));
    }
    g_TrackLightGrid = nullptr;
    return 0;
}
