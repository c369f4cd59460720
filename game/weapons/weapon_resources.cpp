#include "weapons/weapon_resources.h"

#include "data/resource_bank.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_types.h"

void* g_ResourceSlots[kResourceSlots];
void* g_DisplayListSlots[kDisplayListSlots];

namespace {

enum ResourceListKind : uint16_t {
    kLoadResource = 0,     // GetResource into g_ResourceSlots
    kLoadDisplayList = 1,  // GetDisplayListResource into g_DisplayListSlots
    kListEnd = 2,
};

struct ResourceListEntry {
    uint16_t kind;
    uint16_t slot;
    ResourceId id;
};

constexpr ResourceId Common(uint32_t index)
{
    return MakeResourceId(kCommonBankSlot, index);
}

// The common bank holds the model of weapon model slot k at this entry plus
// k, and the icon of resource slot s at the icon base plus s - 32.
constexpr uint32_t kWeaponModelEntryBase = 0x80;
constexpr uint32_t kWeaponIconEntryBase = 0xA0;

constexpr ResourceListEntry Icon(uint16_t slot)
{
    return {kLoadResource, slot, Common(kWeaponIconEntryBase + slot - 32u)};
}
constexpr ResourceListEntry Model(uint16_t slot)
{
    return {kLoadDisplayList, slot, Common(kWeaponModelEntryBase + slot)};
}
constexpr ResourceListEntry Texture(uint16_t slot, ResourceId id)
{
    return {kLoadResource, slot, id};
}
constexpr ResourceListEntry kEnd = {kListEnd, 0, 0};

// Each list starts with the icon (the type's icon slot in g_WeaponTable),
// then the textures the body and what it releases draw with, then their
// models. Slots 29 to 31 of the display lists hold the bikes' shadow shapes.
constexpr ResourceListEntry kMortarList[] = {Icon(33), Model(14), kEnd};
constexpr ResourceListEntry kSalvoList[] = {Icon(42), Model(20), Model(28), kEnd};
constexpr ResourceListEntry kHomingList[] = {Icon(45), Model(17), Model(28), kEnd};
constexpr ResourceListEntry kRearList[] = {Icon(34), Model(18), Model(28), kEnd};
constexpr ResourceListEntry kForceFieldList[] = {Icon(35), Model(10), kEnd};
constexpr ResourceListEntry kDecoyList[] = {Icon(37), Model(12), kEnd};
constexpr ResourceListEntry kStaticPulseList[] = {Icon(38), Texture(66, Common(0x74)), Model(5), kEnd};
constexpr ResourceListEntry kBouncingMineList[] = {Icon(40), Model(22), kEnd};
constexpr ResourceListEntry kIonCannonList[] = {Icon(41), Model(15), kEnd};
constexpr ResourceListEntry kFlamethrowerList[] = {Icon(43), Model(8), kEnd};
constexpr ResourceListEntry kInvulnerabilityList[] = {
    Icon(44), Texture(15, Common(0xB9)), Texture(16, Common(0xBA)), Texture(17, Common(0xBB)), Model(11),
    kEnd};
constexpr ResourceListEntry kSmokeList[] = {Icon(46), Model(9), kEnd};
constexpr ResourceListEntry kTrackMissileList[] = {Icon(47), Model(19), Model(13), kEnd};
constexpr ResourceListEntry kTimedBombList[] = {Icon(48), Model(23), kEnd};
constexpr ResourceListEntry kLaserList[] = {Icon(49), Model(21), kEnd};
// mended: the headlight and the shockwave each loaded the other's model, so
// either one alone on a course drew no body.
constexpr ResourceListEntry kHeadlightList[] = {Icon(50), Model(25), kEnd};
constexpr ResourceListEntry kShockwaveList[] = {
    Icon(51), Model(16), {kLoadDisplayList, kCommonModelSlot, Common(kCommonModelEntry)}, kEnd};
constexpr ResourceListEntry kInvisibilityList[] = {Icon(52), Model(7), kEnd};
constexpr ResourceListEntry kMagneticMineList[] = {Icon(55), Model(24), Model(27), kEnd};
constexpr ResourceListEntry kAutoGunList[] = {Icon(56), Model(26), kEnd};

// Types that share handlers share a list.
constexpr const ResourceListEntry* g_WeaponResourceLists[31] = {
    kMortarList,       kMortarList,          kMortarList,      kMortarList,       kSalvoList,
    kSalvoList,        kSalvoList,           kHomingList,      kHomingList,       kHomingList,
    kHomingList,       kHomingList,          kRearList,        kRearList,         kForceFieldList,
    kDecoyList,        kDecoyList,           kStaticPulseList, kBouncingMineList, kIonCannonList,
    kFlamethrowerList, kInvulnerabilityList, kSmokeList,       kTrackMissileList, kTimedBombList,
    kLaserList,        kHeadlightList,       kShockwaveList,   kInvisibilityList, kMagneticMineList,
    kAutoGunList,
};

// The bytes a draw reads from a resource of this slot: an icon is a palette
// and a 64 x 64 image of four-bit texels, a texture one 32 x 32 image of
// 16-bit texels. A shorter resource from the data set is not taken, so the
// draws fall back to their own images instead of reading past it.
uint32_t NeededBytes(uint16_t slot)
{
    return slot >= 33 && slot <= 56 ? kIconBytes : kArtImageBytes;
}

void Load(const ResourceListEntry& e)
{
    if (e.kind == kLoadDisplayList) {
        if (e.slot < kDisplayListSlots && g_DisplayListSlots[e.slot] == nullptr)
            g_DisplayListSlots[e.slot] = GetDisplayListResource(e.id);
        return;
    }
    if (e.slot < kResourceSlots && g_ResourceSlots[e.slot] == nullptr &&
        GetResourceSize(e.id) >= NeededBytes(e.slot))
        g_ResourceSlots[e.slot] = GetResource(e.id);
}

}  // namespace

int32_t PreloadResourceList(int32_t type)
{
    if (!IsWeaponType(type))
        return 1;
    for (const ResourceListEntry* e = g_WeaponResourceLists[type]; e->kind < kListEnd; ++e)
        Load(*e);
    return 0;
}
