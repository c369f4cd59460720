// The animation bank: any bank file either unpacks or is left out, and any
// animation of it poses the test rider's skeleton at any time, and chooses
// and advances a rider's animation, without reading outside the bank or
// dividing by zero.
//
// Input: an animation (u8), a time (i16, 8.8 frames), a speed (i8), then the
// bank file (packed header and data).
#include <vector>

#include "console/console_memory_setup.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "present/characters/character_models.h"
#include "present/characters/rider_animation.h"
#include "present/characters/skeletal_animation.h"
#include "race/bike_record.h"
#include "tools/fuzz/fuzz_input.h"
#include "tools/testdata/character_model.h"

namespace {

void Silent(BikeRecord*, int32_t)
{
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t anim = in.U8();
    const auto time = static_cast<int16_t>(in.U16());
    const auto speed = static_cast<int8_t>(in.U8());
    static std::vector<uint8_t> model;
    static Skeleton skeleton;
    if (model.empty()) {
        ConsoleMemorySetup(0x80000);
        model = testdata::BuildCharacterModel(0);
        const uint32_t at = model[24] | model[25] << 8 | model[26] << 16;
        CheckSkeleton(model.data() + at, static_cast<uint32_t>(model.size()) - at, &skeleton);
        g_RiderSound = Silent;
    }
    InitArenas();
    ArenaReset();
    fuzz::Image image(in.Rest(), in.RestSize());
    g_RomFileAddress[kRomFileMotion] = in.RestSize() ? image.Address() : 0;
    g_RomFileSize[kRomFileMotion] = static_cast<uint32_t>(in.RestSize());
    LoadAnimationBank();
    BoneMatrix bones[kBoneMatrixCount];
    SampleAnimation(skeleton, BankAnimation(anim), time, &g_CharacterBaseMatrix, bones);
    GetAnimationLength(anim);
    BikeRecord bike{};
    bike.riderAnimation = anim & 15;
    bike.riderAnimationTime = time;
    bike.forwardSpeed = speed;
    bike.contactCounter = anim >> 4;
    for (int tick = 0; tick < 4; ++tick)
        SelectRiderAnimation(&bike);
    return 0;
}
