#include "world/effects/weapon_effects.h"

#include <algorithm>
#include <cstring>

#include "common/interpolation.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "present/present.h"
#include "race/race.h"
#include "render/gbi_builders.h"
#include "sound/sound.h"
#include "world/effects/blasts.h"
#include "world/objects/bike_lights.h"

namespace {

constexpr uint16_t kFlashKind = 27;
constexpr int32_t kFlashStep = 128;         // timer per tick: 32 ticks to 4096
constexpr float kSphereRadius = 40.0f;      // of the sphere model, at size 1
constexpr float kSphereListRadius = 50.0f;  // of the blasts' sphere
// The common bank's model table; its entry 3 is the flash sphere.
constexpr uint32_t kCommonModels = 0x4D;
constexpr uint32_t kFlashSphereEntry = 3;

// The flash sphere's list, or 0 when the data set has none.
uint32_t g_FlashSphereList = 0;

// Entry 3 of the model table. mended: a table ending before it, or whose
// entry was not relocated into the resource, gives none rather than a call
// to a stray address.
uint32_t FindFlashSphere()
{
    const ResourceId id = MakeResourceId(kCommonBankSlot, kCommonModels);
    const auto* table = static_cast<const uint8_t*>(GetDisplayListResource(id));
    const uint32_t size = GetResourceSize(id);
    if (table == nullptr || (kFlashSphereEntry + 1) * 4 > size)
        return 0;
    const console::Addr base = console::ToConsole(table);
    for (uint32_t i = 0; i <= kFlashSphereEntry; ++i) {
        uint32_t word;
        std::memcpy(&word, table + 4 * i, 4);
        if (word < base || word >= base + size)
            return 0;
        if (i == kFlashSphereEntry)
            return word;
    }
    return 0;
}

struct ShockwaveFlash {
    float size;
    float timer;  // 0..4096
    int32_t word;
    BikeRecord* owner;
};

}  // namespace

SpecialObject* CreateShockwaveFlash(BikeRecord* owner, const float position[3])
{
    if (owner == nullptr)
        return nullptr;
    // The sphere itself only flashes the views it reaches; the bikes near the
    // pod are hit by the blast of its release.
    CreateMediumBlast(owner, position, owner->forward, owner->up);
    SpecialObject* object = AllocSpecialObject(kFlashKind);
    if (object == nullptr)
        return nullptr;
    auto* f = SpecialObjectPayload<ShockwaveFlash>(object);
    object->flags |= kObjectDeferredList;
    object->update = UpdateShockwaveFlash;
    object->draw = DrawShockwaveFlash;
    object->radius = kSphereRadius * 40.0f;
    Copy3(position, object->position);
    *f = ShockwaveFlash{1.0f, 0.0f, 100, owner};
    PlayBikeSound(owner, 54);
    g_FlashSphereList = FindFlashSphere();
    if (g_FlashSphereList == 0)
        DebugPrintf("shockwave flash: no sphere in model table 0x%x; the blasts' sphere stands in\n",
                    kCommonModels);
    return object;
}

void UpdateShockwaveFlash(SpecialObject* object, SpecialObject*)
{
    auto* f = SpecialObjectPayload<ShockwaveFlash>(object);
    f->timer += static_cast<float>(g_FrameTicks * kFlashStep);
    if (f->timer >= 4096.0f) {
        f->timer = 4096.0f;
        g_SpecialObjectKill = 1;
    }
    f->size = LerpF4096(0.5f, 40.0f, f->timer);
    FlashBikesInRange(f->owner, object->position, f->size * kSphereRadius);
    ComputeSpecialObjectViewMask(object);
}

// The sphere of the common model table, or the blasts' when the data set
// has none.
void DrawShockwaveFlash(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    auto* f = SpecialObjectPayload<ShockwaveFlash>(object);
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = console::ToConsole(dl);
    if (g_MatrixPool != nullptr && g_MatrixCount < kMatrixPoolSlots) {
        const float s = g_FlashSphereList != 0 ? f->size : f->size * kSphereRadius / kSphereListRadius;
        Mtx* slot = &g_MatrixPool[g_MatrixCount++].parity[parity & 1];
        MakeScale(slot, s, s, s);
        for (int i = 0; i < 3; ++i)
            slot->m[12 + i] = object->position[i] - camera->eye[i];
        *dl++ = dl::Matrix(console::ToConsole(slot), kMtxLoad);
        if (g_ObjectSetupDL != nullptr)
            *dl++ = dl::Call(console::ToConsole(g_ObjectSetupDL));
        *dl++ = dl::Call(console::ToConsole(EffectSetupList()));
        *dl++ = dl::Call(console::ToConsole(EffectGlowTexList()));
        const int32_t alpha = std::clamp(Lerp4096(255, 0, static_cast<int32_t>(f->timer)), 0, 255);
        *dl++ = dl::SetPrimColor(0xFFFFFF00u | static_cast<uint32_t>(alpha));
        *dl++ = dl::Call(g_FlashSphereList != 0 ? g_FlashSphereList : console::ToConsole(EffectSphereList()));
        *dl++ = dl::RenderPreset(kPresetAutoReset, 1);
    }
    *dl++ = dl::End();
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
