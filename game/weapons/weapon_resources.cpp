#include "weapons/weapon_resources.h"

#include "data/resource_bank.h"

void* g_ResourceSlots[kResourceSlots];
void* g_DisplayListSlots[kDisplayListSlots];

namespace {

// The common bank holds the model of weapon model slot k at this entry plus k.
constexpr uint32_t kWeaponModelEntryBase = 0x80;

// The model slot each type's body draws with; -1 for the types whose body
// has no model yet.
constexpr int8_t kModelSlotByType[31] = {
    14, 14, 14, 14, 20, 20, 20, 17, 17, 17, 17, 17, 18, 18, 10, 12,
    12, 5,  22, 15, 8,  11, 9,  19, 23, 21, 25, 16, 7,  24, 26,
};

// The model slot of what a type's body releases; -1 for none. Slots 29 to 31
// hold the bikes' shadow shapes.
constexpr int8_t ReleasedModelSlot(int32_t type)
{
    if (type >= 4 && type <= 13)
        return 28;  // the salvo, homing and rear missiles
    if (type == 23)
        return 13;  // the track missile
    return type == 29 ? 27 : -1;
}

void LoadModel(int32_t slot)
{
    if (slot >= 0 && g_DisplayListSlots[slot] == nullptr)
        g_DisplayListSlots[slot] = GetDisplayListResource(
            MakeResourceId(kCommonBankSlot, kWeaponModelEntryBase + static_cast<uint32_t>(slot)));
}

}  // namespace

// stand-in: the full lists (icons, textures, sounds) come with the weapon
// resources; until then a type's list is its body's model.
int32_t PreloadResourceList(int32_t type)
{
    if (type < 0 || type > 30)
        return 1;
    LoadModel(kModelSlotByType[type]);
    LoadModel(ReleasedModelSlot(type));
    return 0;
}
